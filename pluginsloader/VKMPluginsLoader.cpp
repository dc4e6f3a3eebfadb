#include "pluginsloader/VKMPluginsLoader.h"

#include "common/modules/VKMConstants.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>

TV_REGISTER_CLASS(VKMPluginsLoader)

namespace {

const QString kPrivateModule = QStringLiteral("vkmPrivate.vkmbundle3");
const QString kBundleSuffix = QStringLiteral(".vkmbundle3");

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
  tv::paths::walkByName(folder, [&](const QString& path) {
    if (!path.endsWith(kBundleSuffix) || QFileInfo(path).fileName() != kPrivateModule) return false;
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
