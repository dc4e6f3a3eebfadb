/*
 * Holds the optional factory that supplies the bridge of a new shared model.
 */
#include "widgets/shared/YRSharedWidgetModel.h"

namespace {
std::mutex gMutex;
std::function<std::unique_ptr<YRCommonWidgetObjc>()>& factory() {
  static std::function<std::unique_ptr<YRCommonWidgetObjc>()> f;
  return f;
}
}  // namespace

void setSharedWidgetBridgeFactory(std::function<std::unique_ptr<YRCommonWidgetObjc>()> f) {
  std::lock_guard lock(gMutex);
  factory() = std::move(f);
}

std::unique_ptr<YRCommonWidgetObjc> makeSharedWidgetBridge() {
  std::function<std::unique_ptr<YRCommonWidgetObjc>()> f;
  {
    std::lock_guard lock(gMutex);
    // Copied under the lock but called after its release, so a factory that itself calls
    // setSharedWidgetBridgeFactory() does not deadlock.
    f = factory();
  }
  // Null makes YRCommonWidget build the standard bridge.
  return f ? f() : nullptr;
}
