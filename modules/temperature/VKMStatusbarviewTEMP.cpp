/*
 * Turns the selected sensor's entry in modelData into the menu bar's text, tooltip and colour. The
 * entry stays in Celsius and stringTemperature() alone converts it, so the colour thresholds do
 * not depend on the chosen unit. textUnitType() decides where the reading appears: in the text at
 * 0, in the tooltip at 1.
 */
#include "modules/temperature/VKMStatusbarviewTEMP.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarviewTEMP)

namespace s = vkm::sensors;

VKMStatusbarviewTEMP::VKMStatusbarviewTEMP(QWidget* parent)
    : VKMSensorStatusbarview({temp::kMenuBarGaugeType, temp::kMenuBarText, temp::kIconSubItemsChanged,
                              QStringLiteral("tmp")},
                             parent) {}

void VKMStatusbarviewTEMP::awakeFromNib() {
  VKMSensorStatusbarview::awakeFromNib();
  tv::NotificationCenter::defaultCenter().addObserver(
      this, temp::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
}

void VKMStatusbarviewTEMP::menuBarUnitTempDidChange(const tv::Notification& n) {
  tempUnitType_ = n.object.toLongLong();
  updateView();
}

QVariantMap VKMStatusbarviewTEMP::selectedEntry() const { return modelData().value(temp::kSelectedSensor).toMap(); }

QString VKMStatusbarviewTEMP::stringTemperature() const {
  // Checked before the value is read, so a missing reading gives the placeholder without a unit.
  if (!hasReading()) return s::kNoReading;
  const float celsius = s::value(selectedEntry());
  if (tempUnitType_ != 0)
    return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f°F")), {static_cast<float>(s::celciusToFarenheit(celsius))});
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f°C")), {celsius});
}

void VKMStatusbarviewTEMP::updateFields() {
  // Any other type leaves the label as it is.
  if (textUnitType() == 0)
    showText(stringTemperature());
  else if (textUnitType() == 1)
    showNoText();
}

void VKMStatusbarviewTEMP::updateTooltip() {
  if (textUnitType() == 1)
    setToolTipIfChanged(VKMLoc(QStringLiteral("Temperature")) + QStringLiteral(": ") + stringTemperature());
  else
    setToolTip(QString());
}

QColor VKMStatusbarviewTEMP::colorForTemperature(float celsius, const VKMColor* colors) {
  if (!colors) return QColor();
  // This test has to precede the warning, since 96 is above 80 as well. The upper bounds are
  // exclusive: 80 gets the label colour, 80.5 and 95 the warning, 95.5 the alert; exactly 0 is an
  // alert.
  if (celsius > 95 || celsius <= 0) return colors->alertColor();
  if (celsius > 80) return colors->warningColor();
  return colors->statusLabelColor();
}

QColor VKMStatusbarviewTEMP::thresholdColor() const {
  // No reading is no alarm.
  if (!hasReading()) return colorObject() ? colorObject()->statusLabelColor() : QColor();
  return colorForTemperature(s::value(selectedEntry()), colorObject());
}

double VKMStatusbarviewTEMP::textWidth() const {
  // Returns -1 in place of a width when no text is shown or the label does not exist yet.
  if (textUnitType() != 0 || !percentageLabel()) return -1;
  // As many sevens as the text has characters: a steady width while digits change.
  return sizeOfLabelString(QString(percentageLabel()->stringValue().size(), QLatin1Char('7')));
}
