#pragma once
// The memory widget's figures, from the memory module's data (bytes, counts,
// percent). An absent figure is one the module did not give as a number.
#include <optional>

struct YRWidgetMemData {
  bool type = false;  // the old-school style (free, inactive, active)
  std::optional<double> memActive;
  std::optional<double> memApp;
  std::optional<double> memCache;
  std::optional<double> memCompress;
  std::optional<double> memFree;
  std::optional<double> memInactive;
  std::optional<double> memPageIns;
  std::optional<double> memPageOut;
  std::optional<double> memPressure;  // 0 to 100; -1 when the module could not read it
  std::optional<double> memSwapAvailable;
  std::optional<double> memSwapUsed;
  std::optional<double> memTotal;
  std::optional<double> memTotalSwap;
  std::optional<double> memWired;
  std::optional<double> memfreePerc;
};
