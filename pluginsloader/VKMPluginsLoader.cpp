/*
 * Locates module bundles on disk: the private one is searched for by file name below the external
 * folder and loaded on the spot, while the built-in folder is asked of the bundle that owns this
 * class.
 */
#include "pluginsloader/VKMPluginsLoader.h"

#include "common/modules/VKMModuleBundles.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>

TV_REGISTER_CLASS(VKMPluginsLoader)

namespace {

// Compared with the whole file name, case included.
const QString kPrivateModule = QStringLiteral("vkmPrivate.vkmbundle3");

}  // namespace

QString VKMPluginsLoader::specialPluginPath() {
  const QString path = VKMModuleBundles::externalModulesFolder(tv::paths::applicationSupport());
  return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

tv::Bundle* VKMPluginsLoader::specialBundle() {
  const QString folder = specialPluginPath();
  if (folder.isEmpty()) return nullptr;
  // Stays null when nothing matches or the match fails to load, so a caller gets a loaded bundle
  // or none.
  tv::Bundle* result = nullptr;
  tv::paths::walkByName(folder, [&](const QString& path) {
    if (!path.endsWith(VKMModuleBundles::kSuffix) || QFileInfo(path).fileName() != kPrivateModule) return false;
    // The first match ends the search, whether it loads or not.
    tv::Bundle* b = tv::Bundle::bundleWithPath(path);
    if (b && b->load()) result = b;
    return true;
  });
  return result;
}

QString VKMPluginsLoader::builtInPlugInsPath() {
  return tv::Bundle::bundleForClass(&staticMetaObject)->builtInPlugInsPath();
}
