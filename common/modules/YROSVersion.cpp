#include "common/modules/YROSVersion.h"

YROSVersionShared* YROSVersionShared::sharedInstance() {
  static YROSVersionShared* shared = new YROSVersionShared;
  return shared;
}

// Linux has no version number for this rule to read: it takes a current
// release, whose minor version (like that of every supported one) is below 10.
YROSVersionShared::YROSVersionShared() : version_(versionForMinorVersion(0)) {}
