#pragma once
// A fan row of the fan panels: the fan's name (through the fans bundle's
// table), its speed and, by type, its bar and range.
#include "common/kit/VKMSensorUnitView.h"

class VKMUnitView : public VKMSensorUnitView {
  Q_OBJECT
 public:
  static const Style kStyle;
  VKMUnitView(VKMColor* colorObject = nullptr, qint64 type = 1, QWidget* parent = nullptr)
      : VKMSensorUnitView(colorObject, type, kStyle, parent) {}
};
