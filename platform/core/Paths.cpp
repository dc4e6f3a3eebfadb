#include "platform/core/Paths.h"

#include "platform/core/Process.h"

#include <QDir>
#include <QStandardPaths>

namespace tv::paths {
namespace {
QString envOr(const char* name, const QString& fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? fallback : v;
}
}  // namespace

QString home() {
  QString h = qEnvironmentVariable("TALLYVANE_HOME");
  if (!h.isEmpty()) return QDir::cleanPath(h);
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(data + QStringLiteral("/tallyvane"));
}

QString userLibrary() { return home() + QStringLiteral("/Library"); }

QString localLibrary() {
  return envOr("TALLYVANE_LOCAL_LIBRARY", QStringLiteral("/usr/local/share/tallyvane/Library"));
}

QString groupContainer(const QString& groupId) {
  return userLibrary() + QStringLiteral("/Group Containers/") + groupId;
}

QString containerData(const QString& bundleId) {
  return userLibrary() + QStringLiteral("/Containers/") + bundleId + QStringLiteral("/Data");
}

QString applicationSupport() {
  return containerData(process::mainBundleIdentifier()) + QStringLiteral("/Library/Application Support");
}

QString procRoot() { return envOr("TALLYVANE_PROC_ROOT", QStringLiteral("/proc")); }
QString sysRoot() { return envOr("TALLYVANE_SYS_ROOT", QStringLiteral("/sys")); }

bool walkByName(const QString& folder, const std::function<bool(const QString& path)>& visit) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (visit(e.filePath())) return true;
    if (e.isDir() && !e.isSymLink() && walkByName(e.filePath(), visit)) return true;
  }
  return false;
}

}  // namespace tv::paths
