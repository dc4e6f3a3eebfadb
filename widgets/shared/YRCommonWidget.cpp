/*
 * Gives a model a bridge that is ready to use: a passed one is kept as it is, a missing one is
 * created and initialised here.
 */
#include "widgets/shared/YRCommonWidget.h"

#include "platform/core/Log.h"

namespace {
std::unique_ptr<YRCommonWidgetObjc> initialised(std::unique_ptr<YRCommonWidgetObjc> bridge) {
  if (!bridge) {
    bridge = std::make_unique<YRCommonWidgetObjc>();
    bridge->init();
  }
  return bridge;
}
}  // namespace

YRCommonWidget::YRCommonWidget(std::unique_ptr<YRCommonWidgetObjc> bridge)
    : objcShortcut(initialised(std::move(bridge))) {}

YRCommonWidget::~YRCommonWidget() { tv::log(QStringLiteral("VKM-DEINIT YRCommonWidget")); }
