#include "platform/core/UserDefaults.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RegularFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
  int lastWriteErrorCode = 0;  // errno of the failure, 0 where the system gave none
  // The failure last logged: a write that fails the same way again (a
  // change held, tried again) adds no line until a write has worked.
  QString loggedWriteError;
  bool holdUnsaved = false;
  // A change in use that no write has saved yet, held per setting: a key, or
  // a key of a dictionary (a module's settings are one dictionary under its
  // id, and a change of one of them must not carry the others). `value` is
  // invalid for a setting removed; `base` is what the file held there when
  // the change was held, so a newer save of that setting by another process
  // wins over it. A change held while the file was never read has none: the
  // first read of a readable file drops it.
  struct Held {
    QStringList path;
    QVariant value;
    bool baseKnown = false;
    QVariant base;
  };
  QList<Held> held;
  // What the file held at the last read or write of it, and whether there
  // was one.
  QVariantMap onDisk;
  bool diskKnown = false;
  int lockPatienceMs = kDefaultLockPatienceMs;
  // Who held the lock past the patience at the last write ("pid 1234,
  // flock", or empty where the system does not say); set while that write's
  // failure stands.
  bool lastWriteLockBusy = false;
  QString lastWriteLockHolder;
  std::function<void(const WriteOutcome&)> writeObserver;
  // Whether this process removed the temporary files killed writes left,
  // and whether a read tried to.
  bool swept = false;
  bool sweepTried = false;
  // A group's suite, shared by processes: a kept file one of them finds is
  // noted for the application, which tells its user.
  bool shared = false;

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
  void removeLeftovers();
  bool write(const std::function<void(QVariantMap&)>& change, bool mayHold, WriteOutcome* outcome);

  // The file as read (`file`) is what is in use, with the changes held on
  // top; a setting saved by another process since its change was held keeps
  // that save, and the change held yields.
  void readValues(const QVariantMap& file);
  // Holds what `next` changes of the values in use, per setting.
  void hold(const QVariantMap& next);
  void holdSetting(const QStringList& path, const QVariantMap& next);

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
      readValues({});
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
      readValues(r.value.toMap());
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

// Who holds a lock on the file open as `fd`, as /proc/locks tells it
// ("pid 1234, flock"); empty where it does not (no /proc, a holder in
// another PID namespace, a file system that names its files otherwise).
QString lockHolderOf(int fd) {
  struct ::stat st {};
  if (::fstat(fd, &st) != 0) return {};
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return {};
  // The kernel names the file "MAJOR:MINOR:INODE", the first two in hex.
  const QByteArray file = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(quint64(st.st_ino));
  const QByteArray own = QByteArray::number(::getpid());
  // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF"; a waiter's line has
  // "->" after the number.
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6 || fields[1] == "->" || fields[5] != file || fields[4] == own) continue;
    bool ok = false;
    const qint64 pid = fields[4].toLongLong(&ok);
    if (!ok || pid <= 0) continue;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
    return name.isEmpty() ? QStringLiteral("pid %1").arg(pid) : QStringLiteral("pid %1, %2").arg(pid).arg(forLog(name));
  }
  return {};
}

// An advisory lock on a side file, so the atomic rename of the suite itself never
// drops a lock another process holds. The side file is only ever a regular
// file of its own: a link is not followed, and what cannot be locked is said.
// Another process's lock is waited for `patienceMs` at most: a holder that
// never lets go (a stopped editor, a script) holds no writer for good.
class FileLock {
 public:
  enum Mode { Wait, TryExisting };
  // TryExisting: only when the lock file is there and free now, and nothing is created.
  explicit FileLock(const QString& path, Mode mode = Wait, int patienceMs = 0)
      : path_(path + QStringLiteral(".lock")) {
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
      code_ = errno;
      error_ = errno == ELOOP ? QStringLiteral("it is a link, which is not followed") : errorText(errno);
      return;
    }
    struct ::stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      error_ = QStringLiteral("it is not a regular file");
      return;
    }
    // Tried again and again, each pause longer up to a few milliseconds:
    // a writer holds the lock for a read and a write of a small file.
    const QDeadlineTimer deadline(mode == Wait ? std::max(patienceMs, 0) : 0);
    int pauseUs = 500;
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) break;
      const qint64 leftUs = deadline.remainingTimeNSecs() / 1000;
      if (leftUs <= 0) {
        busy_ = true;
        if (mode == TryExisting) {
          error_ = QStringLiteral("another process holds it");
          return;
        }
        holder_ = lockHolderOf(fd_);
        error_ = QStringLiteral("another process%1 holds it, still after %2 s")
                     .arg(holder_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder_),
                          QString::number(patienceMs / 1000.0, 'g', 3));
        return;
      }
      ::usleep(useconds_t(std::min<qint64>(pauseUs, leftUs)));
      pauseUs = std::min(pauseUs * 2, 16'000);
    }
    code_ = errno;
    error_ = errorText(errno);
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
  // Another process held it past the patience, and which where the system says.
  bool busy() const { return busy_; }
  QString holder() const { return holder_; }
  // errno of why it is not held, 0 where the system gave none.
  int code() const { return code_; }
  // Why it is not held.
  QString error() const { return QStringLiteral("cannot lock %1: %2").arg(path_, error_); }

 private:
  QString path_;
  QString error_;
  QString holder_;
  int fd_ = -1;
  int code_ = 0;
  bool held_ = false;
  bool busy_ = false;
};

// The value at a setting's path, invalid where there is none; `blocked`
// where a value that is no dictionary stands in the way.
QVariant valueAt(const QVariantMap& map, const QStringList& path, bool* blocked = nullptr) {
  if (blocked) *blocked = false;
  const auto top = map.constFind(path.first());
  if (top == map.cend()) return {};
  if (path.size() == 1) return *top;
  if (top->typeId() != QMetaType::QVariantMap) {
    if (blocked) *blocked = true;
    return {};
  }
  return top->toMap().value(path[1]);
}

// Puts `value` at `path` (removes it when invalid); nothing may block it.
void putAt(QVariantMap& map, const QStringList& path, const QVariant& value) {
  if (path.size() == 1) {
    if (value.isValid())
      map.insert(path.first(), value);
    else
      map.remove(path.first());
    return;
  }
  QVariantMap inner = map.value(path.first()).toMap();
  if (value.isValid())
    inner.insert(path[1], value);
  else
    inner.remove(path[1]);
  map.insert(path.first(), inner);
}

// Equal, and there or not alike.
bool same(const QVariant& a, const QVariant& b) { return a.isValid() == b.isValid() && (!a.isValid() || plist::equal(a, b)); }

bool isDictionary(const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; }

// A setting as the log names it.
QString settingName(const QStringList& path) {
  return path.size() == 1 ? forLog(path.first()) : QStringLiteral("%1 of %2").arg(forLog(path[1]), forLog(path.first()));
}

}  // namespace

void UserDefaults::Store::readValues(const QVariantMap& file) {
  onDisk = file;
  diskKnown = true;
  values = file;
  QStringList yielded, unread;
  for (auto it = held.begin(); it != held.end();) {
    if (!it->baseKnown) {
      // Held while the file could not be read: nothing tells a mend by hand
      // from the settings this process never saw, and defaults held then
      // must not replace the user's. What the file holds stands.
      unread << settingName(it->path);
      it = held.erase(it);
      continue;
    }
    bool blocked = false;
    const QVariant now = valueAt(file, it->path, &blocked);
    if (blocked || !same(now, it->base)) {
      yielded << settingName(it->path);
      it = held.erase(it);
      continue;
    }
    putAt(values, it->path, it->value);
    ++it;
  }
  if (!unread.isEmpty())
    log(QStringLiteral("The settings file %1 can be read now: it stands as it is, and the changes held while it could "
                       "not be read (%2) are dropped")
            .arg(path, unread.join(QLatin1String(", "))));
  if (!yielded.isEmpty())
    log(QStringLiteral("Another process saved %1 in the settings file %2 after this one held a change of it: the "
                       "newer save stands, and the change held is dropped")
            .arg(yielded.join(QLatin1String(", ")), path));
}

void UserDefaults::Store::hold(const QVariantMap& next) {
  QStringList keys = values.keys() + next.keys();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    const QVariant was = values.value(key), now = next.value(key);
    if (same(was, now)) continue;
    // A dictionary's settings are held one by one; a dictionary made,
    // emptied or replaced by another kind of value is held whole.
    if (isDictionary(now) && !now.toMap().isEmpty() && (!was.isValid() || isDictionary(was))) {
      const QVariantMap before = was.toMap(), after = now.toMap();
      QStringList inner = before.keys() + after.keys();
      inner.removeDuplicates();
      for (const QString& name : inner)
        if (!same(before.value(name), after.value(name))) holdSetting({key, name}, next);
    } else {
      holdSetting({key}, next);
    }
  }
  values = next;
}

void UserDefaults::Store::holdSetting(const QStringList& path, const QVariantMap& next) {
  const auto startsWith = [](const QStringList& longer, const QStringList& prefix) {
    return longer.size() > prefix.size() && longer.mid(0, prefix.size()) == prefix;
  };
  auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.path == path || startsWith(path, h.path); });
  if (it == held.end()) {
    // What was held of its keys is in it now.
    held.removeIf([&](const Held& h) { return startsWith(h.path, path); });
    Held h;
    h.path = path;
    h.baseKnown = diskKnown;
    if (diskKnown) h.base = valueAt(onDisk, path);
    held.append(h);
    it = held.end() - 1;
  }
  // A setting held whole (a dictionary made while held) takes the change of
  // one of its keys; the first base stands.
  it->value = valueAt(next, it->path);
  if (it->baseKnown && same(it->value, it->base)) held.erase(it);
}

// Once a process: a write killed between its temporary file and the rename
// left that file beside the suite. Removed under the suite's lock, so no write
// of this suite is under way; a reader takes the lock only when it is free.
void UserDefaults::Store::sweepLeftovers() {
  sweepTried = true;
  FileLock lock(path, FileLock::TryExisting);
  if (!lock.held()) return;
  removeLeftovers();
}

// Called with `mutex` held and the suite's lock taken. A write killed as it
// kept the file aside left it under its kept name: said as a write keeps one.
void UserDefaults::Store::removeLeftovers() {
  swept = true;
  QStringList kept;
  plist::removeLeftoverTemporaryFiles(path, &kept, shared);
  if (kept.isEmpty()) return;
  lastKept = kept.last();
  lastKeptWhy = keptByAnEndedWrite();
}

QString UserDefaults::keptByAnEndedWrite() {
  return QStringLiteral("It was kept aside by a write that was ended before it could say so.");
}

UserDefaults UserDefaults::standard() { return UserDefaults(standardFilePath()); }

UserDefaults UserDefaults::suite(const QString& groupId) {
  UserDefaults suite(suiteFilePath(groupId));
  QMutexLocker lock(&suite.store_->mutex);
  suite.store_->shared = true;
  return suite;
}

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

bool UserDefaults::boolValue(const QVariant& value) {
  switch (plist::kindOf(value)) {
    case plist::Kind::Bool:
      return value.toBool();
    case plist::Kind::Number:
      return value.toDouble() != 0.0;
    case plist::Kind::String: {
      const QString s = value.toString().trimmed();
      qsizetype i = 0;
      if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
      while (i < s.size() && s[i] == QLatin1Char('0')) ++i;
      if (i >= s.size()) return false;
      const QChar c = s[i];
      return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
             (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    default:
      return false;
  }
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
  return update(change, IfNotSaved::AsTheStoreDoes);
}

bool UserDefaults::update(const std::function<void(QVariantMap&)>& change, IfNotSaved ifNotSaved) {
  QMutexLocker lock(&store_->mutex);
  WriteOutcome outcome;
  outcome.saved = store_->write(change, ifNotSaved == IfNotSaved::AsTheStoreDoes, &outcome);
  outcome.error = store_->lastWriteError;
  outcome.errorCode = store_->lastWriteErrorCode;
  outcome.lockBusy = store_->lastWriteLockBusy;
  const std::function<void(const WriteOutcome&)> observer = store_->writeObserver;
  lock.unlock();
  if (observer) observer(outcome);
  return outcome.saved;
}

// Called with `mutex` held.
bool UserDefaults::Store::write(const std::function<void(QVariantMap&)>& change, bool mayHold, WriteOutcome* outcome) {
  FileLock fileLock(path, FileLock::Wait, lockPatienceMs);
  lastWriteLockBusy = false;
  lastWriteLockHolder.clear();
  if (!swept && fileLock.held()) {
    removeLeftovers();
  }
  refresh();
  QVariantMap next = values;
  change(next);
  const auto fail = [&](const QString& why, int code = 0) {
    lastWriteFailed = true;
    lastWriteError = why;
    lastWriteErrorCode = code;
    return false;
  };
  // Any failure but the value's own is the file's or the system's: a store
  // that holds changes keeps this one in use until a write saves it.
  const bool holds = holdUnsaved && mayHold;
  const auto failHolding = [&](const QString& why, int code = 0) {
    if (holds) hold(next);
    return fail(why, code);
  };
  // One line for each way a write fails, however often it is tried again.
  const auto logOnce = [&](const QString& why, const QString& line) {
    if (why == loggedWriteError) return;
    // A write that changes nothing when it fails is not the held changes
    // tried again: what was said of those stands.
    if (mayHold) loggedWriteError = why;
    log(line);
  };
  // A lock held elsewhere is one failure, whoever holds it at each try (the
  // system may not tell the holder every time).
  const auto cannotWrite = [&](const QString& why, const QString& same = {}) {
    logOnce(same.isEmpty() ? why : same,
            holds ? QStringLiteral("Cannot write the settings file %1 (%2); changes are used all the same, held, "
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
    lastWriteLockBusy = fileLock.busy();
    lastWriteLockHolder = fileLock.holder();
    cannotWrite(fileLock.error(), fileLock.busy() ? QStringLiteral("lock busy") : QString());
    return failHolding(fileLock.error(), fileLock.code());
  }
  if (readFailed) {
    // Writing now would replace every setting that could not be read.
    const QString why = QStringLiteral("the settings file cannot be read (%1)").arg(readError);
    logOnce(why, QStringLiteral("Not writing the settings file %1: it cannot be read").arg(path));
    return failHolding(why);
  }
  if (corrupt && !keepMalformedAside) {
    const QString why = QStringLiteral("the settings file cannot be read: %1").arg(readError);
    logOnce(why, QStringLiteral("Not writing the settings file %1: it cannot be read, and it is left as it is").arg(path));
    return failHolding(why);
  }
  // What could not be read is kept, under a name of its own, as the new
  // file takes its place.
  QString kept;
  plist::FileStamp stamp;
  int code = 0;
  const bool written = corrupt ? plist::writeXmlKeepingOld(path, xml, &kept, &error, &stamp, &code)
                               : plist::writeXml(path, xml, &error, &stamp, &code);
  if (!written) {
    cannotWrite(error);
    return failHolding(error, code);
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
  values = onDisk = next;
  diskKnown = true;
  held.clear();
  // What this write made, from the file itself: a file saved over it since
  // is another, and is read.
  signature = {true, stamp.mtimeNs, stamp.size, stamp.inode};
  corrupt = false;
  readError.clear();
  lastWriteFailed = false;
  lastWriteError.clear();
  lastWriteErrorCode = 0;
  loggedWriteError.clear();
  return true;
}

QString UserDefaults::lastWriteError() const {
  QMutexLocker lock(&store_->mutex);
  return store_->lastWriteError;
}

int UserDefaults::lastWriteErrorCode() const {
  QMutexLocker lock(&store_->mutex);
  return store_->lastWriteErrorCode;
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

bool UserDefaults::UnsavedChange::operator==(const UnsavedChange& other) const {
  return setting == other.setting && same(value, other.value);
}

QList<UserDefaults::UnsavedChange> UserDefaults::unsavedChanges() const {
  QMutexLocker lock(&store_->mutex);
  QList<UnsavedChange> changes;
  for (const Store::Held& h : store_->held) changes.append({h.path, h.value});
  return changes;
}

void UserDefaults::setLockPatience(int ms) {
  QMutexLocker lock(&store_->mutex);
  store_->lockPatienceMs = std::max(ms, 0);
}

int UserDefaults::lockPatience() const {
  QMutexLocker lock(&store_->mutex);
  return store_->lockPatienceMs;
}

bool UserDefaults::lastWriteFoundLockBusy(QString* holder) const {
  QMutexLocker lock(&store_->mutex);
  if (holder) *holder = store_->lastWriteLockHolder;
  return store_->lastWriteLockBusy;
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

QStringList UserDefaults::keptFilesUnsaid(const std::function<bool(const QString& kept)>& passOver,
                                          const std::function<bool()>& stop) const {
  return plist::unsaidKeptFiles(store_->path, passOver, stop);
}

void UserDefaults::keptFileSaid(const QString& kept) { plist::keptFileSaid(store_->path, kept); }

void UserDefaults::noteKeptFile(const QString& kept) { plist::noteKeptFile(store_->path, kept); }

bool UserDefaults::synchronize() {
  QMutexLocker lock(&store_->mutex);
  store_->refresh();
  return !store_->lastWriteFailed && !store_->corrupt && !store_->readFailed;
}

}  // namespace tv
