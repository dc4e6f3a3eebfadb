/*
 * Finds the folders that hold separately installed modules, collects the module ids in them, and
 * tells whether a module suits the machine. The folder functions only build paths and don't check
 * that they exist. The ids and the requirements both come from a bundle's Info dictionary, so a
 * module can be listed or refused before its code is loaded.
 */
#include "common/modules/VKMModuleBundles.h"

#include "common/modules/VKMConstants.h"
#include "common/modules/VKMIsLaptop.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Paths.h"

#include <QFileInfo>

namespace VKMModuleBundles {

namespace {
const QString kPlugIns = QStringLiteral("/Application Support/Tally Vane/PlugIns");
}  // namespace

QString externalModulesFolder(const QString& applicationSupport) {
  const QString library = tv::paths::libraryAboveApplicationSupport(applicationSupport);
  if (library.isEmpty()) return {};
  return library + QStringLiteral("/Group Containers/") + vkm::kAppGroupId +
         QStringLiteral("/Library/Application Support/external-modules");
}

QStringList externalFolders(const QString& applicationSupport) {
  QStringList folders;
  // path() drops the last component, so "/u/Library/Application Support" leads to
  // "/u/Library/Application Support/Tally Vane/PlugIns".
  if (!applicationSupport.isEmpty()) folders << QFileInfo(applicationSupport).path() + kPlugIns;
  folders << tv::paths::localLibrary() + kPlugIns;
  if (const QString external = externalModulesFolder(applicationSupport); !external.isEmpty()) folders << external;
  return folders;
}

QString hostApplicationSupport() {
  return tv::paths::containerData(vkm::kHostBundleId) + QStringLiteral("/Library/Application Support");
}

QStringList identifiersIn(const QStringList& folders) {
  QStringList ids;
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    tv::paths::walkByName(folder, [&ids](const QString& path) {
      if (!path.endsWith(kSuffix)) return false;
      const tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
      const QString id = bundle ? bundle->bundleIdentifier() : QString();
      // A path that gives no bundle, or a bundle without an id, is passed over; an id found in
      // several folders is kept once.
      if (!id.isEmpty() && !ids.contains(id)) ids << id;
      return false;
    });
  }
  ids.sort();
  return ids;
}

QString notForThisMachine(const tv::Bundle* bundle, bool isLaptop, bool hasFans) {
  const auto asks = [bundle](const char* key) {
    // A missing key converts to 0 and so asks for nothing; true or 1 asks. The bundle must not be
    // null.
    return bundle->objectForInfoDictionaryKey(QLatin1String(key)).toLongLong() != 0;
  };
  // Tested first, so a module that asks for both a battery and fans gets this answer when both are
  // missing.
  if (asks("VKMMacbookOnly") && !isLaptop)
    return QStringLiteral("the module is for laptops only (this machine has no battery of its own)");
  if (asks("VKMMacbookWithFansOnly") && !hasFans) {
    // A fanless model is refused by its name, without reading a fan.
    const QString model = VKMIsLaptop::fanlessModel();
    if (!model.isEmpty())
      return QStringLiteral("the module is for machines with fans only (this machine, a %1, is a model without fans)")
          .arg(model);
    return QStringLiteral("the module is for machines with fans only (no fan can be read on this machine)");
  }
  return {};
}

}  // namespace VKMModuleBundles
