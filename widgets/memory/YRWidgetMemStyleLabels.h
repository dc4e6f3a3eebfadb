#pragma once
// Which row titles the memory widget shows.
struct YRWidgetMemStyleLabels {
  bool type = false;  // the old-school titles
};
