#include "platform/bundle/LoadableCode.h"

#include <QFile>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tv::loadable {
namespace {

#if defined(__x86_64__)
constexpr int EM_HOST = EM_X86_64;
#elif defined(__aarch64__)
constexpr int EM_HOST = EM_AARCH64;
#else
#error "name this machine's ELF e_machine"
#endif

// The copy goes in pieces of this size; the first holds the headers.
constexpr size_t kPiece = 64 * 1024;

std::function<int(const char*, unsigned)>& memfdHook() {
  static std::function<int(const char*, unsigned)> hook;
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

// A private copy of the first `length` bytes of the open file, sealed so
// that it can neither shrink, grow nor change. The loader maps the file it is
// given: the file itself, rewritten in place while it loads (truncated first,
// as cp does), would take mapped pages away and end the process with SIGBUS.
int sealedCopy(int fd, quint64 length, const QString& name, QString* why) {
  const QByteArray label = QFile::encodeName(name);
  int copy = makeMemfd(label.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
  if (copy < 0 && errno == EINVAL) copy = makeMemfd(label.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  const auto fail = [&] {
    refuse(why, QStringLiteral("cannot copy it to load: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (copy >= 0) ::close(copy);
    return -1;
  };
  if (copy < 0) return fail();
  // A file cut short meanwhile gives a shorter copy, which the checks of the
  // copy then refuse.
  off_t offset = 0;
  bool first = true;
  while (static_cast<quint64>(offset) < length) {
    const ssize_t n = ::sendfile(copy, fd, &offset, std::min<size_t>(kPiece, length - static_cast<quint64>(offset)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail();
    if (n == 0) break;
    if (first && copyingHook()) copyingHook()();
    first = false;
  }
  if (::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return fail();
  return copy;
}

}  // namespace

bool isCompleteSharedObject(int fd, quint64 size, QString* why, quint64* end) {
  Elf64_Ehdr eh{};
  if (!readAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    return refuse(why, QStringLiteral("not an ELF file, or cut short"));
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_machine != EM_HOST || eh.e_type != ET_DYN)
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

int copyToLoad(int fd, const QString& name, QString* why, Source* source) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    refuse(why, QString::fromLocal8Bit(std::strerror(errno)));
    return -1;
  }
  quint64 length = 0;
  if (!isCompleteSharedObject(fd, static_cast<quint64>(st.st_size), why, &length)) return -1;
  const int copy = sealedCopy(fd, length, name, why);
  if (copy < 0) return -1;
  struct stat copied {};
  if (::fstat(copy, &copied) != 0 || !isCompleteSharedObject(copy, static_cast<quint64>(copied.st_size), why)) {
    ::close(copy);
    return -1;
  }
  if (source) *source = Source::SealedMemory;
  return copy;
}

void setMemfdHook(std::function<int(const char* name, unsigned flags)> hook) { memfdHook() = std::move(hook); }

void setCopyingHook(std::function<void()> hook) { copyingHook() = std::move(hook); }

}  // namespace tv::loadable
