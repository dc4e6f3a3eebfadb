// Property-list files on disk: bounded reads, atomic writes, and what killed
// writes leave behind.
#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::plist {
namespace {

// The writer's temporary files are "<file>.writing-" and twelve letters or
// digits: eight at random and four that follow from them and the file's name,
// so a name someone picked (`<file>.writing-backup`) is never taken for one.
// They are beside the file they replace, and locked (flock) while written:
// what a killed write leaves is told from a write under way by that lock.
constexpr char kTemporaryInfix[] = ".writing-";
constexpr int kTemporaryRandomLength = 8;
constexpr int kTemporaryCheckLength = 4;
constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTemporaryLetterCount = int(sizeof kTemporaryLetters) - 1;

// The four letters that follow from "<file>.writing-" and the random eight.
QByteArray temporaryCheck(const QByteArray& prefixAndRandom) {
  quint32 hash = 2166136261u;  // FNV-1a
  for (const char c : prefixAndRandom) hash = (hash ^ static_cast<quint8>(c)) * 16777619u;
  QByteArray check;
  for (int i = 0; i < kTemporaryCheckLength; ++i, hash /= kTemporaryLetterCount)
    check += kTemporaryLetters[hash % kTemporaryLetterCount];
  return check;
}

bool isTemporaryName(const QByteArray& name, const QByteArray& prefix) {
  const qsizetype checked = prefix.size() + kTemporaryRandomLength;
  if (name.size() != checked + kTemporaryCheckLength || !name.startsWith(prefix)) return false;
  return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                     [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                     }) &&
         name.mid(checked) == temporaryCheck(name.left(checked));
}

// A link is written through: the file it names is replaced, not the link.
QString writeTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) info.setFile(info.symLinkTarget());
  return info.filePath();
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file beside `target`, written whole and on disk, and held
// locked (flock) until it is renamed: a start that finds it locked leaves it
// alone. `mode` is its permissions, or none to take the process's defaults.
struct Temporary {
  int fd = -1;
  QByteArray name;
  ~Temporary() {
    if (fd >= 0) ::close(fd);
  }
  // Removes it, keeping errno for the caller's message.
  void discard() {
    const int saved = errno;
    ::unlink(name.constData());
    errno = saved;
  }
  // Its stamp, from the file itself: what a name shows later may be another's.
  void stamp(FileStamp* written) const {
    struct stat st {};
    if (!written || ::fstat(fd, &st) != 0) return;
    written->mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    written->size = st.st_size;
    written->inode = static_cast<qint64>(st.st_ino);
  }
};

// Why a write failed: the text, and errno, by which its user is told what helps.
struct Failure {
  QString* text = nullptr;
  int* code = nullptr;
};

// Fails with `what` and the system's words for errno.
bool failed(const Failure& error, const QString& what) {
  const int code = errno;
  if (error.code) *error.code = code;
  if (error.text) *error.text = QStringLiteral("%1: %2").arg(what, errorText(code));
  return false;
}

bool writeTemporary(const QByteArray& target, const QByteArray& bytes, std::optional<mode_t> mode, Temporary* t,
                    const Failure& error) {
  for (int attempt = 0; attempt < 100 && t->fd < 0; ++attempt) {
    t->name = QFile::encodeName(temporaryFileName(QFile::decodeName(target)));
    // Private until it takes the existing file's permissions.
    t->fd = ::open(t->name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode ? 0600 : 0666);
    if (t->fd < 0 && errno != EEXIST) break;
    if (t->fd < 0) continue;
    // A sweep may have taken it for a leftover before it was locked (a
    // file written by no suite's lock is swept unlocked): then another.
    // Unlocked, the next sweep could take it for a killed writer's.
    if (::flock(t->fd, LOCK_EX) != 0) {
      t->discard();
      ::close(t->fd);
      t->fd = -1;
      return failed(error, QStringLiteral("cannot lock a file beside %1").arg(QFile::decodeName(target)));
    }
    struct stat mine {};
    struct stat named {};
    if (::fstat(t->fd, &mine) == 0 && ::lstat(t->name.constData(), &named) == 0 && sameFile(mine, named)) break;
    ::close(t->fd);
    t->fd = -1;
    errno = EEXIST;
  }
  if (t->fd < 0) return failed(error, QStringLiteral("cannot create a file beside %1").arg(QFile::decodeName(target)));
  if ((!mode || ::fchmod(t->fd, *mode & 07777) == 0) && writeAll(t->fd, bytes) && ::fdatasync(t->fd) == 0) return true;
  t->discard();
  return failed(error, QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
}

// Writes `bytes` to a temporary file that then replaces `path`: a reader sees
// the old file or the new one, never a part of either. An existing file keeps
// its permissions; one that cannot be written is refused.
bool replaceFile(const QString& path, const QByteArray& bytes, const Failure& error, FileStamp* written) {
  const QByteArray target = QFile::encodeName(writeTarget(path));
  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0)
    return failed(error, QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
  Temporary temporary;
  if (!writeTemporary(target, bytes, exists ? std::optional<mode_t>(existing.st_mode) : std::nullopt, &temporary,
                      error))
    return false;
  temporary.stamp(written);
  if (::rename(temporary.name.constData(), target.constData()) != 0) {
    temporary.discard();
    return failed(error, QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
  }
  return true;
}

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

// Renames `from` to `to` unless `to` is taken (EEXIST). Where the file
// system cannot say so in the rename, the name is looked at first: callers
// hold the suite's lock, so no other writer of ours takes it meanwhile.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  if (!unsupported(errno)) return false;
  struct stat st {};
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

// Gives what `from` names the first free name of `<base>.corrupt-<seconds>`,
// `-2`, `-3`, ...: by `keep` (a rename, or a second name), which answers as
// the system does.
QByteArray keepUnderFreeName(const QByteArray& base, const std::function<bool(const QByteArray&)>& keep) {
  const QByteArray stem = base + ".corrupt-" + QByteArray::number(QDateTime::currentSecsSinceEpoch());
  for (int n = 1; n <= 1000; ++n) {
    const QByteArray name = n == 1 ? stem : stem + '-' + QByteArray::number(n);
    if (keep(name)) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// The kept names a write gives what `target` names: `<target>.corrupt-...`.
QByteArray keptPrefix(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  return target.mid(slash + 1) + ".corrupt-";
}

// The folder `target` is in.
QByteArray folderOf(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
}

// A kept name beside `target` that is a second name of `file`: the one a
// write killed before it finished gave it. Empty when there is none.
QByteArray keptNameOf(const QByteArray& target, const struct stat& file) {
  if (file.st_nlink < 2) return {};
  const QByteArray folder = folderOf(target);
  const QByteArray prefix = keptPrefix(target);
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return {};
  QByteArray found;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    struct stat st {};
    if (name.startsWith(prefix) && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(st, file)) {
      found = folder + '/' + name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Errors of a file system that gives no file a second name.
bool noSecondNames(int error) {
  return error == EPERM || error == EMLINK || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Without second names a write gives its new file the kept name first, then
// trades it with what is in place: killed between, a kept name holds the
// settings it was writing, and nothing mentions them. Found so (the file in
// place unreadable, a kept name newer than it holding a dictionary, and no
// second names here), the trade is made now: what the next start finds is
// what the write would have left. The kept name, or empty.
QByteArray finishTrade(const QByteArray& target) {
  struct stat in {};
  if (::lstat(target.constData(), &in) != 0 || !S_ISREG(in.st_mode)) return {};
  const ReadResult now = readFile(QFile::decodeName(target), false);
  if (now.status != ReadStatus::Malformed) return {};
  const QByteArray folder = folderOf(target);
  const QByteArray prefix = keptPrefix(target);
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return {};
  QByteArray found;
  struct timespec newest = in.st_mtim;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    struct stat st {};
    if (!name.startsWith(prefix) || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_mtim.tv_sec < newest.tv_sec ||
        (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec < newest.tv_nsec))
      continue;
    const ReadResult kept = readFile(QFile::decodeName(folder + '/' + name), false);
    if (kept.status != ReadStatus::Ok || kept.value.typeId() != QMetaType::QVariantMap) continue;
    found = folder + '/' + name;
    newest = st.st_mtim;
  }
  ::closedir(dir);
  if (found.isEmpty()) return {};
  // Where a file takes a second name, no write left its new file so.
  const QByteArray probe = QFile::encodeName(temporaryFileName(QFile::decodeName(target)));
  if (::linkat(AT_FDCWD, found.constData(), AT_FDCWD, probe.constData(), 0) == 0) {
    ::unlink(probe.constData());
    return {};
  }
  if (!noSecondNames(errno)) return {};
  if (::renameat2(AT_FDCWD, found.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) return {};
  log(QStringLiteral("A write that did not finish left the settings it was writing under %1: they are put in place "
                     "of %2, which is kept as %1")
          .arg(QFile::decodeName(found), QFile::decodeName(target)));
  return found;
}

}  // namespace

ReadResult readFile(const QString& path, bool logRefusal) {
  ReadResult r;
  RegularFile file(path);
  if (file.status() == RegularFile::Status::Missing) return r;
  if (!file.isOpen()) {
    r.status = file.status() == RegularFile::Status::NotRegular ? ReadStatus::Malformed : ReadStatus::Unreadable;
    r.error = file.error();
    return r;
  }
  const int fd = file.descriptor();
  const auto fail = [&](ReadStatus status, const QString& why) {
    r.status = status;
    r.error = why;
    return r;
  };
  const struct stat& st = file.info();
  if (st.st_size > kMaxFileBytes)
    return fail(ReadStatus::Malformed, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
  // Read up to one byte past the cap: a file that grew meanwhile is refused too.
  QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadStatus::Unreadable, errorText(errno));
    done += n;
    if (done == bytes.size() && done <= kMaxFileBytes) bytes.resize(std::min<qsizetype>(done * 2, kMaxFileBytes + 1));
  }
  if (done > kMaxFileBytes) {
    r.status = ReadStatus::Malformed;
    r.error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    return r;
  }
  bytes.truncate(done);
  r.value = parse(bytes, &r.error, logRefusal);
  r.status = r.value.isValid() ? ReadStatus::Ok : ReadStatus::Malformed;
  return r;
}

bool writeFile(const QString& path, const QVariant& value, QString* error) {
  const QByteArray xml = toWritableXml(value, error);
  if (xml.isEmpty()) return false;
  // Once a process, what killed writes of this file left: a writer's own
  // file is locked, or is taken again when swept before it was.
  static QMutex sweptMutex;
  static QSet<QString> swept;
  {
    QMutexLocker lock(&sweptMutex);
    if (!swept.contains(path)) {
      swept.insert(path);
      removeLeftoverTemporaryFiles(path);
    }
  }
  return writeXml(path, xml, error);
}

bool writeXml(const QString& path, const QByteArray& xml, QString* error, FileStamp* written, int* errorCode) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return replaceFile(path, xml, {error, errorCode}, written);
}

bool writeXmlKeepingOld(const QString& path, const QByteArray& xml, QString* kept, QString* errorText,
                        FileStamp* written, int* errorCode) {
  const Failure error{errorText, errorCode};
  kept->clear();
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return replaceFile(path, xml, error, written);
  // A regular file is written through the links that lead to it; anything
  // else is replaced where it is named.
  const bool regular = ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
  const QByteArray target = regular ? QFile::encodeName(writeTarget(path)) : name;
  const QString where = QFile::decodeName(target);
  const auto cannotKeep = [&] { return failed(error, QStringLiteral("cannot keep %1 under another name").arg(where)); };
  Temporary temporary;
  if (!writeTemporary(target, xml, regular ? std::optional<mode_t>(st.st_mode) : std::nullopt, &temporary, error))
    return false;
  temporary.stamp(written);
  const QByteArray& fresh = temporary.name;
  // What is in place gets its kept name first, as a second name (a write
  // killed after that gave it one already): from then on it has a name that
  // no sweep removes, whatever step a kill ends this at.
  struct stat old {};
  if (::lstat(target.constData(), &old) != 0) {
    temporary.discard();
    return failed(error, QStringLiteral("cannot write %1").arg(where));
  }
  QByteArray keptName = keptNameOf(target, old);
  const bool linkedNow = keptName.isEmpty();
  if (linkedNow)
    keptName = keepUnderFreeName(target, [&](const QByteArray& to) {
      return ::linkat(AT_FDCWD, target.constData(), AT_FDCWD, to.constData(), 0) == 0;
    });
  struct stat keptFile {};
  if (keptName.isEmpty() || ::lstat(keptName.constData(), &keptFile) != 0) {
    if (!noSecondNames(errno)) {
      temporary.discard();
      return cannotKeep();
    }
    // No second names here: the new file takes the kept name, then trades
    // it with what is in place, so each name holds a whole file throughout.
    keptName = keepUnderFreeName(target, [&](const QByteArray& to) { return renameNoReplace(fresh, to); });
    if (keptName.isEmpty()) {
      temporary.discard();
      return cannotKeep();
    }
    temporary.name = keptName;
    if (::renameat2(AT_FDCWD, keptName.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
      const bool neither = unsupported(errno);
      temporary.discard();
      if (neither) {
        if (error.code) *error.code = ENOTSUP;
        if (error.text)
          *error.text = QStringLiteral("cannot keep %1 under another name: its file system can neither give a file a "
                                       "second name nor trade two names")
                            .arg(where);
        return false;
      }
      return cannotKeep();
    }
    *kept = QFile::decodeName(keptName);
    return true;
  }
  // A write that fails takes back only the name it gave, and only while
  // what it names is still in place.
  const auto undo = [&] {
    const int saved = errno;
    struct stat now {};
    if (linkedNow && ::lstat(target.constData(), &now) == 0 && sameFile(now, keptFile)) ::unlink(keptName.constData());
    temporary.discard();
    errno = saved;
  };
  if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
    // The temporary name holds what was in place: the kept file again, or
    // a file saved by hand since it was given its name, kept too.
    struct stat was {};
    if (::lstat(fresh.constData(), &was) == 0 && !sameFile(was, keptFile)) {
      // Left under the temporary name, the next sweep would remove it. Where
      // it cannot be renamed, a second name keeps it (and the sweep, finding
      // the temporary name a second name of a kept file, says so).
      QByteArray saved = keepUnderFreeName(target, [&](const QByteArray& to) { return renameNoReplace(fresh, to); });
      if (saved.isEmpty()) {
        saved = keepUnderFreeName(target, [&](const QByteArray& to) {
          return ::linkat(AT_FDCWD, fresh.constData(), AT_FDCWD, to.constData(), 0) == 0;
        });
        if (!saved.isEmpty()) ::unlink(fresh.constData());
      }
      if (saved.isEmpty()) {
        // Neither: the save goes back in place and the write fails, its
        // change held. Only where that fails too is it left, and said.
        const int why = errno;
        if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
          errno = why;
          undo();
          return failed(error, QStringLiteral("cannot keep a file saved over %1 meanwhile").arg(where));
        }
        errno = why;
        log(QStringLiteral("%1 was saved while it was being kept aside, and can be given no name of its own: it is "
                           "left as %2; copy it elsewhere before Tally Vane starts again")
                .arg(where, QFile::decodeName(fresh)));
        temporary.name.clear();
        return failed(error, QStringLiteral("cannot keep a file saved over %1 meanwhile").arg(where));
      }
      log(QStringLiteral("%1 was saved while it was being kept aside: kept as %2; what was there before is kept "
                         "as %3")
              .arg(where, QFile::decodeName(saved), QFile::decodeName(keptName)));
      keptName = saved;
    } else {
      ::unlink(fresh.constData());
    }
  } else if (!unsupported(errno) || ::rename(fresh.constData(), target.constData()) != 0) {
    // Where two names cannot be traded, the new file is renamed in: what
    // it replaces keeps its kept name.
    undo();
    return failed(error, QStringLiteral("cannot write %1").arg(where));
  }
  *kept = QFile::decodeName(keptName);
  return true;
}

QString temporaryFileName(const QString& path) {
  QByteArray name = QFile::encodeName(QFileInfo(path).fileName()) + kTemporaryInfix;
  for (int i = 0; i < kTemporaryRandomLength; ++i)
    name += kTemporaryLetters[QRandomGenerator::global()->bounded(kTemporaryLetterCount)];
  name += temporaryCheck(name);
  return QFileInfo(path).dir().filePath(QFile::decodeName(name));
}

int removeLeftoverTemporaryFiles(const QString& path, QStringList* kept) {
  const QFileInfo target(writeTarget(path));
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  const QByteArray prefix = QFile::encodeName(target.fileName()) + kTemporaryInfix;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!isTemporaryName(name, prefix)) continue;
    // Non-blocking and not through a link: only a regular file of this user
    // is looked at further.
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat now {};
    // A writer holds its temporary file locked until it renames it: one that
    // can be locked is a killed writer's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++removed;
      log(QStringLiteral("Removed %1, left by a write that did not finish")
              .arg(QFile::decodeName(folder + '/' + name)));
      // A write killed as it kept a file aside: it is kept, and now said.
      const QByteArray keptName = keptNameOf(QFile::encodeName(target.absoluteFilePath()), st);
      if (!keptName.isEmpty()) {
        log(QStringLiteral("A write that did not finish kept %1 as %2").arg(target.absoluteFilePath(),
                                                                             QFile::decodeName(keptName)));
        if (kept) *kept << QFile::decodeName(keptName);
      }
    }
    ::close(fd);
  }
  ::closedir(dir);
  // Only where kept files are said: a file that keeps none is never traded.
  if (kept) {
    const QByteArray finished = finishTrade(QFile::encodeName(target.absoluteFilePath()));
    if (!finished.isEmpty()) *kept << QFile::decodeName(finished);
  }
  return removed;
}

}  // namespace tv::plist
