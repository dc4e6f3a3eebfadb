/*
 * Copies the built-in module bundles into a shared group folder, leaving names already taken there
 * alone. Synchronizing first gets that folder, created on demand, and stops on an empty URL; it
 * then copies each bundle found under its own file name. What is on disk decides what is copied,
 * with no state kept between calls.
 */
#include "app/core/VKMPluginsManager.h"

#include "app/core/HostBundle.h"
#include "common/modules/VKMConstants.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Copies a folder tree; links are copied as links, so a copy never reaches
// outside the bundle.
bool copyTree(const QString& from, const QString& to) {
  const QFileInfo source(from);
  // Tested before isDir(), which follows links: a link to a folder would otherwise be copied as a
  // whole tree.
  if (source.isSymLink()) return QFile::link(source.symLinkTarget(), to);
  if (!source.isDir()) return QFile::copy(from, to);
  if (!QDir().mkpath(to)) return false;
  // Hidden brings in dot files and System broken links, which the listing would otherwise leave
  // out; NoDotAndDotDot keeps the recursion from entering the folder itself or its parent.
  const QFileInfoList entries =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& e : entries)
    if (!copyTree(e.filePath(), to + u'/' + e.fileName())) return false;
  return true;
}

}  // namespace

void VKMPluginsManager::synchronizeModulesToShareDirectory() {
  const QUrl shared = createGroupShareDirectory();
  if (shared.isEmpty()) return;
  const QString folder = shared.toLocalFile();
  for (const QString& bundle : findAvailableBundles()) {
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too: such a
    // link also counts as taken.
    const QString destination = folder + u'/' + QFileInfo(bundle).fileName();
    // An existing copy stays, even when the built-in bundle is newer.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) continue;
    copyTree(bundle, destination);  // a failed copy is skipped
  }
}

QUrl VKMPluginsManager::createGroupShareDirectory() {
  const QString library = tv::paths::libraryAboveApplicationSupport(tv::paths::applicationSupport());
  if (library.isEmpty()) return {};
  const QString path = library + QStringLiteral("/Group Containers/") + vkm::kMakerGroupId +
                       QStringLiteral("/com.brantholm.tallyvane/modules");
  if (QFileInfo::exists(path)) return QUrl::fromLocalFile(path);
  if (!QDir().mkpath(path)) {
    tv::log(QStringLiteral("The following error occurs:%1").arg(QStringLiteral("cannot create ") + path));
    return {};
  }
  return QUrl::fromLocalFile(path);
}

QStringList VKMPluginsManager::findAvailableBundles() {
  // The folder the host loads its built-in modules from.
  const QString folder = host::builtInModulesFolder();
  QStringList found;
  if (folder.isEmpty()) return found;
  tv::paths::walkByName(folder, [&found](const QString& path) {
    if (path.endsWith(QLatin1String(".vkmbundle3"))) found << path;
    return false;
  });
  return found;
}
