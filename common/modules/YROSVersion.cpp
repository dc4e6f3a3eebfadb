#include "common/modules/YROSVersion.h"

YROSVersionShared* YROSVersionShared::sharedInstance() {
  static YROSVersionShared* shared = new YROSVersionShared;
  return shared;
}

// Linux has no version of the platform the rule reads; it stands for a current
// release, whose minor version (like that of every supported one) is below 10.
YROSVersionShared::YROSVersionShared() : version_(versionForMinorVersion(0)) {}
