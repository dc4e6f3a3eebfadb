#include "modules/fans/VKMStatusbarviewFans.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <cmath>

TV_REGISTER_CLASS(VKMStatusbarviewFans)

namespace s = vkm::sensors;

VKMStatusbarviewFans::VKMStatusbarviewFans(QWidget* parent)
    : VKMSensorStatusbarview({fans::kMenuBarGaugeType, fans::kMenuBarText, fans::kIconSubItemsChanged,
                              QStringLiteral("fan")},
                             parent) {}

QVariantMap VKMStatusbarviewFans::selectedEntry() const { return modelData().value(fans::kSelectedFan).toMap(); }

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
  return YRFormat::floatToPercentageString(s::value(selectedEntry(), s::kPercentage) * 100.0f);
}

QString VKMStatusbarviewFans::speedString() const {
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f rpm")), {s::value(selectedEntry())});
}

void VKMStatusbarviewFans::updateFields() {
  switch (textUnitType()) {
    case fans::kTextPercentage:
      showText(percentageString());
      break;
    case fans::kTextSpeed:
      dummyString_ = YRFormat::fillFormat(VKMLoc(QStringLiteral("%.0f rpm")),
                                          {getDummyNumberForValue(s::value(selectedEntry()))});
      showText(speedString());
      break;
    case fans::kTextNone:
      showNoText();
      break;
    default:
      break;
  }
}

void VKMStatusbarviewFans::updateTooltip() {
  if (textUnitType() == fans::kTextNone)
    setToolTipIfChanged(VKMLoc(QStringLiteral("Fans")) + QStringLiteral(": ") + percentageString() + u'\n' +
                        speedString());
  else
    setToolTip(QString());
}

QColor VKMStatusbarviewFans::colorForPercentage(float percentage, const VKMColor* colors) {
  if (!colors) return QColor();
  if (percentage > 0.9f || percentage <= 0) return colors->alertColor();
  if (percentage > 0.7f) return colors->warningColor();
  return colors->statusLabelColor();
}

QColor VKMStatusbarviewFans::thresholdColor() const {
  return colorForPercentage(s::value(selectedEntry(), s::kPercentage), colorObject());
}

double VKMStatusbarviewFans::textWidth() const {
  const VKMMenuBarText* label = percentageLabel();
  if (!label) return -1;
  if (textUnitType() == fans::kTextSpeed) return sizeOfLabelString(dummyString_);
  if (textUnitType() == fans::kTextPercentage) {
    const qsizetype length = label->stringValue().size();
    if (length == 3) return 28;
    if (length == 4) return 34;
  }
  return -1;
}
