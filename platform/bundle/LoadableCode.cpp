#include "platform/bundle/LoadableCode.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/desktop/SingleInstance.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

namespace tv::loadable {
namespace {

#if defined(__x86_64__)
static_assert(kHostMachine == EM_X86_64);
#elif defined(__aarch64__)
static_assert(kHostMachine == EM_AARCH64);
#endif

// The copy goes in pieces of this size; the first holds the headers.
constexpr size_t kPiece = 64 * 1024;

std::function<int(const char*, unsigned)>& memfdHook() {
  static std::function<int(const char*, unsigned)> hook;
  return hook;
}

std::function<void(const QString&, FileSystem*)>& fileSystemHook() {
  static std::function<void(const QString&, FileSystem*)> hook;
  return hook;
}

std::function<void()>& copyingHook() {
  static std::function<void()> hook;
  return hook;
}

bool refuse(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

bool readAt(int fd, void* into, size_t bytes, quint64 offset) {
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::pread(fd, static_cast<char*>(into) + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int makeMemfd(const char* name, unsigned flags) {
  return memfdHook() ? memfdHook()(name, flags) : ::memfd_create(name, flags);
}

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // newer kernels: a memfd that may be mapped executable
#endif

int fail(QString* why, int error) {
  refuse(why, QStringLiteral("cannot copy it to load: %1").arg(errorText(error)));
  return -1;
}

// Says where the copies go, once, and again when that changes.
void sayWhere(const QString& line) {
  static std::mutex mutex;
  static QString said;
  std::lock_guard lock(mutex);
  if (said == line) return;
  said = line;
  tv::log(line);
}

// The folder of the user's cache home for copies (made by openPlace).
QString cacheFolder(QString* why) {
  const QString cache = paths::cacheHome();
  if (!QDir().mkpath(cache)) {
    *why = QStringLiteral("cannot make %1").arg(cache);
    return {};
  }
  return cache + QStringLiteral("/tallyvane-code");
}

// The folder `path` open, when a copy may go in it: a private folder of the
// user's (made so) whose file system lets files be mapped executable. Else
// -1 and `why`.
int openPlace(const QString& path, FileSystem* seen, QString* why) {
  const int folder = paths::openPrivateFolder(path, why);
  if (folder < 0) return -1;
  struct statvfs fs {};
  if (::fstatvfs(folder, &fs) != 0) {
    *why = QStringLiteral("%1: %2").arg(path, errorText(errno));
  } else {
    *seen = FileSystem{(fs.f_flag & ST_NOEXEC) != 0, true};
    if (fileSystemHook()) fileSystemHook()(path, seen);
    if (!seen->noexec) return folder;
    *why = QStringLiteral("%1 is mounted noexec").arg(path);
  }
  ::close(folder);
  return -1;
}

// An unlinked file in the private folder open as `folder`: made without a
// name (O_TMPFILE) where the file system can, else made under a name nobody
// else can reach there and unlinked at once.
int unlinkedFileIn(int folder, const FileSystem& seen) {
  if (seen.unlinkedFiles) {
    const int file = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0700);
    // EOPNOTSUPP: a file system without it (NFS); EISDIR: a kernel without it.
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return file;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    const QByteArray name =
        QByteArrayLiteral(".code-") + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const int file = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0 || ::unlinkat(folder, name.constData(), 0) == 0) return file;
    const int error = errno;
    ::close(file);
    errno = error;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

// Where the copy goes: a memfd, else (executable memfds refused, as
// vm.memfd_noexec=2 does) an unlinked file in the first of the user's private
// folders that can hold code: the runtime folder, the process's own
// temporary folder, a folder of the cache home (a noexec /run or /tmp
// leaves the disk the user's files are on). Else nowhere (-1 with `source`
// CheckedFile: the file itself is loaded).
int makeDestination(const QString& name, Source* source, QString* why) {
  const QByteArray label = QFile::encodeName(name);
  int copy = makeMemfd(label.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
  // Kernels before MFD_EXEC refuse the flag; their memfds are all executable.
  if (copy < 0 && errno == EINVAL) copy = makeMemfd(label.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy >= 0) {
    *source = Source::SealedMemory;
    return copy;
  }
  if (errno != EACCES) return fail(why, errno);
  const std::function<QString(QString*)> places[] = {
      [](QString* reason) { return SingleInstance::runtimeFolder(reason); },
      [](QString* reason) {
        const QString folder = paths::temporaryDirectory();
        if (folder.isEmpty()) *reason = QStringLiteral("no temporary folder of our own");
        return folder;
      },
      cacheFolder,
  };
  QStringList passed;
  for (const auto& place : places) {
    QString reason;
    const QString folder = place(&reason);
    FileSystem seen;
    const int opened = folder.isEmpty() ? -1 : openPlace(folder, &seen, &reason);
    if (opened >= 0) {
      copy = unlinkedFileIn(opened, seen);
      if (copy < 0) reason = QStringLiteral("%1: %2").arg(folder, errorText(errno));
      ::close(opened);
    }
    if (copy >= 0) {
      sayWhere(QStringLiteral("Executable memory is refused (vm.memfd_noexec): bundles' code loads from "
                              "unlinked copies in %1%2")
                   .arg(folder, passed.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(passed.join(u"; "))));
      *source = Source::UnlinkedFile;
      return copy;
    }
    passed << reason;
  }
  sayWhere(QStringLiteral("Executable memory is refused (vm.memfd_noexec) and no private folder can hold code "
                          "(%1): bundles' code loads from its files themselves")
               .arg(passed.join(u"; ")));
  *source = Source::CheckedFile;
  return -1;
}

// Copies the first `length` bytes of `fd` to `copy`. A file cut short
// meanwhile gives a shorter copy, which the checks of the copy then refuse.
bool copyBytes(int fd, int copy, quint64 length, QString* why) {
  off_t offset = 0;
  bool first = true;
  while (static_cast<quint64>(offset) < length) {
    const ssize_t n = ::sendfile(copy, fd, &offset, std::min<quint64>(kPiece, length - static_cast<quint64>(offset)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(why, errno);
      return false;
    }
    if (n == 0) break;
    if (first && copyingHook()) copyingHook()();
    first = false;
  }
  return true;
}

// The copy made unchangeable: a memfd sealed against shrinking, growing and
// writing; an unlinked file open only for reading (nobody else has it).
int finish(int copy, Source source, QString* why) {
  if (source == Source::SealedMemory) {
    if (::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0) return copy;
  } else {
    ::fchmod(copy, 0500);
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(copy);
    const int readOnly = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (readOnly >= 0) {
      ::close(copy);
      return readOnly;
    }
  }
  const int error = errno;
  ::close(copy);
  return fail(why, error);
}

// Whether the copy holds the file's first `length` bytes as they are now
// (where writers cannot be told, a write under way when the copy began leaves
// the times as they were).
bool sameBytes(int fd, int copy, quint64 length) {
  std::vector<char> file(kPiece), copied(kPiece);
  for (quint64 at = 0; at < length; at += kPiece) {
    const size_t n = static_cast<size_t>(std::min<quint64>(kPiece, length - at));
    if (!readAt(fd, file.data(), n, at) || !readAt(copy, copied.data(), n, at) ||
        std::memcmp(file.data(), copied.data(), n) != 0)
      return false;
  }
  return true;
}

// Whether nothing wrote to the file between the two looks at it.
bool unchanged(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// How many copies in turn a file rewritten meanwhile gets.
constexpr int kCopies = 4;
// How long a file another program has open for writing is waited for.
constexpr int kWriterWaits = 20;
constexpr useconds_t kWriterWaitUs = 5000;

// Whether another program has the file open for writing: a read lease is
// refused (EAGAIN) exactly then. Taken and given back at once, so no writer
// waits on it. A writer opening the file in between breaks it, which signals
// the lease's owner: SIGURG, which nothing here handles and which by default
// is ignored (SIGIO, the default, would end the process). Unknown where the
// lease is not ours to take (another owner's file) or the file system has
// none.
enum class Writers { None, Some, Unknown };
Writers writersOf(int fd) {
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return Writers::Unknown;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Writers::None;
  }
  return errno == EAGAIN ? Writers::Some : Writers::Unknown;
}

}  // namespace

bool isCompleteSharedObject(int fd, quint64 size, QString* why, quint64* end) {
  Elf64_Ehdr eh{};
  if (!readAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    return refuse(why, QStringLiteral("not an ELF file, or cut short"));
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_machine != kHostMachine || eh.e_type != ET_DYN)
    return refuse(why, QStringLiteral("not a shared library for this machine"));
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phoff > size ||
      static_cast<quint64>(eh.e_phnum) * sizeof(Elf64_Phdr) > size - eh.e_phoff)
    return refuse(why, QStringLiteral("its program headers lie outside the file (cut short?)"));
  std::vector<Elf64_Phdr> headers(eh.e_phnum);
  if (!readAt(fd, headers.data(), headers.size() * sizeof(Elf64_Phdr), eh.e_phoff))
    return refuse(why, QStringLiteral("cannot read its program headers"));
  quint64 last = eh.e_phoff + static_cast<quint64>(eh.e_phnum) * sizeof(Elf64_Phdr);
  for (const Elf64_Phdr& ph : headers) {
    // Only these are mapped from the file; the others (the stack's, notes)
    // may say anything about it.
    if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC) continue;
    if (ph.p_offset > size || ph.p_filesz > size - ph.p_offset)
      return refuse(why, QStringLiteral("a segment reaches past the end of the file (%1 bytes; cut short?)").arg(size));
    last = std::max<quint64>(last, ph.p_offset + ph.p_filesz);
  }
  if (last > kMaxLoadedBytes)
    return refuse(why, QStringLiteral("its code takes %1 MiB, more than any module needs (at most %2 MiB)")
                           .arg(last >> 20)
                           .arg(kMaxLoadedBytes >> 20));
  if (end) *end = std::max<quint64>(last, sizeof eh);
  return true;
}

// The loader maps the file it is given: the file itself, rewritten in place
// while it loads (truncated first, as cp does), would take mapped pages away
// and end the process with SIGBUS; one rewritten without truncation
// (rsync --inplace) while it is copied would give a copy half one build and
// half another. So what the loader maps is copied from the checked file, made
// again while the file's size or times change under the copy or the copy
// differs from it, and checked whole again. A file another program has open
// for writing is waited for a while, then refused.
int copyToLoad(int fd, const QString& name, QString* why, Source* source) {
  int waits = 0;
  for (int attempt = 0; attempt < kCopies; ++attempt) {
    struct stat before {
    }, after{};
    quint64 length = 0;
    if (::fstat(fd, &before) != 0) return fail(why, errno);
    if (!isCompleteSharedObject(fd, static_cast<quint64>(before.st_size), why, &length)) return -1;
    // A write sets the times when it begins: one under way since before the
    // first look would change the copy unseen. Without a writer now, any
    // write into the copy begins after that look and changes the times.
    if (writersOf(fd) == Writers::Some) {
      if (++waits > kWriterWaits) {
        refuse(why, QStringLiteral("another program keeps it open for writing"));
        return -1;
      }
      ::usleep(kWriterWaitUs);
      --attempt;
      continue;
    }
    Source where = Source::SealedMemory;
    int copy = makeDestination(name, &where, why);
    if (where == Source::CheckedFile) {
      if (source) *source = where;
      copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      return copy >= 0 ? copy : fail(why, errno);
    }
    if (copy < 0) return -1;
    if (!copyBytes(fd, copy, length, why)) {
      ::close(copy);
      return -1;
    }
    if (::fstat(fd, &after) != 0) {
      const int error = errno;
      ::close(copy);
      return fail(why, error);
    }
    if (!unchanged(before, after) || !sameBytes(fd, copy, length)) {
      ::close(copy);
      continue;
    }
    if ((copy = finish(copy, where, why)) < 0) return -1;
    struct stat copied {};
    if (::fstat(copy, &copied) != 0 || !isCompleteSharedObject(copy, static_cast<quint64>(copied.st_size), why)) {
      ::close(copy);
      return -1;
    }
    if (source) *source = where;
    return copy;
  }
  refuse(why, QStringLiteral("it changed while it was copied, %1 times in turn").arg(kCopies));
  return -1;
}

void setMemfdHook(std::function<int(const char* name, unsigned flags)> hook) { memfdHook() = std::move(hook); }

void setCopyingHook(std::function<void()> hook) { copyingHook() = std::move(hook); }

void setFileSystemHook(std::function<void(const QString& folder, FileSystem* seen)> hook) {
  fileSystemHook() = std::move(hook);
}

}  // namespace tv::loadable
