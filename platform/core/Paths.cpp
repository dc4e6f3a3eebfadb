#include "platform/core/Paths.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

#include <cerrno>
#include <dirent.h>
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

QString xdgHome(const char* name, const QString& fallback) {
  const QString v = qEnvironmentVariable(name);
  return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : QDir::homePath() + fallback;
}

QStringList xdgDirs(const char* name, const QStringList& fallback) {
  QStringList dirs;
  for (const QString& dir : qEnvironmentVariable(name).split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir)) dirs << QDir::cleanPath(dir);
  return dirs.isEmpty() ? fallback : dirs;
}
}  // namespace

QString configHome() { return xdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config")); }
QStringList configDirs() { return xdgDirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}); }
QString dataHome() { return xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")); }
QStringList dataDirs() {
  return xdgDirs("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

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

bool removeFolder(const QString& path);

struct TemporaryFolder {
  std::mutex mutex;
  QString path;
  int ownerLock = -1;
  ~TemporaryFolder() {
    if (!path.isEmpty()) removeFolder(path);
    if (ownerLock >= 0) ::close(ownerLock);
  }
};
TemporaryFolder& temporaryFolder() {
  static TemporaryFolder folder;
  return folder;
}
// Still ours: a real folder (not a link), owned by us, reachable by no one else.
bool isPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
bool isPrivateFolder(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && isPrivateFolder(st);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The entry `name` of the folder open as `parent`, opened as a folder only
// when it is one itself (never through a link).
int openFolderAt(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes everything inside the folder open as `folder` but the entry `keep`,
// by descriptor: a link goes itself, never what it points to, and a folder
// renamed or replaced meanwhile is still the one opened.
bool removeContentsAt(int folder, const QByteArray& keep = {}) {
  QList<QByteArray> names;
  {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
      if (listed >= 0) ::close(listed);
      return false;
    }
    while (const dirent* e = ::readdir(listing)) {
      const QByteArray name(e->d_name);
      if (name != "." && name != ".." && name != keep) names << name;
    }
    ::closedir(listing);
  }
  bool ok = true;
  for (const QByteArray& name : names) {
    if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR) {
      ok = false;
      continue;
    }
    const Descriptor inner(openFolderAt(folder, name.constData()));
    ok = inner.fd >= 0 && removeContentsAt(inner.fd) && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && ok;
  }
  return ok;
}

// Removes the emptied folder open as `folder` by its name in `parent`, when
// that name is still the same folder (a link put there stays).
bool removeEmptiedFolderAt(int parent, const char* name, int folder) {
  struct stat opened, now;
  return ::fstat(folder, &opened) == 0 && ::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(now.st_mode) && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino &&
         ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// This process's own folder, at exit.
bool removeFolder(const QString& path) {
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  const Descriptor parent(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) return false;
  const Descriptor folder(openFolderAt(parent.fd, name.constData()));
  struct stat st;
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || st.st_uid != ::getuid()) return false;
  return removeContentsAt(folder.fd) && removeEmptiedFolderAt(parent.fd, name.constData(), folder.fd);
}

std::function<void(const QString&)>& staleFolderHook() {
  static std::function<void(const QString&)> hook;
  return hook;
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

void setStaleFolderCheckedHook(std::function<void(const QString& folder)> hook) { staleFolderHook() = std::move(hook); }

int removeStaleTemporaryDirectories() {
  const QString base = temporaryBase();
  int removed = 0;
  const QStringList names = QDir(base).entryList({QStringLiteral("tallyvane-??????")},
                                                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  const Descriptor parent(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) return 0;
  for (const QString& name : names) {
    const QByteArray entry = QFile::encodeName(name);
    // Checked and removed through one descriptor: a folder swapped for a link
    // afterwards leads nowhere else. Only a real folder of this user's.
    const Descriptor folder(openFolderAt(parent.fd, entry.constData()));
    struct stat st;
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || !isPrivateFolder(st)) continue;
    // No lock file: a folder being made right now, or not one of ours.
    const RegularFile lock(folder.fd, QFile::encodeName(kOwnerLock), O_NOFOLLOW);
    if (!lock.isOpen() || lock.info().st_uid != ::getuid()) continue;
    // Held: its process lives. Free: it was killed; the lock stays held
    // while the folder goes, so no one else works on it meanwhile. The file
    // must still be the folder's lock once locked: another start may have
    // removed the folder in between.
    struct stat now;
    if (::flock(lock.descriptor(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstatat(folder.fd, QFile::encodeName(kOwnerLock).constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != lock.info().st_dev || now.st_ino != lock.info().st_ino)
      continue;
    if (staleFolderHook()) staleFolderHook()(base + u'/' + name);
    if (removeContentsAt(folder.fd) && removeEmptiedFolderAt(parent.fd, entry.constData(), folder.fd))
      ++removed;
    else
      log(QStringLiteral("Cannot remove the stale temporary folder %1").arg(base + u'/' + name));
  }
  return removed;
}

bool emptyTemporaryDirectory() {
  const QString folder = temporaryDirectory();
  if (folder.isEmpty()) return false;
  const Descriptor opened(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // All but the lock: it says the folder is in use.
  return opened.fd >= 0 && removeContentsAt(opened.fd, QFile::encodeName(kOwnerLock));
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
