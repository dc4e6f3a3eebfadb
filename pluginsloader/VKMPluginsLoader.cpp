#include "pluginsloader/VKMPluginsLoader.h"

#include "common/modules/VKMConstants.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

TV_REGISTER_CLASS(VKMPluginsLoader)

namespace {

const QString kPrivateModule = QStringLiteral("vkmPrivate.vkmbundle3");
const QString kBundleSuffix = QStringLiteral(".vkmbundle3");

// Walks `dir` depth first, entries by name, into folders but not into linked
// ones; `visit` gets each relative path and returns true to stop the walk.
bool walk(const QString& root, const QString& relative, const std::function<bool(const QString&)>& visit) {
  const QDir dir(relative.isEmpty() ? root : root + u'/' + relative);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& e : entries) {
    const QString rel = relative.isEmpty() ? e.fileName() : relative + u'/' + e.fileName();
    if (visit(rel)) return true;
    if (e.isDir() && !e.isSymLink() && walk(root, rel, visit)) return true;
  }
  return false;
}

}  // namespace

QString VKMPluginsLoader::specialPluginPath() {
  const QString appSupport = tv::paths::applicationSupport();
  if (appSupport.isEmpty()) return {};
  // Five levels up from the sandbox's Application Support folder is the user's
  // Library folder.
  QString library = QDir::cleanPath(appSupport);
  for (int i = 0; i < 5; ++i) library = QFileInfo(library).path();
  const QString path = library + QStringLiteral("/Group Containers/") + vkm::kAppGroupId +
                       QStringLiteral("/Library/Application Support/external-modules");
  return QFileInfo::exists(path) ? path : QString();
}

tv::Bundle* VKMPluginsLoader::specialBundle() {
  const QString folder = specialPluginPath();
  if (folder.isEmpty()) return nullptr;
  tv::Bundle* result = nullptr;
  walk(folder, QString(), [&](const QString& rel) {
    if (!rel.endsWith(kBundleSuffix) || QFileInfo(rel).fileName() != kPrivateModule) return false;
    // The first match ends the search, whether it loads or not.
    tv::Bundle* b = tv::Bundle::bundleWithPath(folder + u'/' + rel);
    if (b && b->load()) result = b;
    return true;
  });
  return result;
}

QString VKMPluginsLoader::builtInPlugInsPath() {
  return tv::Bundle::bundleForClass(&staticMetaObject)->builtInPlugInsPath();
}
