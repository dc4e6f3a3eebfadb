#include "tests/widgets/WidgetTestSupport.h"

#include "common/modules/VKMGenericModuleController.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wt {

QString fixtureBundlePath(const QString& name) {
  return QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR) + u'/' + name + QStringLiteral(".vkmbundle3");
}

QString copyFixtureBundle(const QString& name, const QString& dir, const QVariantMap& info) {
  return tvtest::copyBundle(fixtureBundlePath(name), dir, name, info);
}

std::unique_ptr<YRCommonWidgetObjc> makeBridge(const QString& name, const QString& folder, bool withLocator) {
  auto bridge = std::make_unique<TestBridge>(name, folder, withLocator);
  bridge->init();
  return bridge;
}

// Returns -1 when the bridge has no module, which differs from the 0 of a module not yet
// refreshed.
int refreshes(const YRCommonWidgetObjc& bridge) {
  QObject* m = bridge.module();
  return m ? m->property("refreshes").toInt() : -1;
}

void setHeldBusy(const YRCommonWidgetObjc& bridge, bool busy) {
  if (QObject* m = bridge.module()) m->setProperty("heldBusy", busy);
}

void setModelDataFile(const YRCommonWidgetObjc& bridge, const QString& path) {
  if (QObject* m = bridge.module()) m->setProperty("modelDataFile", path);
}

}  // namespace wt
