#include "platform/core/Paths.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {
struct TemporaryFolder {
  std::mutex mutex;
  QString path;
  ~TemporaryFolder() {
    if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
  }
};
TemporaryFolder& temporaryFolder() {
  static TemporaryFolder folder;
  return folder;
}
// Still ours: a real folder (not a link), owned by us, reachable by no one else.
bool isPrivateFolder(const QString& path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
}  // namespace

QString temporaryDirectory() {
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  if (!folder.path.isEmpty() && isPrivateFolder(folder.path)) return folder.path;
  // mkdtemp makes a new folder of mode 0700 under a name it picks at random,
  // so nothing another user prepared in the shared folder is ever taken.
  // Qt answers an empty path for a TMPDIR that does not exist.
  QString base = QDir::tempPath();
  if (base.isEmpty()) base = QStringLiteral("/tmp");
  QByteArray pattern = QFile::encodeName(base + QStringLiteral("/tallyvane-XXXXXX"));
  if (!::mkdtemp(pattern.data())) {
    log(QStringLiteral("Cannot make a temporary folder in %1").arg(base));
    folder.path.clear();
    return {};
  }
  folder.path = QFile::decodeName(pattern);
  return folder.path;
}

bool emptyTemporaryDirectory() {
  const QString folder = temporaryDirectory();
  if (folder.isEmpty()) return false;
  bool ok = true;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& e : entries) {
    // A link goes, not what it points to.
    if (e.isDir() && !e.isSymLink())
      ok = QDir(e.filePath()).removeRecursively() && ok;
    else
      ok = QFile::remove(e.filePath()) && ok;
  }
  return ok;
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
