#pragma once
// The temperature widget's views: the hottest sensors as rows (5 in small and
// medium, 15 in large), the hottest one as a ring (circle), and the helper's
// state while there is no sensor.
#include "platform/gui/DeclarativeUI.h"
#include "widgets/temperature/YRWidgetTempModel.h"

namespace temperature {
// The regular views differ only in how many sensors they list.
struct YRWidgetViewList {
  const YRWidgetTempModel& widgetModel;
  size_t limit;
  tv::ui::View body() const;
};
struct YRWidgetViewSmall {
  const YRWidgetTempModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 5}.body(); }
};
struct YRWidgetViewMedium {
  const YRWidgetTempModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 5}.body(); }
};
struct YRWidgetViewLarge {
  const YRWidgetTempModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 15}.body(); }
};
struct YRWidgetViewCircleSmall {
  const YRWidgetTempModel& widgetModel;
  tv::ui::View body() const;
};
}  // namespace temperature
