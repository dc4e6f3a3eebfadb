#include "platform/core/UserDefaults.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

struct UserDefaults::Store {
  QString path;
  QMutex mutex;
  QVariantMap values;
  // What the cache was read from: a changed file is read again.
  struct Signature {
    bool exists = false;
    qint64 mtimeNs = 0;
    qint64 size = 0;
    qint64 inode = 0;
    bool operator==(const Signature&) const = default;
  } signature;
  bool loaded = false;
  bool corrupt = false;     // the file on disk could not be parsed; `values` are the last good ones
  bool readFailed = false;  // the last read failed; `values` are the last good ones
  QString readError;        // why, while either holds
  bool keepMalformedAside = false;
  QString lastKept, lastKeptWhy;
  bool lastWriteFailed = false;
  QString lastWriteError;
  // Whether this process removed the temporary files killed writes left,
  // and whether a read tried to.
  bool swept = false;
  bool sweepTried = false;

  Signature stat() const {
    struct ::stat st {};
    Signature s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    s.inode = static_cast<qint64>(st.st_ino);
    return s;
  }

  void sweepLeftovers();

  // Called with `mutex` held.
  void refresh() {
    if (!swept && !sweepTried) sweepLeftovers();
    const Signature now = stat();
    if (loaded && !readFailed && now == signature) return;
    if (!now.exists) {
      signature = now;
      loaded = true;
      corrupt = readFailed = false;
      readError.clear();
      values.clear();
      return;
    }
    const plist::ReadResult r = plist::readFile(path);
    if (r.status == plist::ReadStatus::Unreadable || r.status == plist::ReadStatus::Missing) {
      // Not the file's fault (access, descriptors, a file replaced meanwhile):
      // the last good values stand, writes refuse, the next read tries again.
      const QString why = r.error.isEmpty() ? QStringLiteral("it went away while read") : r.error;
      if (!readFailed)
        log(QStringLiteral("Cannot read the settings file %1 (%2); keeping the last values read, and writing "
                           "nothing until it can be read")
                .arg(path, why));
      readFailed = true;
      readError = why;
      return;
    }
    const bool wasUnusable = readFailed || corrupt;
    signature = now;
    loaded = true;
    readFailed = false;
    if (r.status == plist::ReadStatus::Ok && r.value.typeId() == QMetaType::QVariantMap) {
      if (wasUnusable) log(QStringLiteral("The settings file %1 can be read again").arg(path));
      corrupt = false;
      readError.clear();
      values = r.value.toMap();
      return;
    }
    // What was read before stands: an editor's save or a damaged copy must
    // not empty the settings this process holds. What a write then does is
    // the write's to say.
    corrupt = true;
    readError = r.error.isEmpty() ? QStringLiteral("not a dictionary") : r.error;
    log(QStringLiteral("Cannot read the settings file %1: %2").arg(path, readError));
  }
};

namespace {

std::shared_ptr<UserDefaults::Store> storeFor(const QString& path) {
  static QMutex registryMutex;
  static QHash<QString, std::shared_ptr<UserDefaults::Store>> registry;
  const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QMutexLocker lock(&registryMutex);
  auto& slot = registry[key];
  if (!slot) {
    slot = std::make_shared<UserDefaults::Store>();
    slot->path = key;
  }
  return slot;
}

// An advisory lock on a side file, so the atomic rename of the suite itself never
// drops a lock another process holds.
class FileLock {
 public:
  enum Mode { Wait, TryExisting };
  // TryExisting: only when the lock file is there and free now, and nothing is created.
  explicit FileLock(const QString& path, Mode mode = Wait) {
    const QByteArray lock = QFile::encodeName(path + QStringLiteral(".lock"));
    if (mode == Wait) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      fd_ = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } else {
      fd_ = ::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    held_ = fd_ >= 0 && ::flock(fd_, mode == Wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0;
  }
  ~FileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Copies the first `size` bytes of `from` to the new file `to` (0600), all
// or nothing; a file cut short meanwhile gives what it holds.
bool copyInto(int from, qint64 size, const QByteArray& to) {
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return false;
  off_t offset = 0;
  bool ok = true;
  while (ok && offset < size) {
    const ssize_t n = ::sendfile(out, from, &offset, static_cast<size_t>(size - offset));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    ok = n > 0;
  }
  ok = ok && ::fsync(out) == 0;
  const int saved = errno;
  ::close(out);
  if (!ok) ::unlink(to.constData());
  errno = saved;
  return ok;
}

// Keeps what `path` names under `<file>.corrupt-<seconds>`, or
// `-<seconds>-<n>` when that name is taken (two in one second): never over
// an earlier one. A regular file (a link's too) gets a second name where the
// file system allows one, else a copy, and stays in its place, so a write
// that then fails changes nothing. Anything else (a FIFO, a device, a link
// to one) has no bytes to keep and is nothing to write through: its name is
// moved (`*moved`), and a write that fails moves it back. Callers hold the
// file lock, so no other writer picks the same name. The new name, or empty
// and `why`.
QString keepAside(const QString& path, bool* moved, QString* why) {
  const RegularFile file(path);
  *moved = file.status() == RegularFile::Status::NotRegular;
  if (!file.isOpen() && !*moved) {
    *why = file.error();
    return {};
  }
  const QString base = path + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentSecsSinceEpoch());
  const QByteArray from = QFile::encodeName(path);
  for (int n = 1; n <= 1000; ++n) {
    const QString kept = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
    const QByteArray to = QFile::encodeName(kept);
    struct ::stat st {};
    if (::lstat(to.constData(), &st) == 0) continue;
    if (errno != ENOENT) break;
    if (*moved) {
      if (::rename(from.constData(), to.constData()) == 0) return kept;
      break;
    }
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0) return kept;
    if (errno == EEXIST) continue;
    // Across file systems (a link to elsewhere), or where there are no
    // second names.
    if (copyInto(file.descriptor(), file.info().st_size, to)) return kept;
    if (errno == EEXIST) continue;
    break;
  }
  *why = errorText(errno);
  return {};
}

}  // namespace

// Once a process: a write killed between its temporary file and the rename
// left that file beside the suite. Removed under the suite's lock, so no write
// of this suite is under way; a reader takes the lock only when it is free.
void UserDefaults::Store::sweepLeftovers() {
  sweepTried = true;
  FileLock lock(path, FileLock::TryExisting);
  if (!lock.held()) return;
  swept = true;
  plist::removeLeftoverTemporaryFiles(path);
}

UserDefaults UserDefaults::standard() { return UserDefaults(standardFilePath()); }

UserDefaults UserDefaults::suite(const QString& groupId) { return UserDefaults(suiteFilePath(groupId)); }

QString UserDefaults::suiteFilePath(const QString& groupId) {
  return paths::groupContainer(groupId) + QStringLiteral("/Library/Preferences/") + groupId + QStringLiteral(".plist");
}

QString UserDefaults::standardFilePath() {
  const QString id = process::mainBundleIdentifier();
  return paths::containerData(id) + QStringLiteral("/Library/Preferences/") + id + QStringLiteral(".plist");
}

UserDefaults::UserDefaults(const QString& filePath) : store_(storeFor(filePath)) {}

QString UserDefaults::filePath() const { return store_->path; }

QVariant UserDefaults::object(const QString& key) const {
  QMutexLocker lock(&store_->mutex);
  store_->refresh();
  return store_->values.value(key);
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
  QMutexLocker lock(&store_->mutex);
  store_->refresh();
  return store_->values;
}

bool UserDefaults::setObject(const QString& key, const QVariant& value) {
  if (!value.isValid()) return removeObject(key);
  return update([&](QVariantMap& m) { m.insert(key, value); });
}

bool UserDefaults::removeObject(const QString& key) {
  return update([&](QVariantMap& m) { m.remove(key); });
}

bool UserDefaults::update(const std::function<void(QVariantMap&)>& change) {
  Store& s = *store_;
  QMutexLocker lock(&s.mutex);
  FileLock fileLock(s.path);
  if (!s.swept && fileLock.held()) {
    s.swept = true;
    plist::removeLeftoverTemporaryFiles(s.path);
  }
  s.refresh();
  const auto fail = [&](const QString& why) {
    s.lastWriteFailed = true;
    s.lastWriteError = why;
    return false;
  };
  if (s.readFailed) {
    // Writing now would replace every setting that could not be read.
    log(QStringLiteral("Not writing the settings file %1: it cannot be read").arg(s.path));
    return fail(QStringLiteral("the settings file cannot be read (%1)").arg(s.readError));
  }
  if (s.corrupt && !s.keepMalformedAside) {
    log(QStringLiteral("Not writing the settings file %1: it cannot be read, and it is left as it is").arg(s.path));
    return fail(QStringLiteral("the settings file cannot be read: %1").arg(s.readError));
  }
  QVariantMap next = s.values;
  change(next);
  QString kept;
  bool moved = false;
  if (s.corrupt) {
    // What could not be read is kept, under a name of its own, before its
    // place is written; it leaves that place only with the rename of a new
    // file written whole.
    QString why;
    kept = keepAside(s.path, &moved, &why);
    if (kept.isEmpty()) {
      log(QStringLiteral("Not writing the settings file %1: it cannot be read, and it cannot be kept under another "
                         "name (%2)")
              .arg(s.path, why));
      return fail(QStringLiteral("the unreadable settings file cannot be kept under another name (%1)").arg(why));
    }
  }
  QString error;
  if (!plist::writeFile(s.path, next, &error)) {
    if (moved)
      ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(s.path).constData());
    else if (!kept.isEmpty())
      ::unlink(QFile::encodeName(kept).constData());
    log(QStringLiteral("Cannot write the settings file %1 (%2); it is left as it is").arg(s.path, error));
    return fail(error);
  }
  if (!kept.isEmpty()) {
    log(QStringLiteral("Kept the unreadable settings file %1 as %2; the settings held are written in its place")
            .arg(s.path, QFileInfo(kept).fileName()));
    s.lastKept = kept;
    s.lastKeptWhy = s.readError;
  }
  s.values = next;
  s.signature = s.stat();
  s.corrupt = false;
  s.readError.clear();
  s.lastWriteFailed = false;
  s.lastWriteError.clear();
  return true;
}

QString UserDefaults::lastWriteError() const {
  QMutexLocker lock(&store_->mutex);
  return store_->lastWriteError;
}

UserDefaults::FileStatus UserDefaults::fileStatus(QString* why) const {
  QMutexLocker lock(&store_->mutex);
  store_->refresh();
  if (why) *why = store_->readError;
  if (store_->readFailed) return FileStatus::Unreadable;
  return store_->corrupt ? FileStatus::Malformed : FileStatus::Ok;
}

void UserDefaults::setKeepsMalformedFileAside(bool keep) {
  QMutexLocker lock(&store_->mutex);
  store_->keepMalformedAside = keep;
}

bool UserDefaults::keepsMalformedFileAside() const {
  QMutexLocker lock(&store_->mutex);
  return store_->keepMalformedAside;
}

QString UserDefaults::lastKeptFile(QString* why) const {
  QMutexLocker lock(&store_->mutex);
  if (why) *why = store_->lastKeptWhy;
  return store_->lastKept;
}

bool UserDefaults::synchronize() {
  QMutexLocker lock(&store_->mutex);
  store_->refresh();
  return !store_->lastWriteFailed && !store_->corrupt && !store_->readFailed;
}

}  // namespace tv
