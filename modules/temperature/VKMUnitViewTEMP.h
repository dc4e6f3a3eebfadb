#pragma once
// A sensor row of the temperature panels: the sensor's name and temperature;
// a sensor without a reading shows "-".
#include "common/kit/VKMSensorUnitView.h"

class VKMUnitViewTEMP : public VKMSensorUnitView {
  Q_OBJECT
 public:
  static const Style kStyle;
  VKMUnitViewTEMP(VKMColor* colorObject = nullptr, qint64 type = 1, QWidget* parent = nullptr)
      : VKMSensorUnitView(colorObject, type, kStyle, parent) {}
};
