/*
 * Collects one map per refresh, with the counter raised first so that it starts at 1, and
 * publishes it whole through setModelData.
 */
#include "modules/demo/VKMModuleModelDemo.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"

TV_REGISTER_CLASS(VKMModuleModelDemo)

void VKMModuleModelDemo::updateModel() {
  QVariantMap data;
  data.insert(QStringLiteral("refreshes"), ++refreshes_);
  data.insert(QStringLiteral("time"), tv::Clock::current().now());
  data.insert(QStringLiteral("modelOnMainThread"), tv::dispatch::isMainThread());
  data.insert(QStringLiteral("title"), VKMLoc(QStringLiteral("DemoDisplayName")));
  setModelData(data);
}
