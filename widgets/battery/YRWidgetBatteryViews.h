#pragma once
// The battery widget's views: five rows (small and medium), the charge ring
// with the time below it (circle), and one message on a machine without a
// battery.
#include "platform/gui/DeclarativeUI.h"
#include "widgets/battery/YRWidgetBatteryModel.h"

// A row with a gauge after the value: the battery gauge, or the health bar.
struct YRWidgetViewRowBattery {
  QString title;
  QString value;
  double progress = 0;  // 0 to 100
  tv::ui::View body() const;
};

struct YRWidgetViewRowHealth {
  QString title;
  QString value;
  double progress = 0;  // 0 to 100
  tv::ui::View body() const;
};

// A 28 x 13 bar with rounded corners: a faint track and a blue part of `perc`.
struct YRWidgetBatteryHealth {
  double perc = 0;  // 0 to 1
  tv::ui::View body() const;
  static constexpr double kWidth = 28;
};

// The no-data message without the small container (no title row).
struct YRWidgetViewNoDataNoModule {
  const YRCommonWidget& widgetModel;
  QString message;
  tv::ui::View body() const;
};

namespace battery {
struct YRWidgetViewSmall {
  const YRWidgetBatteryModel& widgetModel;
  tv::ui::View body() const;
};
struct YRWidgetViewMedium {
  const YRWidgetBatteryModel& widgetModel;
  tv::ui::View body() const;
};
struct YRWidgetViewCircleSmall {
  const YRWidgetBatteryModel& widgetModel;
  tv::ui::View body() const;
};
// The circle badge's laptop picture (template image).
tv::Image pictoLaptop();
}  // namespace battery
