#pragma once
// The distribution flag: this is never a store build, so the host's software
// updater is on.
class VKMVersionChecker {
 public:
  static VKMVersionChecker* sharedObject();
  bool isMASVersion() const { return isMASVersion_; }

 private:
  VKMVersionChecker() = default;  // init
  bool isMASVersion_ = false;
};
