#pragma once
// The base of every widget model. Its one constant field is the process's
// bridge to the module (`objcShortcut`); the views reach the bridge through it.
// A model fills its own typed fields in updateData(), from the bridge.
#include "widgets/shared/YRCommonWidgetObjc.h"

#include <memory>

class YRCommonWidget {
 public:
  // Takes the bridge, already initialised (YRCommonWidgetObjc::init), or makes
  // and initialises the standard one when none is given.
  explicit YRCommonWidget(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr);
  virtual ~YRCommonWidget();
  YRCommonWidget(const YRCommonWidget&) = delete;
  YRCommonWidget& operator=(const YRCommonWidget&) = delete;

  // The model's first fill, after the bridge has loaded the module.
  virtual void init() = 0;
  // Refills the model's fields from the bridge.
  virtual void updateData() = 0;

  const std::unique_ptr<YRCommonWidgetObjc> objcShortcut;
};
