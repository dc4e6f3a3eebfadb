#pragma once
// The version number that layout and behaviour branches compare with 16.
#include <QtGlobal>
#include <atomic>

class YROSVersionShared {
 public:
  static YROSVersionShared* sharedInstance();
  qint64 version() const { return version_.load(); }
  void setVersion(qint64 version) { version_.store(version); }

  // The rule: a system minor version above 9 stands as it is, any other gives 16.
  static qint64 versionForMinorVersion(qint64 minor) { return minor > 9 ? minor : 16; }

 private:
  YROSVersionShared();
  std::atomic<qint64> version_{16};
};

class YROSVersion {
 public:
  static qint64 OSVersion() { return YROSVersionShared::sharedInstance()->version(); }
};
