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
  // The failure last logged: a write that fails the same way again (a
  // change held, tried again) adds no line until a write has worked.
  QString loggedWriteError;
  bool holdUnsaved = false;
  // Changes in use that no write has saved yet: the value of each key, an
  // invalid one for a key removed. Every read of the file keeps them on top.
  QVariantMap held;
  std::function<void(const WriteOutcome&)> writeObserver;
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
  bool write(const std::function<void(QVariantMap&)>& change, WriteOutcome* outcome);

  void applyHeld() {
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
      if (it->isValid())
        values.insert(it.key(), *it);
      else
        values.remove(it.key());
    }
  }
  // Holds what `next` changes of the values in use.
  void hold(const QVariantMap& next) {
    QStringList keys = values.keys();
    keys += next.keys();
    for (const QString& key : keys) {
      const auto was = values.constFind(key), now = next.constFind(key);
      const bool same = (was == values.cend()) == (now == next.cend()) &&
                        (was == values.cend() || plist::equal(*was, *now));
      if (!same) held.insert(key, now == next.cend() ? QVariant() : *now);
    }
    values = next;
  }

  // A store that keeps what it cannot read beside and holds changes has an
  // owner that tells its user (the application's guard): it says what
  // reading the file found, in one line of its own.
  bool ownerSaysReads() const { return keepMalformedAside && holdUnsaved; }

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
      applyHeld();
      return;
    }
    // Why it cannot be read is said below, with the file's name.
    const plist::ReadResult r = plist::readFile(path, false);
    if (r.status == plist::ReadStatus::Unreadable || r.status == plist::ReadStatus::Missing) {
      // Not the file's fault (access, descriptors, a file replaced meanwhile):
      // the last good values stand, writes refuse, the next read tries again.
      const QString why = r.error.isEmpty() ? QStringLiteral("it went away while read") : r.error;
      if (!readFailed && !ownerSaysReads())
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
      if (wasUnusable && !ownerSaysReads()) log(QStringLiteral("The settings file %1 can be read again").arg(path));
      corrupt = false;
      readError.clear();
      values = r.value.toMap();
      applyHeld();
      return;
    }
    // What was read before stands: an editor's save or a damaged copy must
    // not empty the settings this process holds. What a write then does is
    // the write's to say.
    corrupt = true;
    readError = r.error.isEmpty() ? QStringLiteral("not a dictionary") : r.error;
    if (!ownerSaysReads()) log(QStringLiteral("Cannot read the settings file %1: %2").arg(path, readError));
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
// drops a lock another process holds. The side file is only ever a regular
// file of its own: a link is not followed, and what cannot be locked is said.
class FileLock {
 public:
  enum Mode { Wait, TryExisting };
  // TryExisting: only when the lock file is there and free now, and nothing is created.
  explicit FileLock(const QString& path, Mode mode = Wait) : path_(path + QStringLiteral(".lock")) {
    const QByteArray lock = QFile::encodeName(path_);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (mode == Wait) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      fd_ = ::open(lock.constData(), O_RDWR | O_CREAT | kFlags, 0600);
      // A lock file this process may only read (a read-only file system, a
      // file of another's) still takes a lock. Where there is none to read,
      // the first failure says why.
      if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int first = errno;
        fd_ = ::open(lock.constData(), O_RDONLY | kFlags);
        if (fd_ < 0 && errno == ENOENT) errno = first;
      }
    } else {
      fd_ = ::open(lock.constData(), O_RDWR | kFlags);
    }
    if (fd_ < 0) {
      error_ = errno == ELOOP ? QStringLiteral("it is a link, which is not followed") : errorText(errno);
      return;
    }
    struct ::stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      error_ = QStringLiteral("it is not a regular file");
      return;
    }
    while (!(held_ = ::flock(fd_, mode == Wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) && errno == EINTR) {
    }
    if (!held_) error_ = errorText(errno);
  }
  ~FileLock() {
    if (fd_ >= 0) {
      if (held_) ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }
  // Why it is not held.
  QString error() const { return QStringLiteral("cannot lock %1: %2").arg(path_, error_); }

 private:
  QString path_;
  QString error_;
  int fd_ = -1;
  bool held_ = false;
};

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
  QMutexLocker lock(&store_->mutex);
  WriteOutcome outcome;
  outcome.saved = store_->write(change, &outcome);
  outcome.error = store_->lastWriteError;
  const std::function<void(const WriteOutcome&)> observer = store_->writeObserver;
  lock.unlock();
  if (observer) observer(outcome);
  return outcome.saved;
}

// Called with `mutex` held.
bool UserDefaults::Store::write(const std::function<void(QVariantMap&)>& change, WriteOutcome* outcome) {
  FileLock fileLock(path);
  if (!swept && fileLock.held()) {
    swept = true;
    plist::removeLeftoverTemporaryFiles(path);
  }
  refresh();
  QVariantMap next = values;
  change(next);
  const auto fail = [&](const QString& why) {
    lastWriteFailed = true;
    lastWriteError = why;
    return false;
  };
  // Any failure but the value's own is the file's or the system's: a store
  // that holds changes keeps this one in use until a write saves it.
  const auto failHolding = [&](const QString& why) {
    if (holdUnsaved) hold(next);
    return fail(why);
  };
  // One line for each way a write fails, however often it is tried again.
  const auto cannotWrite = [&](const QString& why) {
    if (why == loggedWriteError) return;
    loggedWriteError = why;
    log(holdUnsaved ? QStringLiteral("Cannot write the settings file %1 (%2); changes are used all the same, held, "
                                     "and saved by the next write that works")
                          .arg(path, why)
                    : QStringLiteral("Cannot write the settings file %1 (%2); it is left as it is").arg(path, why));
  };
  // What no file can hold is refused whole: held, it would fail every later write.
  QString error;
  const QByteArray xml = plist::toWritableXml(next, &error);
  if (xml.isEmpty()) {
    // Never held: said each time.
    log(QStringLiteral("Cannot write the settings file %1 (%2); it is left as it is").arg(path, error));
    return fail(error);
  }
  if (!fileLock.held()) {
    // Unlocked, another writer's change could be lost.
    cannotWrite(fileLock.error());
    return failHolding(fileLock.error());
  }
  if (readFailed) {
    // Writing now would replace every setting that could not be read.
    const QString why = QStringLiteral("the settings file cannot be read (%1)").arg(readError);
    if (why != loggedWriteError) {
      loggedWriteError = why;
      log(QStringLiteral("Not writing the settings file %1: it cannot be read").arg(path));
    }
    return failHolding(why);
  }
  if (corrupt && !keepMalformedAside) {
    const QString why = QStringLiteral("the settings file cannot be read: %1").arg(readError);
    if (why != loggedWriteError) {
      loggedWriteError = why;
      log(QStringLiteral("Not writing the settings file %1: it cannot be read, and it is left as it is").arg(path));
    }
    return failHolding(why);
  }
  // What could not be read is kept, under a name of its own, as the new
  // file takes its place.
  QString kept;
  const bool written =
      corrupt ? plist::writeXmlKeepingOld(path, xml, &kept, &error) : plist::writeXml(path, xml, &error);
  if (!written) {
    cannotWrite(error);
    return failHolding(error);
  }
  if (!kept.isEmpty()) {
    log(QStringLiteral("Kept the unreadable settings file %1 as %2; the settings held are written in its place")
            .arg(path, kept));
    lastKept = outcome->kept = kept;
    lastKeptWhy = outcome->keptWhy = readError;
  }
  if (lastWriteFailed)
    log(held.isEmpty() ? QStringLiteral("The settings file %1 can be written again").arg(path)
                       : QStringLiteral("The settings file %1 can be written again; the changes held are saved in it")
                             .arg(path));
  values = next;
  held.clear();
  signature = stat();
  corrupt = false;
  readError.clear();
  lastWriteFailed = false;
  lastWriteError.clear();
  loggedWriteError.clear();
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

void UserDefaults::setHoldsUnsavedChanges(bool hold) {
  QMutexLocker lock(&store_->mutex);
  store_->holdUnsaved = hold;
}

bool UserDefaults::hasUnsavedChanges() const {
  QMutexLocker lock(&store_->mutex);
  return !store_->held.isEmpty();
}

void UserDefaults::setWriteObserver(std::function<void(const WriteOutcome&)> observer) {
  QMutexLocker lock(&store_->mutex);
  store_->writeObserver = std::move(observer);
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
