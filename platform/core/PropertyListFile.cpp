// Property-list files on disk: bounded reads, atomic writes, and what killed
// writes leave behind.
#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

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

// Writes `bytes` to a temporary file that then replaces `path`: a reader sees
// the old file or the new one, never a part of either. An existing file keeps
// its permissions; one that cannot be written is refused.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray target = QFile::encodeName(writeTarget(path));
  const auto fail = [&](const QString& what) {
    if (error) *error = QStringLiteral("%1: %2").arg(what, errorText(errno));
    return false;
  };
  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0)
    return fail(QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = QFile::encodeName(temporaryFileName(QFile::decodeName(target)));
    // Private until it takes the existing file's permissions.
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(QStringLiteral("cannot create a file beside %1").arg(QFile::decodeName(target)));
  // Held until the rename: a start that finds it locked leaves it alone.
  ::flock(fd, LOCK_EX);
  const bool written = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
                       ::fdatasync(fd) == 0 && ::rename(temporary.constData(), target.constData()) == 0;
  const int saved = errno;
  if (!written) ::unlink(temporary.constData());
  ::close(fd);
  errno = saved;
  return written || fail(QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
}

}  // namespace

ReadResult readFile(const QString& path) {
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
  r.value = parse(bytes, &r.error);
  r.status = r.value.isValid() ? ReadStatus::Ok : ReadStatus::Malformed;
  return r;
}

bool writeFile(const QString& path, const QVariant& value, QString* error) {
  const QByteArray xml = toWritableXml(value, error);
  if (xml.isEmpty()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  return replaceFile(path, xml, error);
}

QString temporaryFileName(const QString& path) {
  QByteArray name = QFile::encodeName(QFileInfo(path).fileName()) + kTemporaryInfix;
  for (int i = 0; i < kTemporaryRandomLength; ++i)
    name += kTemporaryLetters[QRandomGenerator::global()->bounded(kTemporaryLetterCount)];
  name += temporaryCheck(name);
  return QFileInfo(path).dir().filePath(QFile::decodeName(name));
}

int removeLeftoverTemporaryFiles(const QString& path) {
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
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace tv::plist
