#pragma once
#include "platform/core/Process.h"

// Whether this process is a widget or other extension rather than the host.
class YRIsTodayExtenstion {
 public:
  static bool isTodayExtention() { return tv::process::kind() == tv::process::Kind::Extension; }
};
