#pragma once
// The small battery glyph of a device row: the kit's battery bar with the
// alert red at alpha 0.65 under 11 %, and the level always in the system
// green above it (a colour given for the level is kept but not used).
#include "common/kit/VKMBatteryBar.h"

class VKMBatteryBarBT : public VKMBatteryBar {
  Q_OBJECT
  Q_PROPERTY(QColor innerColor READ givenInnerColor WRITE setInnerColor)
 public:
  explicit VKMBatteryBarBT(QWidget* parent = nullptr);
  QColor givenInnerColor() const { return given_; }
  void setInnerColor(const QColor& color);

 private:
  QColor given_;
};
