#pragma once
// The checks and the private copy of a bundle's code that the dynamic loader
// is given: what the loader maps of an open ELF file, copied from that
// descriptor, so that neither a file swapped in its folder nor one rewritten
// in place while it loads changes or takes away what is mapped.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace tv::loadable {

// The most of a file the loader's copy takes: far above any module's loaded
// part (under 1 MiB), far below what a claim of gigabytes would cost.
constexpr quint64 kMaxLoadedBytes = quint64(64) << 20;

// The ELF machine (e_machine) of the code this build can load.
#if defined(__x86_64__)
constexpr int kHostMachine = 62;  // EM_X86_64
#elif defined(__aarch64__)
constexpr int kHostMachine = 183;  // EM_AARCH64
#else
#error "name this machine's ELF e_machine"
#endif

// Whether the open file is a whole ELF shared object of this machine: the ELF
// and program headers inside the file and every loadable or dynamic segment
// within its `size`. `end`: where the last of what the loader maps ends (the
// headers, loadable and dynamic segments; what follows, such as debugging
// sections, is never loaded).
bool isCompleteSharedObject(int fd, quint64 size, QString* why, quint64* end = nullptr);

// Where the loader's copy of the code is.
enum class Source {
  SealedMemory,  // a memfd sealed against shrinking, growing and writing
  UnlinkedFile,  // an unlinked file in a private folder of the user's, open read-only
  CheckedFile,   // the checked file itself (no executable copy could be made)
};

// A descriptor of what the loader maps of the open file `fd`, for it to open
// as /proc/self/fd/N; -1 and `why` when it is not a whole shared object or
// cannot be copied. `name` labels the copy. The caller owns the descriptor.
int copyToLoad(int fd, const QString& name, QString* why, Source* source = nullptr);

// Tests: stands in for memfd_create(2) (returns a descriptor, or -1 and errno).
void setMemfdHook(std::function<int(const char* name, unsigned flags)> hook);
// Tests: called in each copy once its first part (the headers) is copied and
// before the rest is.
void setCopyingHook(std::function<void()> hook);

// How the file system of a folder a copy may go in is seen: mounted noexec
// (statvfs's ST_NOEXEC), and whether it makes unlinked files (O_TMPFILE).
struct FileSystem {
  bool noexec = false;
  bool unlinkedFiles = true;
};
// Tests: changes how the file system of each such folder is seen.
void setFileSystemHook(std::function<void(const QString& folder, FileSystem* seen)> hook);

}  // namespace tv::loadable
