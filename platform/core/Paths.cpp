#include "platform/core/Paths.h"

#include "platform/core/FolderEntries.h"
#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <ctime>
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
QString cacheHome() { return xdgHome("XDG_CACHE_HOME", QStringLiteral("/.cache")); }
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

QString libraryAboveApplicationSupport(const QString& applicationSupport) {
  if (applicationSupport.isEmpty()) return {};
  // Application Support, Library, Data, the container, Containers.
  QString library = QDir::cleanPath(applicationSupport);
  for (int i = 0; i < 5; ++i) library = QFileInfo(library).path();
  return library;
}

namespace {
// Inside each process's temporary folder: a file whose lock the process holds
// while it lives, so a folder whose lock is free was left by a process that
// is gone (killed before it could remove it).
const QString kOwnerLock = QStringLiteral(".owner.lock");

struct TemporaryFolder {
  std::mutex mutex;
  QString path;
  // The folder mkdtemp made, open: it is emptied and removed through this
  // descriptor, and its name is trusted only while it still leads here.
  int fd = -1;
  int ownerLock = -1;
  ~TemporaryFolder() { remove(); }
  void remove();
  void forget() {
    if (ownerLock >= 0) ::close(ownerLock);
    if (fd >= 0) ::close(fd);
    ownerLock = fd = -1;
    path.clear();
  }
};
TemporaryFolder& temporaryFolder() {
  static TemporaryFolder folder;
  return folder;
}
// A private folder: a real folder (not a link), owned by us, reachable by no
// one else.
bool isPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
// The name still leads to the folder open as `fd`, and that folder is still
// private. Another user may rename folders in a shared temporary folder
// without the sticky bit, one of this user's own into that name too.
bool stillNames(const QString& path, int fd) {
  struct stat named, opened;
  return fd >= 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(fd, &opened) == 0 &&
         isPrivateFolder(named) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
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

// The names in the folder open as `folder` (`listed` false when it cannot be read).
QList<QByteArray> entryNames(int folder, bool* listed) {
  QList<QByteArray> names;
  *listed = forEachName(folder, ".", [&](QByteArrayView name) {
    names << name.toByteArray();
    return true;
  });
  return names;
}

// Removes everything inside the folder open as `folder` but the entry `keep`,
// by descriptor: a link goes itself, never what it points to, and a folder
// renamed or replaced meanwhile is still the one opened.
bool removeContentsAt(int folder, const QByteArray& keep = {}) {
  bool ok = false;
  QList<QByteArray> names = entryNames(folder, &ok);
  names.removeAll(keep);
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

bool isEmptyFolder(int folder) {
  bool listed = false;
  return entryNames(folder, &listed).isEmpty() && listed;
}

// At exit: what is inside goes through the descriptor (wherever the folder
// is by now), and the name only while it is still that folder.
void TemporaryFolder::remove() {
  if (fd >= 0 && !path.isEmpty() && removeContentsAt(fd)) {
    const Descriptor parent(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd >= 0) removeEmptiedFolderAt(parent.fd, QFile::encodeName(QFileInfo(path).fileName()).constData(), fd);
  }
  forget();
}

std::function<void(const QString&)>& staleFolderHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
std::function<void(const QString&)>& nameUsedHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
QString temporaryBase() {
  // Qt answers an empty path for a TMPDIR that does not exist.
  const QString base = QDir::tempPath();
  return base.isEmpty() ? QStringLiteral("/tmp") : base;
}
// Takes the owner lock of the new folder open as `folder`. The lock is taken
// on a file of another name that then takes the lock's name, so the lock file
// never exists unlocked while its process lives. errno says why it could not.
int lockAsOwner(int folder) {
  static const char kMade[] = ".owner.lock.new";
  const int fd = ::openat(folder, kMade, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::renameat(folder, kMade, folder, QFile::encodeName(kOwnerLock).constData()) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// A folder with no lock file whose last change is older than this was left
// by a process killed between making it and locking it. Those steps follow
// each other at once (a few system calls); only a process stopped or starved
// that long lingers there, and a minute is far beyond any such stall. A
// process that finds its folder gone makes another.
constexpr qint64 kUnlockedLeftoverSeconds = 60;

bool isUnlockedLeftover(const struct stat& folder) {
  struct timespec now {};
  return ::clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_sec - folder.st_mtim.tv_sec > kUnlockedLeftoverSeconds;
}

QString checkedTemporaryDirectory() {
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  if (!folder.path.isEmpty() && stillNames(folder.path, folder.fd)) return folder.path;
  // Vanished, opened to others, or another folder under its name: a new one.
  folder.forget();
  // mkdtemp makes a new folder of mode 0700 under a name it picks at random,
  // so nothing another user prepared in the shared folder is ever taken.
  const QString base = temporaryBase();
  // The shared folder, to remove a folder of ours by its name there only
  // while the name still leads to it.
  const Descriptor parent(::open(QFile::encodeName(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  QString lockError;
  for (int attempt = 0; attempt < 10 && folder.fd < 0; ++attempt) {
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/tallyvane-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
      log(QStringLiteral("Cannot make a temporary folder in %1").arg(base));
      return {};
    }
    // Opened at once and kept. What mkdtemp made is empty: anything else
    // was put under its name in between, and is left as it is.
    Descriptor made(::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (made.fd < 0 || ::fstat(made.fd, &st) != 0 || !isPrivateFolder(st) || !isEmptyFolder(made.fd)) continue;
    const int ownerLock = lockAsOwner(made.fd);
    if (ownerLock < 0) {
      // Never used unlocked: another start's sweep would take it for a
      // leftover while it is in use. (Swept already, it is gone.)
      lockError = QString::fromLocal8Bit(strerror(errno));
      if ((!removeContentsAt(made.fd) ||
           !removeEmptiedFolderAt(parent.fd, pattern.mid(pattern.lastIndexOf('/') + 1).constData(), made.fd)) &&
          errno != ENOENT)
        log(QStringLiteral("Cannot remove the temporary folder %1 it could not lock").arg(QFile::decodeName(pattern)));
      continue;
    }
    folder.fd = std::exchange(made.fd, -1);
    folder.ownerLock = ownerLock;
    folder.path = QFile::decodeName(pattern);
  }
  if (folder.fd < 0) {
    log(lockError.isEmpty() ? QStringLiteral("Cannot make a temporary folder of our own in %1").arg(base)
                            : QStringLiteral("Cannot lock a temporary folder of our own in %1: %2").arg(base, lockError));
    return {};
  }
  return folder.path;
}
}  // namespace

QString temporaryDirectory() {
  const QString name = checkedTemporaryDirectory();
  if (!name.isEmpty() && nameUsedHook()) nameUsedHook()(name);
  return name;
}

void setTemporaryNameUsedHook(std::function<void(const QString& folder)> hook) { nameUsedHook() = std::move(hook); }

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
    // No lock file: a folder being made right now, or one whose process was
    // killed before it locked it. Once old enough to be the second, it is
    // claimed as its process would have: a lock file made here, held while
    // the folder goes.
    struct stat named;
    const bool unlocked = ::fstatat(folder.fd, QFile::encodeName(kOwnerLock).constData(), &named,
                                    AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (unlocked && !isUnlockedLeftover(st)) continue;
    const RegularFile lock(folder.fd, QFile::encodeName(kOwnerLock), O_NOFOLLOW | (unlocked ? O_CREAT | O_EXCL : 0));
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
  if (temporaryDirectory().isEmpty()) return false;
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  // Through the folder made, never by its name. All but the lock: it says
  // the folder is in use.
  return folder.fd >= 0 && removeContentsAt(folder.fd, QFile::encodeName(kOwnerLock));
}

void removeTemporaryDirectory() {
  TemporaryFolder& folder = temporaryFolder();
  QString name;
  {
    std::lock_guard lock(folder.mutex);
    name = folder.path;
  }
  if (!name.isEmpty() && nameUsedHook()) nameUsedHook()(name);
  std::lock_guard lock(folder.mutex);
  folder.remove();
}

namespace {
// The names that lead from the kept folder to `path`, which must lie in the
// folder temporaryDirectory() named last and be plain (no "." or ".."). The
// caller holds the folder's mutex.
std::optional<QList<QByteArray>> namesBelow(const TemporaryFolder& folder, const QString& path) {
  if (folder.fd < 0 || folder.path.isEmpty() || !path.startsWith(folder.path + u'/')) return std::nullopt;
  QList<QByteArray> names;
  for (const QString& name : path.mid(folder.path.size() + 1).split(u'/')) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    names << QFile::encodeName(name);
  }
  return names;
}

// Walks from the kept folder through `names` but the last `leave` of them
// (left in `names`), making what is missing when `make`: the folder reached,
// or -1. A link on the way is never followed.
int reachFolder(const TemporaryFolder& folder, QList<QByteArray>* names, qsizetype leave, bool make) {
  int at = ::fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  while (at >= 0 && names->size() > leave) {
    const QByteArray name = names->takeFirst();
    if (make && ::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST) {
      ::close(at);
      return -1;
    }
    const int next = openFolderAt(at, name.constData());
    ::close(at);
    at = next;
  }
  return at;
}
}  // namespace

bool isInTemporaryDirectory(const QString& path) {
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  return namesBelow(folder, path).has_value();
}

bool makeTemporaryFolder(const QString& path) {
  TemporaryFolder& folder = temporaryFolder();
  std::lock_guard lock(folder.mutex);
  std::optional<QList<QByteArray>> names = namesBelow(folder, path);
  if (!names) return false;
  const Descriptor made(reachFolder(folder, &*names, 0, true));
  return made.fd >= 0;
}

bool openTemporaryFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  int flags = O_RDONLY;
  if (mode & QIODevice::WriteOnly)
    flags = (mode & QIODevice::ReadOnly) ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT | O_TRUNC;
  int fd = -1;
  {
    TemporaryFolder& folder = temporaryFolder();
    std::lock_guard lock(folder.mutex);
    std::optional<QList<QByteArray>> names = namesBelow(folder, path);
    if (!names) {
      errno = ENOENT;
      return false;
    }
    const Descriptor parent(reachFolder(folder, &*names, 1, false));
    if (parent.fd < 0) return false;
    fd = ::openat(parent.fd, names->first().constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  if (file.open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

int openPrivateFolder(const QString& path, QString* why) {
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    *why = QStringLiteral("cannot make %1: %2").arg(path, errorText(errno));
    return -1;
  }
  // Checked and made private through the descriptor: a name swapped
  // meanwhile changes nothing else.
  const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    const int error = errno;
    struct stat st {};
    const bool link = ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    *why = link               ? QStringLiteral("%1 is not a folder but a link").arg(path)
           : error == ENOTDIR ? QStringLiteral("%1 is not a folder").arg(path)
                              : QStringLiteral("cannot use %1: %2").arg(path, errorText(error));
    return -1;
  }
  struct stat st {};
  if (::fstat(folder, &st) != 0) {
    *why = QStringLiteral("cannot use %1: %2").arg(path, errorText(errno));
  } else if (st.st_uid != ::getuid()) {
    *why = QStringLiteral("%1 belongs to another user").arg(path);
  } else if (!isPrivateFolder(st) && ::fchmod(folder, 0700) != 0) {
    *why = QStringLiteral("cannot make %1 private: %2").arg(path, errorText(errno));
  } else {
    return folder;
  }
  ::close(folder);
  return -1;
}

bool makePrivateFolder(const QString& path, QString* why) {
  const Descriptor folder(openPrivateFolder(path, why));
  return folder.fd >= 0;
}

bool isPrivateFolder(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && isPrivateFolder(st);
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
