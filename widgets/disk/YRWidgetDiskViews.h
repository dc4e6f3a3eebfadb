#pragma once
// The disk widget's views: one labelled capacity bar per volume (the first 3 in
// small and medium, 8 in large) and the chosen volume as a ring (circle).
#include "platform/gui/DeclarativeUI.h"
#include "widgets/disk/YRWidgetDiskModel.h"

namespace disk {

// A bar 13 points high, rounded, with a faint track and a fill from the
// leading edge to `perc` of its width: blue, orange from 0.8, red from 0.9.
struct YRWidgetProgressBar {
  double perc = 0;
  tv::ui::View body() const;
  static constexpr double kHeight = 13;
};

// A value row over a capacity bar.
struct YRWidgetProgressBarWithTitle {
  QString title;  // a key of the extension's string table
  QString value;
  double perc = 0;
  tv::ui::View body() const;
};

// The regular views differ in how many volumes they list and in the value:
// the free figure alone in small, free of capacity in medium and large.
struct YRWidgetViewList {
  const YRWidgetDiskModel& widgetModel;
  size_t limit;
  bool freeOnly;
  tv::ui::View body() const;
};
struct YRWidgetViewSmall {
  const YRWidgetDiskModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 3, true}.body(); }
};
struct YRWidgetViewMedium {
  const YRWidgetDiskModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 3, false}.body(); }
};
struct YRWidgetViewLarge {
  const YRWidgetDiskModel& widgetModel;
  tv::ui::View body() const { return YRWidgetViewList{widgetModel, 8, false}.body(); }
};

// The chosen volume's used or free share as a ring with the percentage inside
// and the capacity text under it; the warning colours follow the module's
// setting as it is when drawn.
struct YRWidgetViewCircleSmall {
  const YRWidgetDiskModel& widgetModel;
  tv::ui::View body() const;
};

}  // namespace disk
