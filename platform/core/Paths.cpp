#include "platform/core/Paths.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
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
// Inside each process's temporary folder: a file whose lock the process holds
// while it lives, so a folder whose lock is free was left by a process that
// is gone (killed before it could remove it).
const QString kOwnerLock = QStringLiteral(".owner.lock");

struct TemporaryFolder {
  std::mutex mutex;
  QString path;
  int ownerLock = -1;
  ~TemporaryFolder() {
    if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
    if (ownerLock >= 0) ::close(ownerLock);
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
QString temporaryBase() {
  // Qt answers an empty path for a TMPDIR that does not exist.
  const QString base = QDir::tempPath();
  return base.isEmpty() ? QStringLiteral("/tmp") : base;
}
// Takes the owner lock of a new folder. The lock is taken on a file of
// another name that then takes the lock's name, so the lock file never exists
// unlocked while its process lives.
int lockAsOwner(const QString& folder) {
  const QByteArray made = QFile::encodeName(folder + QStringLiteral("/.owner.lock.new"));
  const int fd = ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::rename(made.constData(), QFile::encodeName(folder + u'/' + kOwnerLock).constData()) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

QString temporaryDirectory() {
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  if (!folder.path.isEmpty() && isPrivateFolder(folder.path)) return folder.path;
  if (folder.ownerLock >= 0) ::close(folder.ownerLock);
  folder.ownerLock = -1;
  // mkdtemp makes a new folder of mode 0700 under a name it picks at random,
  // so nothing another user prepared in the shared folder is ever taken.
  const QString base = temporaryBase();
  QByteArray pattern = QFile::encodeName(base + QStringLiteral("/tallyvane-XXXXXX"));
  if (!::mkdtemp(pattern.data())) {
    log(QStringLiteral("Cannot make a temporary folder in %1").arg(base));
    folder.path.clear();
    return {};
  }
  folder.path = QFile::decodeName(pattern);
  folder.ownerLock = lockAsOwner(folder.path);
  if (folder.ownerLock < 0) log(QStringLiteral("Cannot lock the temporary folder %1").arg(folder.path));
  return folder.path;
}

int removeStaleTemporaryDirectories() {
  const QString base = temporaryBase();
  int removed = 0;
  const QStringList names = QDir(base).entryList({QStringLiteral("tallyvane-??????")},
                                                 QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    const QString path = base + u'/' + name;
    // Only a real folder of this user's; never through a link.
    if (!isPrivateFolder(path)) continue;
    // No lock file: a folder being made right now, or not one of ours.
    const int fd = ::open(QFile::encodeName(path + u'/' + kOwnerLock).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened, now;
    // Held: its process lives. Free: it was killed; the lock stays held
    // while the folder goes, so no one else works on it meanwhile. The file
    // must still be the folder's lock once locked: another start may have
    // removed the folder in between.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(QFile::encodeName(path + u'/' + kOwnerLock).constData(), &now) == 0 &&
        now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
      if (QDir(path).removeRecursively()) ++removed;
      else log(QStringLiteral("Cannot remove the stale temporary folder %1").arg(path));
    }
    ::close(fd);
  }
  return removed;
}

bool emptyTemporaryDirectory() {
  const QString folder = temporaryDirectory();
  if (folder.isEmpty()) return false;
  bool ok = true;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& e : entries) {
    if (e.fileName() == kOwnerLock) continue;  // it says the folder is in use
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
