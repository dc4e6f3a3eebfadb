// Property-list files on disk: bounded reads, atomic writes, and what killed
// writes leave behind.
#include "platform/core/PropertyList.h"

#include "platform/core/FolderEntries.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <QCryptographicHash>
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
#include <utility>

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
// A write that gives its new file a kept name before it trades it in leaves a
// record of that step first, named so too: "<file>.trading-" and twelve.
constexpr char kTradeInfix[] = ".trading-";
// A kept file found by a sweep, that no process has said to its user yet:
// "<file>.unsaid-" and the kept name's own ending ("corrupt-<seconds>").
constexpr char kUnsaidInfix[] = ".unsaid-";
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

// A name beside `target` for `infix`: "<file><infix>", eight letters at
// random and the four that follow from them.
QByteArray uniqueName(const QByteArray& target, const char* infix) {
  const qsizetype slash = target.lastIndexOf('/');
  QByteArray name = target.mid(slash + 1) + infix;
  for (int i = 0; i < kTemporaryRandomLength; ++i)
    name += kTemporaryLetters[QRandomGenerator::global()->bounded(kTemporaryLetterCount)];
  name += temporaryCheck(name);
  return target.left(slash + 1) + name;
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

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The same file, as large and last written at the same moment: what a user's
// call can set back (a file removed and made anew may get the inode again,
// `touch -d` the time), but what a trade of names leaves as it is.
bool unchangedBut(const struct stat& a, const struct stat& b) {
  return sameFile(a, b) && a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim);
}

// That, and changed at the same moment: no call sets a change time back,
// and every change of the file, its names' too, moves it.
bool sameIdentity(const struct stat& a, const struct stat& b) {
  return unchangedBut(a, b) && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// Removes `name`, keeping errno for the caller's message.
void removeKeepingErrno(const QByteArray& name) {
  const int saved = errno;
  ::unlink(name.constData());
  errno = saved;
}

// A temporary file beside `target`, written whole and on disk, and held
// locked (flock) until it is renamed: a start that finds it locked leaves it
// alone. `mode` is its permissions, or none to take the process's defaults.
struct Temporary {
  int fd = -1;
  QByteArray name;
  ~Temporary() {
    if (fd >= 0) ::close(fd);
  }
  void discard() { removeKeepingErrno(name); }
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
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {};
  QByteArray found;
  forEachName(dirFd, ".", [&](QByteArrayView name) {
    struct stat st {};
    if (name.startsWith(prefix) && ::fstatat(dirFd, name.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, file)) {
      found = folder + '/' + name.toByteArray();
      return false;
    }
    return true;
  });
  ::close(dirFd);
  return found;
}

// Errors of a file system that gives no file a second name.
bool noSecondNames(int error) {
  return error == EPERM || error == EMLINK || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// How a bounded read of a file ended.
enum class ReadEnd { Whole, TooLarge, Failed };

// What `fd` holds, `size` bytes as fstat said, into `bytes`: at most `limit`,
// one byte past it read so a file that grew meanwhile is refused too. errno
// says why it failed.
ReadEnd readAll(int fd, qint64 size, qint64 limit, QByteArray* bytes) {
  if (size > limit) return ReadEnd::TooLarge;
  bytes->resize(static_cast<qsizetype>(size) + 1);
  qsizetype done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, static_cast<size_t>(bytes->size() - done));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadEnd::Failed;
    done += n;
    if (done == bytes->size() && done <= limit) bytes->resize(std::min<qsizetype>(done * 2, limit + 1));
  }
  if (done > limit) return ReadEnd::TooLarge;
  bytes->truncate(done);
  return ReadEnd::Whole;
}

// Whether `path` is a regular file that holds bytes of this digest (and,
// `ownOnly`, is this user's). Not through a link.
bool holds(const QByteArray& path, const QByteArray& digest, bool ownOnly) {
  RegularFile file(QFile::decodeName(path), O_NOFOLLOW);
  if (!file.isOpen() || (ownOnly && file.info().st_uid != ::geteuid())) return false;
  QByteArray bytes;
  return readAll(file.descriptor(), file.info().st_size, kMaxFileBytes, &bytes) == ReadEnd::Whole &&
         QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) == digest;
}

// The folder `target` is in, open for the calls that take one; -1 when it
// cannot be.
int openFolder(const QByteArray& target) {
  return ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Puts the names of the folder `target` is in on disk; false with the
// reason in `why` (errno) when it cannot.
bool syncFolder(const QByteArray& target, int* why) {
  const int folder = openFolder(target);
  const bool done = folder >= 0 && ::fsync(folder) == 0;
  *why = errno;
  if (folder >= 0) ::close(folder);
  return done;
}

// What identifies the file in place when a record is written: its device,
// inode, size, modification and change times, as lstat gives them. A file
// saved over it since (a rename, as editors do), changed in place, or
// removed and made anew on its inode with its times set back is another.
QVariantMap identityOf(const struct stat& st) {
  return {{QStringLiteral("device"), quint64(st.st_dev)},
          {QStringLiteral("inode"), quint64(st.st_ino)},
          {QStringLiteral("size"), qint64(st.st_size)},
          {QStringLiteral("modified"), nanoseconds(st.st_mtim)},
          {QStringLiteral("changed"), nanoseconds(st.st_ctim)}};
}

// The record a write leaves before its new file (`bytes`) takes the kept
// name `kept` (a full name) beside `target`: which kept name, what the new
// file holds (its digest), so a sweep tells its file from any other, and
// which file it is to replace (`inPlace`), so a sweep trades no other.
// Written whole and on disk before it returns: its name, or empty (errno).
QByteArray writeTradeRecord(const QByteArray& target, const QByteArray& kept, const QByteArray& bytes,
                            const struct stat& inPlace) {
  const QByteArray xml =
      toXml(QVariantMap{{QStringLiteral("kept"), QFile::decodeName(kept.mid(kept.lastIndexOf('/') + 1))},
                        {QStringLiteral("sha256"), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)},
                        {QStringLiteral("replaces"), identityOf(inPlace)}});
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray record = uniqueName(target, kTradeInfix);
    const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {};
    bool done = writeAll(fd, xml) && ::fdatasync(fd) == 0;
    int why = errno;
    ::close(fd);
    // Its name too is on disk before the step it records.
    if (done) done = syncFolder(target, &why);
    if (done) return record;
    ::unlink(record.constData());
    errno = why;
    return {};
  }
  errno = EEXIST;
  return {};
}

// Holds `name` locked (flock) until the process ends, so no sweep takes it
// for what a killed writer left: its descriptor is never closed. False when
// it cannot be.
bool holdLockedUntilExit(const QByteArray& name) {
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  ::close(fd);
  return false;
}

// A note's name beside the suite `file` (a name, not a path) is
// "<file>.unsaid-corrupt-<ending>", and it holds the kept file's name,
// "<file>.corrupt-<ending>": the ending, or empty for a name of another form.
QByteArray noteEnding(const QByteArray& file, const QByteArray& noteName) {
  const QByteArray prefix = file + kUnsaidInfix + "corrupt-";
  if (!noteName.startsWith(prefix) || noteName.size() == prefix.size()) return {};
  return noteName.mid(prefix.size());
}

// The name of the note of the kept file `keptName` (a name) beside the
// suite `file`, or empty where that is no kept name.
QByteArray noteNameOf(const QByteArray& file, const QByteArray& keptName) {
  const QByteArray prefix = file + ".corrupt-";
  if (!keptName.startsWith(prefix) || keptName.size() == prefix.size() || keptName.contains('/')) return {};
  return file + kUnsaidInfix + keptName.mid(file.size() + 1);
}

// Whether `noteName` in the folder open as `folder` is a note of this
// user's that holds exactly `keptName`: anything else named so is the
// user's, never read as a note.
bool isNote(int folder, const QByteArray& noteName, const QByteArray& keptName) {
  RegularFile note(folder, noteName, O_NOFOLLOW);
  QByteArray bytes;
  return note.isOpen() && note.info().st_uid == ::geteuid() && note.info().st_size == keptName.size() &&
         readAll(note.descriptor(), note.info().st_size, keptName.size(), &bytes) == ReadEnd::Whole &&
         bytes == keptName;
}

// Leaves the note that `kept` (a full name beside `target`) is unsaid, for
// the application, which tells its user. It holds the kept file's name, to
// be told from a file someone named so, and takes its name whole (written
// under a temporary name first): a note ended as it was written is no note,
// and the sweep that wrote it, whose record or second name still shows the
// kept file, leaves it again. One that is there already stays.
void leaveNoteOf(const QByteArray& target, const QByteArray& kept) {
  const QByteArray file = target.mid(target.lastIndexOf('/') + 1);
  const QByteArray keptName = kept.mid(kept.lastIndexOf('/') + 1);
  const QByteArray noteName = noteNameOf(file, keptName);
  if (noteName.isEmpty()) return;
  // A note names only a regular file: of anything else (a FIFO kept by its
  // name) no window says it, and the note would never go.
  struct stat st {};
  if (::lstat(kept.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const QByteArray note = folderOf(target) + '/' + noteName;
  const auto cannot = [&](const QString& why) {
    log(QStringLiteral("Cannot leave a note that %1 is kept, for Tally Vane to say: %2")
            .arg(QFile::decodeName(kept), why));
  };
  Temporary temporary;
  QString error;
  if (!writeTemporary(target, keptName, 0600, &temporary, {&error, nullptr})) return cannot(error);
  if (!renameNoReplace(temporary.name, note)) {
    const int why = errno;
    temporary.discard();
    if (why != EEXIST) return cannot(errorText(why));
    // A note of it already, or a file of the user's by that name.
    const int folder = openFolder(target);
    const bool noted = folder >= 0 && isNote(folder, noteName, keptName);
    if (folder >= 0) ::close(folder);
    if (!noted) cannot(QStringLiteral("a file of that name is there, %1").arg(QFile::decodeName(note)));
    return;
  }
  int why = 0;
  if (!syncFolder(target, &why)) cannot(errorText(why));
}

// A file named like a record that is no record of this user's writes (a
// link, another user's): left as it is, and said once a process.
void leaveAsItIs(const QByteArray& record, const QString& why) {
  static QMutex mutex;
  static QSet<QByteArray> said;
  QMutexLocker lock(&mutex);
  if (said.contains(record)) return;
  said.insert(record);
  log(QStringLiteral("%1 is named like the record of a write that did not finish, but %2: it is left as it is")
          .arg(QFile::decodeName(record), why));
}

// Whether `st` is the file a record's "replaces" names, as it was then.
bool isRecordedFile(const QVariantMap& recorded, const struct stat& st) {
  return !recorded.isEmpty() && equal(identityOf(st), recorded);
}

// The same of a file a trade took out of place since, which moved its
// change time: by the rest.
bool isRecordedFileTradedOut(QVariantMap recorded, const struct stat& st) {
  QVariantMap identity = identityOf(st);
  identity.remove(QStringLiteral("changed"));
  recorded.remove(QStringLiteral("changed"));
  return !recorded.isEmpty() && equal(identity, recorded);
}

// What `fd` holds (`st` as fstat gave it), written anew under a free kept
// name beside `target`: the name, or empty (errno) where it cannot be.
QByteArray keepCopy(const QByteArray& target, int fd, const struct stat& st) {
  QByteArray bytes;
  if (::lseek(fd, 0, SEEK_SET) != 0) return {};
  const ReadEnd end = readAll(fd, st.st_size, qint64(1) << 30, &bytes);
  if (end != ReadEnd::Whole) {
    if (end == ReadEnd::TooLarge) errno = EFBIG;
    return {};
  }
  Temporary copy;
  if (!writeTemporary(target, bytes, st.st_mode, &copy, {})) return {};
  const QByteArray name = keepUnderFreeName(target, [&](const QByteArray& to) { return renameNoReplace(copy.name, to); });
  if (name.isEmpty()) copy.discard();
  return name;
}

// Takes back `keptFile`, a kept name a write killed before its trade gave
// the file in place (`target`) as a second name, as the write would have
// on failing: nothing was kept. A save over the suite's name in that very
// moment leaves it the file's last name as it goes: the file, still open
// here, is written anew under a kept name, given back (empty when taken
// back). False where it is no second name of the file in place now.
bool takeBackSecondName(const QByteArray& target, const QByteArray& keptFile, QByteArray* keptAgain) {
  keptAgain->clear();
  const RegularFile kept(QFile::decodeName(keptFile), O_NOFOLLOW);
  struct stat inPlace {};
  if (!kept.isOpen() || ::lstat(target.constData(), &inPlace) != 0 || !sameFile(inPlace, kept.info())) return false;
  if (::unlink(keptFile.constData()) != 0) return false;
  struct stat after {};
  if (::fstat(kept.descriptor(), &after) != 0 || after.st_nlink > 0) return true;
  *keptAgain = keepCopy(target, kept.descriptor(), after);
  if (keptAgain->isEmpty())
    log(QStringLiteral("%1 was saved over as a name a write that did not finish gave it, %2, was taken back, and "
                       "what it held cannot be kept: %3")
            .arg(QFile::decodeName(target), QFile::decodeName(keptFile), errorText(errno)));
  return true;
}

// What `file`, as opened, holds: read as readFile reads a file.
ReadResult readOpened(const RegularFile& file, bool logRefusal) {
  ReadResult r;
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
  QByteArray bytes;
  switch (readAll(fd, file.info().st_size, kMaxFileBytes, &bytes)) {
    case ReadEnd::Whole:
      break;
    case ReadEnd::TooLarge:
      return fail(ReadStatus::Malformed, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    case ReadEnd::Failed:
      return fail(ReadStatus::Unreadable, errorText(errno));
  }
  r.value = parse(bytes, &r.error, logRefusal);
  r.status = r.value.isValid() ? ReadStatus::Ok : ReadStatus::Malformed;
  return r;
}

// The "kept" a record names, or empty where `name` in the folder open as
// `folder` is no record of this user's that can be read.
QByteArray keptNameInRecord(int folder, const QByteArray& name) {
  const RegularFile file(folder, name, O_NOFOLLOW);
  QByteArray bytes;
  if (!file.isOpen() || file.info().st_uid != ::geteuid() ||
      readAll(file.descriptor(), file.info().st_size, 64 * 1024, &bytes) != ReadEnd::Whole)
    return {};
  return QFile::encodeName(parse(bytes, nullptr, false).toMap().value(QStringLiteral("kept")).toString());
}

// Removes the records beside `target`, but `except`, that name the kept
// file `kept` (a full name): an earlier write's, killed after it gave the
// name that a later write used again and has said.
void forgetRecordsNaming(const QByteArray& target, const QByteArray& kept, const QByteArray& except) {
  const int folder = openFolder(target);
  if (folder < 0) return;
  const QByteArray prefix = target.mid(target.lastIndexOf('/') + 1) + kTradeInfix;
  const QByteArray keptName = kept.mid(kept.lastIndexOf('/') + 1);
  const QByteArray exceptName = except.mid(except.lastIndexOf('/') + 1);
  forEachName(folder, ".", [&](QByteArrayView entry) {
    const QByteArray name = entry.toByteArray();
    if (isTemporaryName(name, prefix) && name != exceptName && keptNameInRecord(folder, name) == keptName)
      ::unlinkat(folder, name.constData(), 0);
    return true;
  });
  ::close(folder);
}

// A write ended between the steps of keeping a file aside left its record
// (see writeXmlKeepingOld). What the record names is finished, and nothing
// else. Without second names: killed before the trade (the kept name holds
// the new file), the trade is made while the file the record names is in
// place, as it was then, and still cannot be read; any other file in place
// since (saved by hand, mended, removed, written anew on its inode) stands,
// and the write's own new file goes. With them: killed before the trade,
// the kept name is a second name of the file in place, and is taken back.
// Killed after the trade, its new file replaced since by a later write, or
// the file in place saved over since its kept name was given, the kept name
// holds the file that was in place: it is said. Where the file the record
// names is in place as it was then, the write kept nothing, and nothing is
// said of what the kept name holds. The kept file said is added
// to `kept`, and noted where `note`. A record that is not this user's, or a
// link, is left alone.
void finishRecordedTrade(const QByteArray& target, const QByteArray& record, QStringList* kept, bool note) {
  RegularFile file(QFile::decodeName(record), O_NOFOLLOW);
  if (file.status() == RegularFile::Status::NotRegular)
    return leaveAsItIs(record, QStringLiteral("is ") + file.error());
  if (file.isOpen() && file.info().st_uid != ::geteuid())
    return leaveAsItIs(record, QStringLiteral("is another user's (uid %1)").arg(file.info().st_uid));
  if (!file.isOpen()) return;
  QByteArray bytes;
  // A record that cannot be read now is read by a later sweep.
  if (readAll(file.descriptor(), file.info().st_size, 64 * 1024, &bytes) == ReadEnd::Failed) return;
  const QVariantMap fields = parse(bytes, nullptr, false).toMap();
  const QByteArray keptName = QFile::encodeName(fields.value(QStringLiteral("kept")).toString());
  const QByteArray digest = fields.value(QStringLiteral("sha256")).toByteArray();
  const QVariantMap replaces = fields.value(QStringLiteral("replaces")).toMap();
  const QByteArray folder = folderOf(target);
  QByteArray keptFile = folder + '/' + keptName;
  const QString where = QFile::decodeName(target);
  // Not whole: the write was ended as it wrote it, before the step.
  if (!keptName.startsWith(keptPrefix(target)) || keptName.contains('/') || digest.isEmpty()) {
    ::unlink(record.constData());
    return;
  }
  if (holds(keptFile, digest, true)) {
    // Killed before the trade. Only for the file the record was written
    // for, as it was then, judged by what that very file holds (by its
    // descriptor: a file saved over its name meanwhile is another), while
    // it cannot be read.
    struct stat ours {};
    struct stat inPlace {};
    bool forIt = ::lstat(keptFile.constData(), &ours) == 0 && ::lstat(target.constData(), &inPlace) == 0 &&
                 isRecordedFile(replaces, inPlace);
    std::optional<RegularFile> judged;
    QByteArray judgedBytes;
    bool bytesJudged = false;
    if (forIt && S_ISREG(inPlace.st_mode)) {
      judged.emplace(where, O_NOFOLLOW);
      if (judged->status() == RegularFile::Status::Unreadable) return;
      forIt = judged->isOpen() && sameIdentity(judged->info(), inPlace);
      if (forIt) {
        // Read as readFile reads it; larger than a read takes, it cannot be read.
        switch (readAll(judged->descriptor(), judged->info().st_size, kMaxFileBytes, &judgedBytes)) {
          case ReadEnd::Failed:
            return;
          case ReadEnd::TooLarge:
            break;
          case ReadEnd::Whole: {
            bytesJudged = true;
            const QVariant value = parse(judgedBytes, nullptr, false);
            forIt = !value.isValid() || value.typeId() != QMetaType::QVariantMap;
            break;
          }
        }
      }
    }
    // Saved by hand, mended or removed since: that stands, and the settings
    // the write never put in place go with its record.
    const auto stands = [&] {
      ::unlink(keptFile.constData());
      log(QStringLiteral("A write that did not finish left the settings it was writing under %1, to put in place of "
                         "%2 as it was then; %2 changed since and stands as it is, and %1 is removed")
              .arg(QFile::decodeName(keptFile), where));
      ::unlink(record.constData());
    };
    // Once more right before the trade, its change time too.
    struct stat now {};
    if (!forIt || ::lstat(target.constData(), &now) != 0 || !sameIdentity(now, inPlace)) return stands();
    if (::renameat2(AT_FDCWD, keptFile.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
      if (!unsupported(errno)) return;
      // Where names cannot be traded the write failed, and removed its file.
      ::unlink(keptFile.constData());
      ::unlink(record.constData());
      return;
    }
    // A file saved over the name, or in place, up to the trade is what the
    // trade took out of place: it goes back, and stands. The trade moves the
    // change time of what it took: that file is told by the rest, and by
    // what it holds now.
    struct stat traded {};
    bool asJudged = ::lstat(keptFile.constData(), &traded) == 0 && unchangedBut(traded, inPlace);
    if (asJudged && bytesJudged) {
      QByteArray again;
      asJudged = ::lseek(judged->descriptor(), 0, SEEK_SET) == 0 &&
                 readAll(judged->descriptor(), traded.st_size, kMaxFileBytes, &again) == ReadEnd::Whole &&
                 again == judgedBytes;
    }
    if (!asJudged && ::renameat2(AT_FDCWD, keptFile.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0 &&
        ::lstat(keptFile.constData(), &traded) == 0 && sameFile(traded, ours))
      return stands();
    // Else it is kept, and said, as a file the trade took out of place.
    log(QStringLiteral("A write that did not finish left the settings it was writing under %1: they are put in "
                       "place of %2, which is kept as %1")
            .arg(QFile::decodeName(keptFile), where));
  } else {
    // The kept name holds a file the write did not make: what was in place,
    // the user's, given the name by the write, or traded out by it (or by a
    // sweep), before it ended. Killed before it gave the name, there is
    // none; a link is none the write kept, nor a file of another user's but
    // the very one the record names (a suite of theirs, traded out).
    struct stat st {};
    if (::lstat(keptFile.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != ::geteuid() && !isRecordedFileTradedOut(replaces, st))) {
      ::unlink(record.constData());
      return;
    }
    // Still in place, under both names: killed before its trade, the write
    // kept nothing.
    QByteArray keptAgain;
    if (takeBackSecondName(target, keptFile, &keptAgain)) {
      if (keptAgain.isEmpty()) {
        ::unlink(record.constData());
        return;
      }
      keptFile = keptAgain;
    } else if (struct stat inPlace {}; ::lstat(target.constData(), &inPlace) == 0 && isRecordedFile(replaces, inPlace)) {
      // The file the record was written for is in place, untouched since
      // (a second name or a trade would have moved its change time): the
      // write gave it no name and traded nothing. What the kept name holds
      // is no file it kept, and stays as it is, unsaid.
      ::unlink(record.constData());
      return;
    }
    log(QStringLiteral("A write that did not finish kept %1 as %2").arg(where, QFile::decodeName(keptFile)));
  }
  // Said before the record that shows it goes.
  if (note) leaveNoteOf(target, keptFile);
  if (kept && !kept->contains(QFile::decodeName(keptFile))) *kept << QFile::decodeName(keptFile);
  ::unlink(record.constData());
}

}  // namespace

ReadResult readFile(const QString& path, bool logRefusal) { return readOpened(RegularFile(path), logRefusal); }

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
  // A record ties the kept name to this write before it is given: killed
  // before the trade, the name is a second name of what is in place, which
  // a save by rename would leave the kept file's only one, said by nothing.
  // A sweep takes back what the record names, or says it. It goes once the
  // write has said what it kept.
  QByteArray linkRecord;
  if (linkedNow) {
    keptName = keepUnderFreeName(target, [&](const QByteArray& to) {
      struct stat taken {};
      if (::lstat(to.constData(), &taken) == 0) {
        errno = EEXIST;
        return false;
      }
      linkRecord = writeTradeRecord(target, to, xml, old);
      if (linkRecord.isEmpty()) return false;
      if (::linkat(AT_FDCWD, target.constData(), AT_FDCWD, to.constData(), 0) == 0) return true;
      removeKeepingErrno(linkRecord);
      linkRecord.clear();
      return false;
    });
  } else {
    linkRecord = writeTradeRecord(target, keptName, xml, old);
    if (linkRecord.isEmpty()) {
      temporary.discard();
      return cannotKeep();
    }
  }
  struct stat keptFile {};
  if (keptName.isEmpty() || ::lstat(keptName.constData(), &keptFile) != 0) {
    if (!noSecondNames(errno)) {
      temporary.discard();
      return cannotKeep();
    }
    // No second names here: the new file takes the kept name, then trades
    // it with what is in place, so each name holds a whole file throughout.
    // A record of that step comes first, and goes once the trade is made:
    // a sweep finishes what a write ended between them left, and only that.
    QByteArray record;
    keptName = keepUnderFreeName(target, [&](const QByteArray& to) {
      struct stat taken {};
      if (::lstat(to.constData(), &taken) == 0) {
        errno = EEXIST;
        return false;
      }
      // The record names the file it is for: the one in place now.
      struct stat inPlace {};
      if (::lstat(target.constData(), &inPlace) != 0) return false;
      record = writeTradeRecord(target, to, xml, inPlace);
      if (record.isEmpty()) return false;
      if (renameNoReplace(fresh, to)) return true;
      removeKeepingErrno(record);
      return false;
    });
    if (keptName.isEmpty()) {
      temporary.discard();
      return cannotKeep();
    }
    temporary.name = keptName;
    if (::renameat2(AT_FDCWD, keptName.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
      const bool neither = unsupported(errno);
      temporary.discard();
      removeKeepingErrno(record);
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
    removeKeepingErrno(record);
    *kept = QFile::decodeName(keptName);
    return true;
  }
  // A write that fails takes back only the name it gave, and only while
  // what it names is still in place. Saved over meanwhile, the kept name is
  // the file's last: its record stays, for a sweep to say it.
  const auto undo = [&] {
    const int saved = errno;
    struct stat now {};
    if (::lstat(target.constData(), &now) == 0 && sameFile(now, keptFile)) {
      if (linkedNow) ::unlink(keptName.constData());
      ::unlink(linkRecord.constData());
    }
    temporary.discard();
    errno = saved;
  };
  // What was in place is said by this write, or (`byTheSweep`) by the sweep
  // that finds its record.
  const auto said = [&](bool byTheSweep) {
    if (byTheSweep) return;
    ::unlink(linkRecord.constData());
    if (!linkedNow) forgetRecordsNaming(target, keptName, linkRecord);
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
        // A sweep, in whichever process reads the settings next, removes
        // what a temporary name holds unlocked: held locked, it stays while
        // this process runs.
        const QString left = QFile::decodeName(fresh);
        const QString advice = holdLockedUntilExit(fresh)
                                   ? QStringLiteral("copy it elsewhere before Tally Vane quits")
                                   : QStringLiteral("copy it elsewhere now, before anything reads the settings again");
        log(QStringLiteral("%1 was saved while it was being kept aside, and can be given no name of its own: it is "
                           "left as %2; %3")
                .arg(where, left, advice));
        temporary.name.clear();
        errno = why;
        return failed(error, QStringLiteral("cannot keep a file saved over %1 meanwhile (it is left as %2: %3)")
                                 .arg(where, left, advice));
      }
      log(QStringLiteral("%1 was saved while it was being kept aside: kept as %2; what was there before is kept "
                         "as %3")
              .arg(where, QFile::decodeName(saved), QFile::decodeName(keptName)));
      said(true);
      keptName = saved;
    } else {
      ::unlink(fresh.constData());
      said(false);
    }
  } else if (!unsupported(errno) || ::rename(fresh.constData(), target.constData()) != 0) {
    // Where two names cannot be traded, the new file is renamed in: what
    // it replaces keeps its kept name.
    undo();
    return failed(error, QStringLiteral("cannot write %1").arg(where));
  } else {
    said(false);
  }
  *kept = QFile::decodeName(keptName);
  return true;
}

QString temporaryFileName(const QString& path) {
  const QFileInfo info(path);
  const QByteArray name = uniqueName(QFile::encodeName(info.fileName()), kTemporaryInfix);
  return info.dir().filePath(QFile::decodeName(name));
}

bool isWritersOwnFile(QByteArrayView name) {
  for (const QByteArrayView infix : {QByteArrayView(kTemporaryInfix), QByteArrayView(kTradeInfix)}) {
    // "<file><infix>" and twelve, whatever the file.
    const qsizetype at = name.size() - kTemporaryRandomLength - kTemporaryCheckLength - infix.size();
    if (at > 0 && name.sliced(at).startsWith(infix) &&
        isTemporaryName(name.toByteArray(), name.first(at + infix.size()).toByteArray()))
      return true;
  }
  return false;
}

int removeLeftoverTemporaryFiles(const QString& path, QStringList* kept, bool noteKept) {
  const QFileInfo target(writeTarget(path));
  const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  const QByteArray prefix = QFile::encodeName(target.fileName()) + kTemporaryInfix;
  const QByteArray recordPrefix = QFile::encodeName(target.fileName()) + kTradeInfix;
  QList<QByteArray> records;
  int removed = 0;
  forEachName(dirFd, ".", [&](QByteArrayView entry) {
    const QByteArray name = entry.toByteArray();
    if (kept && isTemporaryName(name, recordPrefix)) records << folder + '/' + name;
    if (!isTemporaryName(name, prefix)) return true;
    // Non-blocking and not through a link: only a regular file of this user
    // is looked at further.
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    struct stat now {};
    // A writer holds its temporary file locked until it renames it: one that
    // can be locked is a killed writer's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      // A write killed as it kept a file aside: it is kept, and noted before
      // the name that shows it goes.
      const QByteArray keptName = keptNameOf(targetName, st);
      if (!keptName.isEmpty() && noteKept) leaveNoteOf(targetName, keptName);
      if (::unlinkat(dirFd, name.constData(), 0) == 0) {
        ++removed;
        log(QStringLiteral("Removed %1, left by a write that did not finish")
                .arg(QFile::decodeName(folder + '/' + name)));
        if (!keptName.isEmpty()) {
          log(QStringLiteral("A write that did not finish kept %1 as %2").arg(target.absoluteFilePath(),
                                                                               QFile::decodeName(keptName)));
          if (kept) *kept << QFile::decodeName(keptName);
        }
      }
    }
    ::close(fd);
    return true;
  });
  ::close(dirFd);
  // Only where kept files are said: a file that keeps none is never traded.
  for (const QByteArray& record : records) finishRecordedTrade(targetName, record, kept, noteKept);
  return removed;
}

QStringList unsaidKeptFiles(const QString& path, const std::function<bool(const QString& kept)>& passOver,
                            const std::function<bool()>& stop) {
  const QFileInfo target(writeTarget(path));
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  const QByteArray file = QFile::encodeName(target.fileName());
  QStringList files;
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return files;
  // Each kept file's full name is made once, from the folder's made once.
  const QString inFolder = QFile::decodeName(folder) + QLatin1Char('/');
  forEachName(dirFd, ".", [&](QByteArrayView entry) {
    if (stop && stop()) return false;
    const QByteArray name = entry.toByteArray();
    const QByteArray ending = noteEnding(file, name);
    if (ending.isEmpty()) return true;
    const QByteArray keptName = file + ".corrupt-" + ending;
    const QString kept = inFolder + QFile::decodeName(keptName);
    if (passOver && passOver(kept)) return true;
    if (!isNote(dirFd, name, keptName)) return true;
    struct stat st {};
    if (::fstatat(dirFd, keptName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since: nothing to say.
      if (errno == ENOENT) ::unlinkat(dirFd, name.constData(), 0);
      return true;
    }
    // Only a regular file is said as one a write kept, never a link. The
    // note is this user's own; the file may be another user's, as a suite
    // of theirs that a write kept aside is.
    if (S_ISREG(st.st_mode)) files << kept;
    return true;
  });
  ::close(dirFd);
  files.sort();
  return files;
}

void noteKeptFile(const QString& path, const QString& kept) {
  leaveNoteOf(QFile::encodeName(QFileInfo(writeTarget(path)).absoluteFilePath()), QFile::encodeName(kept));
}

NotesPlace unsaidKeptFilesPlace(const QString& path) {
  const QFileInfo target(writeTarget(path));
  return {target.absolutePath(), QFile::encodeName(target.fileName()) + kUnsaidInfix};
}

void keptFileSaid(const QString& path, const QString& kept) {
  const QByteArray file = QFile::encodeName(QFileInfo(writeTarget(path)).fileName());
  const QFileInfo keptInfo(kept);
  const QByteArray keptName = QFile::encodeName(keptInfo.fileName());
  const QByteArray noteName = noteNameOf(file, keptName);
  if (noteName.isEmpty()) return;
  // By their full names: no look at the rest of the folder.
  const QByteArray folder = QFile::encodeName(keptInfo.absolutePath());
  const QByteArray note = folder + '/' + noteName;
  // As listed: a note of a kept file that is a regular file, or that is gone.
  struct stat st {};
  const bool keptThere = ::lstat(QFile::encodeName(keptInfo.absoluteFilePath()).constData(), &st) == 0;
  const bool regular = keptThere && S_ISREG(st.st_mode);
  if ((regular || (!keptThere && errno == ENOENT)) && isNote(AT_FDCWD, note, keptName)) ::unlink(note.constData());
}

}  // namespace tv::plist
