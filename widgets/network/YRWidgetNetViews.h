#pragma once
// The network widget's views: five rows under the title row (small), nine
// rows without a title row (medium).
#include "platform/gui/DeclarativeUI.h"
#include "widgets/network/YRWidgetNetModel.h"

namespace network {

struct YRWidgetViewSmall {
  const YRWidgetNetModel& widgetModel;
  tv::ui::View body() const;
};

struct YRWidgetViewMedium {
  const YRWidgetNetModel& widgetModel;
  tv::ui::View body() const;
};

}  // namespace network
