// The loader's copy of a bundle's code: only what the loader maps, within a
// module's size, made where executable memory is refused, and never half one
// build and half another.
#include "platform/bundle/LoadableCode.h"
#include "platform/core/Paths.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kMachine = tv::loadable::kHostMachine;

struct Segment {
  quint32 type;
  quint64 offset;
  quint64 size;
};

// A small ELF shared object of this machine: its headers, then `fill` up to
// `written` bytes, and a file `size` long (sparse past what is written).
QString craftElf(const QString& path, const std::vector<Segment>& segments, quint64 written, quint64 size,
                 char fill = 'A') {
  QByteArray bytes(static_cast<qsizetype>(written), fill);
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_DYN;
  eh.e_machine = kMachine;
  eh.e_version = EV_CURRENT;
  eh.e_phoff = sizeof eh;
  eh.e_ehsize = sizeof eh;
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = static_cast<Elf64_Half>(segments.size());
  std::memcpy(bytes.data(), &eh, sizeof eh);
  for (size_t i = 0; i < segments.size(); ++i) {
    Elf64_Phdr ph{};
    ph.p_type = segments[i].type;
    ph.p_offset = segments[i].offset;
    ph.p_filesz = ph.p_memsz = segments[i].size;
    ph.p_align = 4096;
    std::memcpy(bytes.data() + sizeof eh + i * sizeof ph, &ph, sizeof ph);
  }
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  EXPECT_TRUE(f.resize(static_cast<qint64>(size)));
  f.close();
  // Times from long ago: any write now changes them, however coarse the clock.
  const struct timespec past[2] = {{946684800, 0}, {946684800, 0}};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0);
  return path;
}

QByteArray contents(int fd) {
  struct stat st {};
  EXPECT_EQ(::fstat(fd, &st), 0);
  QByteArray bytes(static_cast<qsizetype>(st.st_size), '\0');
  EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), bytes.size());
  return bytes;
}

// Whether the copy maps as the loader maps code (errno says why not).
bool mapsAsCode(int fd) {
  void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  ::munmap(mapped, 4096);
  return true;
}

class LoadableCodeTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  void TearDown() override {
    tv::loadable::setMemfdHook({});
    tv::loadable::setCopyingHook({});
    tv::loadable::setFileSystemHook({});
  }

 public:
  static int open(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); }

  // The copy copyToLoad makes of the file at `path`.
  static int copyOf(const QString& path, QString* why, tv::loadable::Source* source) {
    const int fd = open(path);
    const int copy = tv::loadable::copyToLoad(fd, QStringLiteral("module"), why, source);
    ::close(fd);
    return copy;
  }
};

constexpr quint64 kMiB = 1024 * 1024;

// A stack header claiming gigabytes made the copy that large: shared memory
// the process kept for its whole life. Only what the loader maps is copied,
// and code claiming more than any module needs is refused before any copy.
TEST_F(LoadableCodeTest, CopiesOnlyWhatTheLoaderMapsWithinAModulesSize) {
  const quint64 cap = tv::loadable::kMaxLoadedBytes;
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    quint64 size;
    qint64 copied;  // -1: refused
  };
  const Case cases[] = {
      {"debugging data after the code", {{PT_LOAD, 0, 8192}, {PT_DYNAMIC, 4096, 512}}, kMiB, 8192},
      {"a stack header claiming the whole file", {{PT_LOAD, 0, 8192}, {PT_GNU_STACK, 0, 16 * kMiB}}, 16 * kMiB, 8192},
      {"a note past the code", {{PT_LOAD, 0, 8192}, {PT_NOTE, 12 * kMiB, 4 * kMiB}}, 16 * kMiB, 8192},
      {"a dynamic segment past the load", {{PT_LOAD, 0, 8192}, {PT_DYNAMIC, 65536, 512}}, kMiB, 65536 + 512},
      {"code larger than any module", {{PT_LOAD, 0, cap + 4096}}, cap + 4096, -1},
      {"a dynamic segment beyond any module", {{PT_LOAD, 0, 8192}, {PT_DYNAMIC, 1024 * kMiB, 512}}, 1025 * kMiB, -1},
  };
  // Copies begun: each calls the hook once its first bytes are copied.
  int copies = 0;
  tv::loadable::setCopyingHook([&] { ++copies; });
  for (const Case& c : cases) {
    const QString path = craftElf(dir.filePath(c.name), c.segments, 8192, c.size);
    const int fd = open(path);
    ASSERT_GE(fd, 0) << c.name;
    QString why;
    copies = 0;
    const int copy = tv::loadable::copyToLoad(fd, QStringLiteral("crafted"), &why);
    if (c.copied < 0) {
      EXPECT_LT(copy, 0) << c.name;
      EXPECT_TRUE(why.contains(QStringLiteral("more than"))) << c.name << ": " << why.toStdString();
      EXPECT_EQ(copies, 0) << c.name << ": copied before it was refused";
    } else {
      ASSERT_GE(copy, 0) << c.name << ": " << why.toStdString();
      EXPECT_EQ(copies, 1) << c.name;
      struct stat st {};
      ASSERT_EQ(::fstat(copy, &st), 0);
      EXPECT_EQ(st.st_size, c.copied) << c.name;
      ::close(copy);
    }
    ::close(fd);
  }
}

// Rewritten in place (no truncation: rsync --inplace, dd conv=notrunc) while
// it was copied, the copy was half one build and half another with headers
// that check out. A copy the file changed under is made again.
TEST_F(LoadableCodeTest, ACopyTheFileChangedUnderIsMadeAgain) {
  const quint64 length = 4 * 65536;
  const std::vector<Segment> segments{{PT_LOAD, 0, length}};
  const QString path = craftElf(dir.filePath("module"), segments, length, length, 'A');
  const QString other = craftElf(dir.filePath("other"), segments, length, length, 'B');
  const QByteArray build[2] = {tvtest::readFile(path), tvtest::readFile(other)};
  ASSERT_NE(build[0], build[1]);
  struct Case {
    const char* name;
    int rewrites;  // how many copies in turn the file is rewritten under
    bool copied;
  };
  for (const Case& c : {Case{"once", 1, true}, Case{"twice", 2, true}, Case{"without end", 1000, false}}) {
    tvtest::writeFile(path, build[0]);
    int copies = 0;
    tv::loadable::setCopyingHook([&] {
      if (copies++ >= c.rewrites) return;
      // The next build, written in place over the one being copied.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      f.write(build[copies % 2]);
    });
    const int fd = open(path);
    ASSERT_GE(fd, 0);
    QString why;
    const int copy = tv::loadable::copyToLoad(fd, QStringLiteral("module"), &why);
    tv::loadable::setCopyingHook({});
    if (c.copied) {
      ASSERT_GE(copy, 0) << c.name << ": " << why.toStdString();
      EXPECT_EQ(copies, c.rewrites + 1) << c.name;
      EXPECT_TRUE(contents(copy) == tvtest::readFile(path)) << c.name << ": a torn copy";
      ::close(copy);
    } else {
      EXPECT_LT(copy, 0) << c.name;
      EXPECT_LE(copies, 5) << c.name << ": copies again a few times at most";
      EXPECT_TRUE(why.contains(QStringLiteral("changed"))) << why.toStdString();
    }
    ::close(fd);
  }
}

// A program that keeps the file open for writing may be in the middle of a
// write, which changed the times before the copy began: the load waits a
// little for it, then gives up.
TEST_F(LoadableCodeTest, CodeOpenForWritingIsWaitedForThenRefused) {
  const QString path = craftElf(dir.filePath("module"), {{PT_LOAD, 0, 65536}}, 65536, 65536);
  const int fd = open(path);
  ASSERT_GE(fd, 0);
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) GTEST_SKIP() << "no leases on this file system";
  ::fcntl(fd, F_SETLEASE, F_UNLCK);
  QString why;
  {
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    EXPECT_LT(tv::loadable::copyToLoad(fd, QStringLiteral("module"), &why), 0);
    EXPECT_TRUE(why.contains(QStringLiteral("open for writing"))) << why.toStdString();
  }
  // Once the writer is gone, it loads.
  const int copy = tv::loadable::copyToLoad(fd, QStringLiteral("module"), &why);
  EXPECT_GE(copy, 0) << why.toStdString();
  if (copy >= 0) ::close(copy);
  ::close(fd);
}

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// With vm.memfd_noexec=2 the kernel refuses executable memfds (EACCES) and
// no module loaded. The copy goes to an unlinked file of the user's runtime
// folder instead, open read-only, and the log says so once.
TEST_F(LoadableCodeTest, CopiesToAnUnlinkedFileWhereExecutableMemoryIsRefused) {
  QTemporaryDir runtime;
  ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  tvtest::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  int refused = 0;
  tv::loadable::setMemfdHook([&](const char*, unsigned flags) {
    ++refused;
    EXPECT_TRUE(flags & MFD_EXEC) << "a memfd the kernel makes non-executable";
    errno = EACCES;
    return -1;
  });
  const QString path = craftElf(dir.filePath("module"), {{PT_LOAD, 0, 3 * 65536}}, 3 * 65536, kMiB);
  tvtest::LogCapture log;
  for (int i = 0; i < 2; ++i) {
    QString why;
    tv::loadable::Source source{};
    const int copy = copyOf(path, &why, &source);
    ASSERT_GE(copy, 0) << why.toStdString();
    EXPECT_EQ(source, tv::loadable::Source::UnlinkedFile);
    EXPECT_TRUE(contents(copy) == tvtest::readFile(path).left(3 * 65536));
    EXPECT_EQ(::fcntl(copy, F_GETFL) & O_ACCMODE, O_RDONLY);
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(copy));
    EXPECT_TRUE(target.startsWith(runtime.path() + u'/')) << target.toStdString();
    EXPECT_TRUE(target.endsWith(QStringLiteral(" (deleted)"))) << target.toStdString();
    EXPECT_TRUE(mapsAsCode(copy)) << std::strerror(errno);
    ::close(copy);
  }
  EXPECT_GE(refused, 2);
  int said = 0;
  for (const QString& line : log.lines()) said += line.contains(QStringLiteral("memfd_noexec"));
  EXPECT_EQ(said, 1) << log.lines().join(u'\n').toStdString();
}

// Where executable memfds were refused and the runtime folder was mounted
// noexec, the checked file itself was loaded, and a rewrite of it in place
// crashed loads under way. The copy goes to the next private place that can
// hold code (the process's own temporary folder, then a folder of the user's
// cache home), unlinked; the checked file itself only where none can.
struct CopyPlaces {
  struct Case {
    const char* name;
    QStringList noexec;             // folders mounted noexec
    QStringList noUnlinked;         // folders whose file system has no O_TMPFILE
    std::function<void()> prepare;  // what is in the cache folder's place
    QString folder;                 // where the copy goes; empty: the checked file
  };

  QTemporaryDir runtime, cache, elsewhere;
  std::optional<tvtest::ScopedEnv> runtimeEnv, cacheEnv;
  QString runtimeFolder, temporary, cached, path;
  struct stat checked {};

  // Executable memfds refused, the runtime and cache homes of its own, and a
  // module in `dir` to copy.
  void setUp(const QTemporaryDir& dir) {
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700), 0);
    runtimeEnv.emplace("XDG_RUNTIME_DIR", runtime.path());
    cacheEnv.emplace("XDG_CACHE_HOME", cache.path());
    tv::loadable::setMemfdHook([](const char*, unsigned) {
      errno = EACCES;
      return -1;
    });
    runtimeFolder = tv::SingleInstance::runtimeFolder();
    temporary = tv::paths::temporaryDirectory();
    cached = cache.path() + QStringLiteral("/tallyvane-code");
    ASSERT_FALSE(runtimeFolder.isEmpty());
    ASSERT_FALSE(temporary.isEmpty());
    path = craftElf(dir.filePath("module"), {{PT_LOAD, 0, 3 * 65536}}, 3 * 65536, kMiB);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &checked), 0);
  }

  static QStringList names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // Copies the module with the case's folders and checks where the copy went
  // and the one line that says so.
  void expectCopiedAsSaid(const Case& c) {
    SCOPED_TRACE(c.name);
    QFile::remove(cached);
    QDir(cached).removeRecursively();
    if (c.prepare) c.prepare();
    tv::loadable::setFileSystemHook([&](const QString& folder, tv::loadable::FileSystem* seen) {
      if (c.noexec.contains(folder)) seen->noexec = true;
      if (c.noUnlinked.contains(folder)) seen->unlinkedFiles = false;
    });
    const QStringList before = c.folder.isEmpty() ? QStringList() : names(c.folder);
    tvtest::LogCapture log;
    QString why;
    tv::loadable::Source source{};
    const int copy = LoadableCodeTest::copyOf(path, &why, &source);
    ASSERT_GE(copy, 0) << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::fstat(copy, &st), 0);
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(copy));
    QStringList said;
    for (const QString& line : log.lines())
      if (line.contains(QStringLiteral("memfd_noexec"))) said << line;
    ASSERT_EQ(said.size(), 1) << log.lines().join(u'\n').toStdString();
    if (c.folder.isEmpty()) {
      EXPECT_EQ(source, tv::loadable::Source::CheckedFile);
      EXPECT_TRUE(st.st_dev == checked.st_dev && st.st_ino == checked.st_ino);
      EXPECT_TRUE(said.first().contains(QStringLiteral("files themselves"))) << said.first().toStdString();
    } else {
      EXPECT_EQ(source, tv::loadable::Source::UnlinkedFile);
      EXPECT_FALSE(st.st_dev == checked.st_dev && st.st_ino == checked.st_ino) << "the checked file itself";
      EXPECT_TRUE(target.startsWith(c.folder + u'/')) << target.toStdString();
      EXPECT_TRUE(target.endsWith(QStringLiteral(" (deleted)"))) << target.toStdString();
      EXPECT_EQ(names(c.folder), before) << "no name left behind";
      EXPECT_EQ(st.st_mode & 07777, 0500u);
      EXPECT_EQ(::fcntl(copy, F_GETFL) & O_ACCMODE, O_RDONLY);
      EXPECT_TRUE(contents(copy) == tvtest::readFile(path).left(3 * 65536));
      EXPECT_TRUE(said.first().contains(c.folder)) << said.first().toStdString();
      struct stat folder {};
      EXPECT_EQ(::lstat(QFile::encodeName(c.folder).constData(), &folder), 0);
      EXPECT_TRUE(S_ISDIR(folder.st_mode) && (folder.st_mode & 07777) == 0700 && folder.st_uid == ::getuid());
      EXPECT_TRUE(mapsAsCode(copy)) << std::strerror(errno);
    }
    ::close(copy);
  }
};

TEST_F(LoadableCodeTest, CopiesToTheNextPrivatePlaceWhereTheRuntimeFolderCannotHoldCode) {
  CopyPlaces places;
  ASSERT_NO_FATAL_FAILURE(places.setUp(dir));
  const QString &runtimeFolder = places.runtimeFolder, &temporary = places.temporary, &cached = places.cached;
  const QByteArray cachedName = QFile::encodeName(cached);
  // The log says a place again only when it changes: no two cases in a row
  // give the same line.
  const CopyPlaces::Case cases[] = {
      {"the runtime folder noexec", {runtimeFolder}, {}, {}, temporary},
      {"the temporary folder noexec too", {runtimeFolder, temporary}, {}, {}, cached},
      {"no unlinked files in the temporary folder", {runtimeFolder}, {temporary}, {}, temporary},
      {"no unlinked files in the cache folder", {runtimeFolder, temporary}, {cached}, {}, cached},
      {"the cache folder a link to a private folder",
       {runtimeFolder, temporary},
       {},
       [&] { QFile::link(places.elsewhere.path(), cached); },
       QString()},
      {"the cache folder open to others",
       {runtimeFolder, temporary},
       {},
       [&] { ::mkdir(cachedName.constData(), 0777), ::chmod(cachedName.constData(), 0777); },
       cached},
      {"no folder can hold code", {runtimeFolder, temporary, cached}, {}, {}, QString()},
  };
  for (const CopyPlaces::Case& c : cases) {
    places.expectCopiedAsSaid(c);
    if (HasFatalFailure()) return;
  }
}

// Only root can give the cache folder to another user.
TEST_F(LoadableCodeTest, PassesOverACacheFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the cache folder to another user";
  CopyPlaces places;
  ASSERT_NO_FATAL_FAILURE(places.setUp(dir));
  const QByteArray cachedName = QFile::encodeName(places.cached);
  places.expectCopiedAsSaid({"the cache folder another user's",
                             {places.runtimeFolder, places.temporary},
                             {},
                             [&] {
                               ::mkdir(cachedName.constData(), 0700);
                               ASSERT_EQ(::chown(cachedName.constData(), 65534, 65534), 0);
                             },
                             QString()});
}

}  // namespace
