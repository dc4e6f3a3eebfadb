#pragma once
// The CPU widget's views: the small one stacks title over value for the
// uptime and the load (YRWidgetViewColumn), the medium one puts all four
// figures in rows.
#include "platform/gui/DeclarativeUI.h"
#include "widgets/cpu/YRWidgetCpuModel.h"

// A title (a key of the extension's string table) over its value (callout,
// bold), each one line: the stacked counterpart of YRWidgetViewRow.
struct YRWidgetViewColumn {
  QString title;
  QString value;
  tv::ui::View body() const;
};

namespace cpu {

// Uptime and load as columns, threads and tasks as rows; the whole container
// sits 4 points lower than the medium one.
struct YRWidgetViewSmall {
  const YRWidgetCpuModel& widgetModel;
  tv::ui::View body() const;
};

// The four figures as rows.
struct YRWidgetViewMedium {
  const YRWidgetCpuModel& widgetModel;
  tv::ui::View body() const;
};

}  // namespace cpu
