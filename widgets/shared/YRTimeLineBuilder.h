#pragma once
// The dates of a widget timeline: the next reload one minute from now, and
// three entries 20 seconds apart from a second reading of the clock.
#include <vector>

struct YRTimeLineDefinition {
  double nextReload = 0;             // seconds since 1970
  std::vector<double> timeLineDates;  // in order
};

class YRTimeLineBuilder {
 public:
  static YRTimeLineDefinition buildDefinition();
};
