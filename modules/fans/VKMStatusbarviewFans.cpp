/*
 * Shows the selected fan in the menu bar as text, gauge and name. The stored choices pass through
 * partsShown and textShown, which put the speed where a fan without a maximum has no percentage to
 * show. updateFields then writes the text, and textWidth reserves room for it from the same
 * choice.
 */
#include "modules/fans/VKMStatusbarviewFans.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <cmath>

TV_REGISTER_CLASS(VKMStatusbarviewFans)

namespace s = vkm::sensors;

// These are all strings, so swapped names would still compile; keep the order of gauge type, text
// and sub-items.
VKMStatusbarviewFans::VKMStatusbarviewFans(QWidget* parent)
    : VKMSensorStatusbarview({fans::kMenuBarGaugeType, fans::kMenuBarText, fans::kIconSubItemsChanged,
                              QStringLiteral("fan")},
                             parent) {}

QVariantMap VKMStatusbarviewFans::selectedEntry() const { return modelData().value(fans::kSelectedFan).toMap(); }

// Divides by ten until the value rounds to 0, adding a 7 each time. 2400 passes 240, 24, 2.4 and
// 0.24, four sevens; 5000 reaches 0.5, which still rounds to 1, and so takes a fifth.
qint64 VKMStatusbarviewFans::getDummyNumberForValue(float value) {
  float v = value;
  if (std::lround(v) == 0) return 0;
  QString sevens;
  do {
    v /= 10.0f;
    sevens += QLatin1Char('7');
  } while (std::lround(v) != 0);
  return sevens.toLongLong();
}

QString VKMStatusbarviewFans::percentageString() const {
  if (!hasReading()) return s::kNoReading;
  // The stored percentage is a fraction, so 0.42 becomes 42 here.
  return YRFormat::floatToPercentageString(s::value(selectedEntry(), s::kPercentage) * 100.0f);
}

QString VKMStatusbarviewFans::speedString() const {
  if (!hasReading()) return s::kNoReading;
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f rpm")), {s::value(selectedEntry())});
}

qint64 VKMStatusbarviewFans::partsShown() const {
  const qint64 parts = iconsSubItemsGeneral();
  if (!(parts & kSubItemGauge) || !hasReading() || s::hasMaximum(selectedEntry())) return parts;
  // Swaps the gauge bit for the text bit: gauge and name (6) become text and name (5).
  return (parts & ~kSubItemGauge) | kSubItemText;
}

qint64 VKMStatusbarviewFans::textShown() const {
  const qint64 text = textUnitType();
  if (!hasReading() || s::hasMaximum(selectedEntry())) return text;
  if (text == fans::kTextPercentage) return fans::kTextSpeed;
  // partsShown has put text in the gauge's place here, so a choice of no text must yield to the
  // speed or that place would be blank.
  if (text == fans::kTextNone && (iconsSubItemsGeneral() & kSubItemGauge)) return fans::kTextSpeed;
  return text;
}

void VKMStatusbarviewFans::showSpeed() {
  // Set before the text because textWidth measures this string. Speeds of 1234 and 1999 both give
  // 7777, so the width holds while the digits change.
  dummyString_ = hasReading() ? YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f rpm")),
                                                     {getDummyNumberForValue(s::value(selectedEntry()))})
                              : s::kNoReading;
  showText(speedString());
}

void VKMStatusbarviewFans::updateFields() {
  switch (textShown()) {
    case fans::kTextPercentage:
      showText(percentageString());
      break;
    case fans::kTextSpeed:
      showSpeed();
      break;
    case fans::kTextNone:
      showNoText();
      break;
    // An unknown choice leaves the text as it was.
    default:
      break;
  }
}

void VKMStatusbarviewFans::updateTooltip() {
  // Tests the stored choice, not textShown, so a speed standing in for the gauge still gets a
  // tooltip.
  if (textUnitType() != fans::kTextNone) {
    setToolTip(QString());
    return;
  }
  const QString reading = hasReading() && s::hasMaximum(selectedEntry()) ? percentageString() + u'\n' + speedString() : speedString();
  setToolTipIfChanged(VKMLoc(QStringLiteral("Fans")) + QStringLiteral(": ") + reading);
}

QColor VKMStatusbarviewFans::colorForPercentage(float percentage, const VKMColor* colors) {
  if (!colors) return QColor();
  // Exactly 0.9 is still a warning; a stopped fan (0) and a negative speed (-1) both alert.
  if (percentage > 0.9f || percentage <= 0) return colors->alertColor();
  if (percentage > 0.7f) return colors->warningColor();
  return colors->statusLabelColor();
}

// A fan without a maximum has the fraction 0, which colorForPercentage would colour as an alert,
// so it is caught first.
QColor VKMStatusbarviewFans::thresholdColor() const {
  // No maximum, or no reading, is no alarm.
  if (!hasReading() || !s::hasMaximum(selectedEntry())) return colorObject() ? colorObject()->statusLabelColor() : QColor();
  return colorForPercentage(s::value(selectedEntry(), s::kPercentage), colorObject());
}

double VKMStatusbarviewFans::textWidth() const {
  const VKMMenuBarText* label = percentageLabel();
  if (!label) return -1;
  const qint64 text = textShown();
  if (text == fans::kTextSpeed) return sizeOfLabelString(dummyString_);
  if (text == fans::kTextPercentage) {
    // Three characters get 28 and four get 34, so the width changes only with the length; other
    // lengths fall through to -1.
    const qsizetype length = label->stringValue().size();
    if (length == 3) return 28;
    if (length == 4) return 34;
  }
  return -1;
}
