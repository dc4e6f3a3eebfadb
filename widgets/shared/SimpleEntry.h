#pragma once
// A widget timeline entry. It keeps no copy of the data: every entry refers to
// the process's one model, so a view always shows the latest refresh.
#include <any>

class YRCommonWidget;

struct SimpleEntry {
  double date = 0;                        // seconds since 1970
  YRCommonWidget* widgetModel = nullptr;  // the shared model, alive for the process
  std::any configuration;                 // the intent, in an intent provider's entries
};
