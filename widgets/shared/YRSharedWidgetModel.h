#pragma once
// sharedWidgetModel: the process's one widget model, made on first access under
// a one-time guard (concurrent first accesses make one model and load the
// module once): the model with its data absent and a new bridge (which loads
// the module), init(), then the bridge's refresh and the model's own fill.
// Both configurations of an extension share it, and it lives until the
// process ends. It is made on the main thread whichever thread asks first, so
// the bridge (a QObject watching files) belongs to the thread that runs the
// event loop.
#include "platform/core/Dispatch.h"
#include "widgets/shared/YRCommonWidget.h"

#include <functional>
#include <memory>
#include <mutex>

// The bridge new shared models are made with: the standard one (the module
// the extension's Info key names) unless a factory is set (tests and tools,
// before the first access).
void setSharedWidgetBridgeFactory(std::function<std::unique_ptr<YRCommonWidgetObjc>()> factory);
std::unique_ptr<YRCommonWidgetObjc> makeSharedWidgetBridge();

template <class Model>
Model* sharedWidgetModel() {
  static std::once_flag once;
  static Model* model = nullptr;
  std::call_once(once, [] {
    tv::dispatch::mainSync([] {
      auto* m = new Model(makeSharedWidgetBridge());
      m->init();
      m->objcShortcut->updateModel();
      m->updateData();
      model = m;
    });
  });
  return model;
}
