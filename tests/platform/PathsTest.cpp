// The process's private temporary folder: made 0700 where no one can guess it,
// made anew when it vanished, emptied without following links out of it.
#include "platform/core/Paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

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
  EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
  EXPECT_EQ(tvtest::readFile(outside.path() + "/keep/precious.txt"), "keep");
}

}  // namespace
