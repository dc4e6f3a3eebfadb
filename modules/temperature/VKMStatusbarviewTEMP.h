#pragma once
// The temperature module's menu-bar view: the selected sensor's temperature
// (Celsius or Fahrenheit), the name "tmp" and a gauge coloured by the
// temperature's thresholds.
#include "common/kit/VKMSensorStatusbarview.h"

class VKMStatusbarviewTEMP : public VKMSensorStatusbarview {
  Q_OBJECT
 public:
  explicit VKMStatusbarviewTEMP(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void menuBarUnitTempDidChange(const tv::Notification& n);
  void updateFields() override;
  void updateTooltip() override;
  // The selected sensor's temperature in the chosen unit, in the user's locale.
  QString stringTemperature() const;
  // Alert above 95 degrees and at 0 or below, warning above 80.
  static QColor colorForTemperature(float celsius, const VKMColor* colors);
  qint64 tempUnitType() const { return tempUnitType_; }

 protected:
  QVariantMap selectedEntry() const override;
  QColor thresholdColor() const override;
  double textWidth() const override;

 private:
  qint64 tempUnitType_ = 0;
};
