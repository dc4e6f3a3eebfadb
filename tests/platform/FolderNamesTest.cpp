// The names in a folder as the system tells them, without reading it again.
#include "platform/core/FolderNames.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// A name made and gone again leaves the state as it was; a name ignored
// never moves it; each name that moved is told; what the state says is what
// a fresh read of the folder says; a folder moved away is watched no more.
TEST(FolderNames, FollowsTheNamesAsTheSystemTellsThem) {
  QTemporaryDir root;
  const QString folder = root.path() + "/watched";
  ASSERT_TRUE(QDir().mkpath(folder));
  tvtest::writeFile(folder + "/a", "");
  const auto ignored = [](QByteArrayView name) { return name.startsWith("ignored"); };
  tv::FolderNames names(ignored);
  ASSERT_TRUE(names.watch(folder));
  const quint64 start = names.state();
  QList<QByteArray> told;
  QObject::connect(&names, &tv::FolderNames::moved, [&](const QList<QByteArray>& moved) { told += moved; });
  // Told of `name` once more than so far, after `act`.
  const auto toldAfter = [&](const QByteArray& name, const std::function<void()>& act) {
    const qsizetype before = told.count(name);
    act();
    return tvtest::waitFor([&] { return told.count(name) > before; });
  };

  ASSERT_TRUE(toldAfter("b", [&] { tvtest::writeFile(folder + "/b", ""); }));
  EXPECT_NE(names.state(), start);
  ASSERT_TRUE(toldAfter("b", [&] { QFile::remove(folder + "/b"); }));
  EXPECT_EQ(names.state(), start) << "what came went again";

  ASSERT_TRUE(toldAfter("ignored.1", [&] { tvtest::writeFile(folder + "/ignored.1", ""); }));
  EXPECT_EQ(names.state(), start);

  ASSERT_TRUE(toldAfter("c", [&] { QFile::rename(folder + "/a", folder + "/c"); }));
  EXPECT_NE(names.state(), start);
  tv::FolderNames fresh(ignored);
  ASSERT_TRUE(fresh.watch(folder));
  EXPECT_EQ(fresh.state(), names.state()) << "as a read of the folder now";

  ASSERT_TRUE(QDir().rename(folder, root.path() + "/moved"));
  EXPECT_TRUE(tvtest::waitFor([&] { return !names.isWatching(); }));
}

}  // namespace
