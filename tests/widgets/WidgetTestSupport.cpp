#include "tests/widgets/WidgetTestSupport.h"

#include "common/modules/VKMGenericModuleController.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace wt {

QString fixtureBundlePath(const QString& name) {
  return QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR) + u'/' + name + QStringLiteral(".vkmbundle3");
}

QString copyFixtureBundle(const QString& name, const QString& dir, const QVariantMap& info) {
  const QString source = fixtureBundlePath(name);
  const QString target = dir + u'/' + name + QStringLiteral(".vkmbundle3");
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString dest = target + file.mid(source.size());
    QDir().mkpath(QFileInfo(dest).absolutePath());
    QFile::copy(file, dest);
  }
  const QString plist = target + QStringLiteral("/Contents/Info.plist");
  QVariantMap map = tv::plist::readFile(plist).value.toMap();
  for (auto i = info.cbegin(); i != info.cend(); ++i) {
    if (i.value().isValid())
      map.insert(i.key(), i.value());
    else
      map.remove(i.key());
  }
  tv::plist::writeFile(plist, map);
  return target;
}

std::unique_ptr<YRCommonWidgetObjc> makeBridge(const QString& name, const QString& folder, bool withLocator) {
  auto bridge = std::make_unique<TestBridge>(name, folder, withLocator);
  bridge->init();
  return bridge;
}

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
