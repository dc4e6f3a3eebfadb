// The process's private temporary folder: made 0700 where no one can guess it,
// made anew when it vanished, emptied without following links out of it, and
// removed at a later start when its process was killed.
#include "platform/core/Paths.h"
#include "tests/support/FailingCalls.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ctime>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(TemporaryDirectory, IsAPrivateFolderOfTheProcessMadeAnewWhenItVanished) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  // Whatever an earlier test made goes, so the next call makes one here.
  const QString earlier = tv::paths::temporaryDirectory();
  ASSERT_FALSE(earlier.isEmpty());
  QDir(earlier).removeRecursively();
  const QString folder = tv::paths::temporaryDirectory();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("tallyvane-"));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(tv::paths::temporaryDirectory(), folder);

  // A folder that someone opened to others is no longer ours to use.
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  const QString next = tv::paths::temporaryDirectory();
  EXPECT_NE(next, folder);
  EXPECT_EQ(modeOf(next), 0700u);
  QDir(folder).removeRecursively();

  // A TMPDIR that does not exist: the system's /tmp.
  tvtest::ScopedEnv missing("TMPDIR", shared.path() + "/missing");
  QDir(next).removeRecursively();
  const QString fallback = tv::paths::temporaryDirectory();
  ASSERT_FALSE(fallback.isEmpty());
  EXPECT_EQ(QFileInfo(fallback).absolutePath(), "/tmp");
  QDir(fallback).removeRecursively();
}

TEST(TemporaryDirectory, EmptyingRemovesEverythingInsideButNothingALinkPointsTo) {
  QTemporaryDir outside;
  tvtest::writeFile(outside.path() + "/keep/precious.txt", "keep");
  const QString folder = tv::paths::temporaryDirectory();
  tvtest::writeFile(folder + "/Backup/com.brantholm.tallyvane.plist", "x");
  tvtest::writeFile(folder + "/bckp.vkmbckp", "x");
  tvtest::writeFile(folder + "/.hidden", "x");
  ASSERT_TRUE(QFile::link(outside.path() + "/keep", folder + "/linkToFolder"));
  ASSERT_TRUE(QFile::link(outside.path() + "/keep/precious.txt", folder + "/linkToFile"));
  ASSERT_TRUE(QFile::link(outside.path() + "/gone", folder + "/dangling"));

  EXPECT_TRUE(tv::paths::emptyTemporaryDirectory());
  EXPECT_TRUE(QDir(folder).exists());
  // All but the lock that says the folder is in use.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{".owner.lock"});
  EXPECT_EQ(tvtest::readFile(outside.path() + "/keep/precious.txt"), "keep");
}

// In a shared temporary folder without the sticky bit another user can move
// the process's folder away and one of this user's own folders into its name:
// that folder is neither emptied nor used, and the moved one is still emptied.
TEST(TemporaryDirectory, AFolderSwappedIntoItsNameIsLeftAlone) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString folder = tv::paths::temporaryDirectory();
  ASSERT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
  tvtest::writeFile(folder + "/bckp.vkmbckp", "x");
  const QString own = shared.path() + "/projects";
  tvtest::writeFile(own + "/notes.txt", "keep");
  ::chmod(QFile::encodeName(own).constData(), 0700);
  const QString moved = shared.path() + "/moved-away";
  ASSERT_TRUE(QDir().rename(folder, moved));
  ASSERT_TRUE(QDir().rename(own, folder));

  EXPECT_TRUE(tv::paths::emptyTemporaryDirectory());
  EXPECT_EQ(tvtest::readFile(folder + "/notes.txt"), "keep");
  const QString next = tv::paths::temporaryDirectory();
  EXPECT_NE(next, folder) << "another folder under its name is not ours";
  EXPECT_EQ(modeOf(next), 0700u);
  EXPECT_EQ(tvtest::readFile(folder + "/notes.txt"), "keep");
  QDir(next).removeRecursively();
}

// Dates the last change of `path` `seconds` back.
void age(const QString& path, int seconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Folders left by killed processes go; those of live processes, of other
// users, and anything that is not such a folder stay. A process killed
// between making its folder and locking it left one with no lock, which
// stayed for ever: such a folder goes once it is older than any start takes
// to lock it.
TEST(TemporaryDirectory, StaleFoldersOfThisUserGoAndNothingElse) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  QTemporaryDir outside;
  tvtest::writeFile(outside.path() + "/precious", "keep");
  // Each folder made two minutes ago unless `fresh`.
  QStringList fresh;
  const auto make = [&](const QString& name, bool withLock, mode_t mode = 0700) {
    const QString folder = shared.path() + "/" + name;
    tvtest::writeFile(folder + "/Backup/bckp.vkmbckp", "x");
    if (withLock) tvtest::writeFile(folder + "/.owner.lock", "");
    ::chmod(QFile::encodeName(folder).constData(), mode);
    return folder;
  };
  struct Case {
    QString name;
    bool stays;
  };
  QList<Case> cases;
  make("tallyvane-Dead01", true);
  cases << Case{"tallyvane-Dead01", false};
  // Its process lives: it holds the lock.
  const int held = ::open(QFile::encodeName(make("tallyvane-Live01", true) + "/.owner.lock").constData(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  cases << Case{"tallyvane-Live01", true};
  // No lock file: being made right now, or killed before its lock (the lock
  // file made but not yet locked and named, or not even that) a while ago.
  make("tallyvane-NoLck1", false);
  fresh << "tallyvane-NoLck1";
  cases << Case{"tallyvane-NoLck1", true};
  make("tallyvane-NoLck2", false);
  cases << Case{"tallyvane-NoLck2", false};
  tvtest::writeFile(make("tallyvane-NoLck3", false) + "/.owner.lock.new", "");
  cases << Case{"tallyvane-NoLck3", false};
  // Not a private folder, another name, a link to a stale folder.
  make("tallyvane-Open01", true, 0755);
  cases << Case{"tallyvane-Open01", true};
  make("tallyvane-TooLong1", true);
  cases << Case{"tallyvane-TooLong1", true};
  make("other-Dead01", true);
  cases << Case{"other-Dead01", true};
  tvtest::writeFile(outside.path() + "/stale/.owner.lock", "");
  ::chmod(QFile::encodeName(outside.path() + "/stale").constData(), 0700);
  ASSERT_TRUE(QFile::link(outside.path() + "/stale", shared.path() + "/tallyvane-Link01"));
  cases << Case{"tallyvane-Link01", true};
  // A lock file that is a link to a file elsewhere.
  make("tallyvane-LnkLck", false);
  ASSERT_TRUE(QFile::link(outside.path() + "/precious", shared.path() + "/tallyvane-LnkLck/.owner.lock"));
  cases << Case{"tallyvane-LnkLck", true};
  // Another user's: root could remove it, and must not.
  if (::geteuid() == 0) {
    const QString theirs = make("tallyvane-Their1", true);
    ASSERT_EQ(QProcess::execute("chown", {"-R", "65534", theirs}), 0);
    cases << Case{"tallyvane-Their1", true};
  }

  for (const Case& c : cases)
    if (!fresh.contains(c.name) && !QFileInfo(shared.path() + "/" + c.name).isSymLink()) age(shared.path() + "/" + c.name, 120);

  EXPECT_EQ(tv::paths::removeStaleTemporaryDirectories(), 3);
  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(shared.path() + "/" + c.name), c.stays) << c.name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(outside.path() + "/stale/.owner.lock"));
  EXPECT_EQ(tvtest::readFile(outside.path() + "/precious"), "keep");

  // Once its process is gone, the live one's goes too.
  ::close(held);
  EXPECT_EQ(tv::paths::removeStaleTemporaryDirectories(), 1);
  EXPECT_FALSE(QFileInfo::exists(shared.path() + "/tallyvane-Live01"));
  // This process's own folder is in use (made here anew).
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString own = tv::paths::temporaryDirectory();
  ASSERT_EQ(QFileInfo(own).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
  EXPECT_EQ(tv::paths::removeStaleTemporaryDirectories(), 0);
  EXPECT_TRUE(QFileInfo(own).isDir());
}

// In a shared folder without the sticky bit another user can swap a checked
// folder for a link: what is removed is still the folder checked.
TEST(TemporaryDirectory, AStaleFolderSwappedForALinkLeadsNowhereElse) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  QTemporaryDir outside;
  for (const char* name : {"a", "b", "sub/c"}) tvtest::writeFile(outside.path() + "/" + name, "keep");
  const QString stale = shared.path() + "/tallyvane-Dead02";
  tvtest::writeFile(stale + "/.owner.lock", "");
  tvtest::writeFile(stale + "/Backup/bckp.vkmbckp", "x");
  ::chmod(QFile::encodeName(stale).constData(), 0700);
  const QString moved = shared.path() + "/moved-away";
  int swaps = 0;
  tv::paths::setStaleFolderCheckedHook([&](const QString& folder) {
    ASSERT_EQ(folder, stale);
    ASSERT_TRUE(QDir().rename(stale, moved));
    ASSERT_TRUE(QFile::link(outside.path(), stale));
    ++swaps;
  });
  tv::paths::removeStaleTemporaryDirectories();
  tv::paths::setStaleFolderCheckedHook({});
  ASSERT_EQ(swaps, 1);
  for (const char* name : {"a", "b", "sub/c"})
    EXPECT_EQ(tvtest::readFile(outside.path() + "/" + name), "keep") << name;
  EXPECT_TRUE(QFileInfo(stale).isSymLink()) << "the link stays";
  // What went was inside the folder checked.
  EXPECT_FALSE(QFileInfo::exists(moved + "/Backup/bckp.vkmbckp"));
}

// A folder its process cannot lock (no room for the lock file) was used
// unlocked: another start's sweep takes such a folder for a leftover. It is
// removed instead, and the process goes without one.
TEST(TemporaryDirectory, AFolderThatCannotBeLockedIsNotUsed) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  // No file can be made new: the lock file's open (O_EXCL) answers ENOSPC.
  const tvtest::ChildCheck run = tvtest::inChildWhereCallsFail({SYS_openat, 2, O_EXCL, ENOSPC}, [&] {
    tvtest::LogCapture log;
    const QString made = tv::paths::temporaryDirectory();
    const QStringList left = QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const bool said = log.contains("Cannot lock a temporary folder") && log.contains(strerror(ENOSPC));
    if (made.isEmpty() && left.isEmpty() && said) return true;
    fprintf(stderr, "failed: made \"%s\", left \"%s\", log \"%s\"\n", qPrintable(made), qPrintable(left.join(", ")),
            qPrintable(log.lines().join(" | ")));
    return false;
  });
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_TRUE(run.passed) << run.why.toStdString();
}

// Paths in the temporary folder go through the folder made: in a shared
// temporary folder without the sticky bit another user can swap its name for
// a link to a folder of this user's once it was checked.
TEST(TemporaryDirectory, ItsPathsLeadOnlyIntoTheFolderMade) {
  QTemporaryDir shared;
  tvtest::ScopedEnv tmp("TMPDIR", shared.path());
  QTemporaryDir outside;
  tvtest::writeFile(outside.path() + "/f", "keep");
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString folder = tv::paths::temporaryDirectory();
  ASSERT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
  ASSERT_TRUE(QFile::link(outside.path(), folder + "/link"));
  ASSERT_TRUE(QFile::link(outside.path() + "/f", folder + "/fileLink"));

  EXPECT_TRUE(tv::paths::makeTemporaryFolder(folder + "/a/b"));
  EXPECT_EQ(modeOf(folder + "/a/b"), 0700u);
  {
    QFile file;
    ASSERT_TRUE(tv::paths::openTemporaryFile(file, folder + "/a/b/f", QIODevice::WriteOnly));
    file.write("mine");
  }
  EXPECT_EQ(modeOf(folder + "/a/b/f"), 0600u);
  // Refused: outside the folder, not plain, through a link or onto one.
  struct Refused {
    QString path;
    bool named;  // a plain name in the folder, which leads elsewhere
  };
  const Refused refused[] = {{shared.path() + "/f", false},     {folder, false},
                             {folder + "/", false},             {folder + "/a/../../f", false},
                             {folder + "/./f", false},          {folder + "/a//f", false},
                             {folder + "/link/f", true},        {folder + "/fileLink", true}};
  for (const auto& [path, named] : refused) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(tv::paths::isInTemporaryDirectory(path), named);
    QFile file;
    EXPECT_FALSE(tv::paths::openTemporaryFile(file, path, QIODevice::WriteOnly));
    EXPECT_FALSE(tv::paths::makeTemporaryFolder(path));
  }
  EXPECT_TRUE(tv::paths::isInTemporaryDirectory(folder + "/a/b/f"));
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"f"});
  EXPECT_EQ(tvtest::readFile(outside.path() + "/f"), "keep");

  // Swapped for a link: what is made and read is in the folder made, now
  // under another name.
  const QString moved = shared.path() + "/moved-away";
  ASSERT_TRUE(QDir().rename(folder, moved));
  ASSERT_TRUE(QFile::link(outside.path(), folder));
  EXPECT_TRUE(tv::paths::makeTemporaryFolder(folder + "/c"));
  {
    QFile file;
    ASSERT_TRUE(tv::paths::openTemporaryFile(file, folder + "/a/b/f", QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
  }
  EXPECT_TRUE(QFileInfo(moved + "/c").isDir());
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"f"});

  // Removed as at an exit: what is inside goes, the link stays.
  tv::paths::removeTemporaryDirectory();
  EXPECT_TRUE(QFileInfo(folder).isSymLink());
  EXPECT_TRUE(QDir(moved).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
  EXPECT_EQ(tvtest::readFile(outside.path() + "/f"), "keep");
  QFile file;
  EXPECT_FALSE(tv::paths::openTemporaryFile(file, folder + "/a/b/f", QIODevice::ReadOnly)) << "no folder is kept";
  QFile::remove(folder);
  QDir(moved).removeRecursively();
}

// A folder another program makes (the login manager's /run/user/<uid>) is
// taken as it is when it is this user's own real folder closed to group and
// others, whatever the owner's own bits are; a bit for anyone else, a link or
// a file is refused.
TEST(PrivateFolder, IsClosedToGroupAndOthersWhateverTheOwnersBits) {
  QTemporaryDir dir, elsewhere;
  const QString path = dir.path() + "/user";
  const QByteArray name = QFile::encodeName(path);
  struct Case {
    const char* name;
    std::function<void()> make;
    bool isPrivate;
  };
  const auto folder = [&](mode_t mode) {
    return [&, mode] { ::mkdir(name.constData(), 0700), ::chmod(name.constData(), mode); };
  };
  const Case cases[] = {
      {"0700", folder(0700), true},
      {"0500: the owner may not write", folder(0500), true},
      {"0300: the owner may not list", folder(0300), true},
      {"0710: the group may enter", folder(0710), false},
      {"0701: others may enter", folder(0701), false},
      {"0740: the group may list", folder(0740), false},
      {"a link to a private folder", [&] { QFile::link(elsewhere.path(), path); }, false},
      {"a file", [&] { tvtest::writeFile(path, ""), ::chmod(name.constData(), 0700); }, false},
      {"missing", [] {}, false},
  };
  ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(name.constData(), 0700);
    QDir(path).removeRecursively();
    QFile::remove(path);
    c.make();
    EXPECT_EQ(tv::paths::isPrivateFolder(path), c.isPrivate);
  }
}

}  // namespace

namespace {

// The user's Library as a sandboxed program finds it: five folders up from a
// container's Application Support folder, however the path is written.
TEST(Paths, TheLibraryAboveAContainersApplicationSupport) {
  const std::pair<const char*, const char*> cases[] = {
      {"/h/Library/Containers/com.x/Data/Library/Application Support", "/h/Library"},
      {"/h/Library/Containers/com.x/Data/Library/Application Support/", "/h/Library"},
      {"/h/Library//Containers/com.x/./Data/Library/Application Support", "/h/Library"},
      {"/Containers/com.x/Data/Library/Application Support", "/"},
      {"", ""},
  };
  for (const auto& [support, library] : cases)
    EXPECT_EQ(tv::paths::libraryAboveApplicationSupport(QString::fromUtf8(support)), QString::fromUtf8(library))
        << support;
}

}  // namespace
