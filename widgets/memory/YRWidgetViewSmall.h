#pragma once
// The memory widget's regular views (small and medium show the same): the
// small container around the five rows, pushed to the top.
#include "platform/gui/DeclarativeUI.h"

class YRWidgetMemModel;

struct YRWidgetViewSmall {
  const YRWidgetMemModel& widgetModel;
  tv::ui::View body() const;
};
