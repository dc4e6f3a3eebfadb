#pragma once
// The fans module's menu-bar view: the selected fan's percentage of its
// maximum or its speed, the name "fan" and a gauge coloured by the
// percentage's thresholds. A fan whose driver gives no maximum has no
// percentage: its speed stands in for the percentage and the gauge.
#include "common/kit/VKMSensorStatusbarview.h"

class VKMStatusbarviewFans : public VKMSensorStatusbarview {
  Q_OBJECT
 public:
  explicit VKMStatusbarviewFans(QWidget* parent = nullptr);

  void updateFields() override;
  void updateTooltip() override;
  QString percentageString() const;
  QString speedString() const;
  // Alert above 0.9 and at 0 or below, warning above 0.7.
  static QColor colorForPercentage(float percentage, const VKMColor* colors);
  // The sizing number of a speed: one 7 per digit of the rounded speed, one
  // more where the leading digit is 5 or more (2400 gives 7777, 5000 77777).
  static qint64 getDummyNumberForValue(float value);
  QString dummyString() const { return dummyString_; }

 protected:
  QVariantMap selectedEntry() const override;
  // Without a maximum the gauge gives way to the speed.
  qint64 partsShown() const override;
  QColor thresholdColor() const override;
  double textWidth() const override;

 private:
  // The text choice for the reading: a fan without a maximum has no
  // percentage, so it shows its speed instead (and in the gauge's place).
  qint64 textShown() const;
  void showSpeed();

  QString dummyString_;
};
