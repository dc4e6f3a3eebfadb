#pragma once
// The memory circle widget: the pressure as a ring (orange from 80 %, red from
// 90 %) and as a percentage, the module icon in the corner.
#include "platform/gui/DeclarativeUI.h"

class YRWidgetMemModel;

struct YRWidgetViewCircleSmall {
  const YRWidgetMemModel& widgetModel;
  tv::ui::View body() const;
};
