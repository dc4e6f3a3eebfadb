#pragma once
// The memory widget's medium view: the same rows as the small one.
#include "platform/gui/DeclarativeUI.h"

class YRWidgetMemModel;

struct YRWidgetViewMedium {
  const YRWidgetMemModel& widgetModel;
  tv::ui::View body() const;
};
