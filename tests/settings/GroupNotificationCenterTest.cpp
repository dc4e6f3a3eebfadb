/*
 * Checks that notifications pass between observers through files: posting a name rewrites that
 * name's file with a new random key, and a watcher on the file then calls the registered
 * observers. The fixture gives each test its own centre, and counters in the observers record what
 * arrived. Delivery comes after the post returns, so a test that expects calls waits for them, and
 * one that expects silence runs the event loop for a while before reading the counters. Other
 * tests drive removal, sleep and wake, and a container folder that cannot be created.
 */
#include "common/services/YRFileCoord.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <QThread>
#include <functional>

namespace {

// Its methods are found by name at run time, through Qt's meta-object, so renaming one means
// changing the strings given to addObserver as well. Because Q_OBJECT stands in a .cpp file, the
// .moc include at the end is required.
class Observer : public QObject {
  Q_OBJECT
 public:
  int calls = 0, otherCalls = 0;
  QStringList payloads;
  Q_INVOKABLE void changed() { ++calls; }
  Q_INVOKABLE void other() { ++otherCalls; }
  Q_INVOKABLE void withArgument(const QVariant& v) { payloads << (v.isValid() ? v.toString() : "nil"); }
};

class GroupCenter : public tvtest::HomeTest {
 protected:
  // Built as a member, so after the HomeTest base is constructed but before SetUp() runs.
  std::unique_ptr<YRGroupNotificationCenter> center = std::make_unique<YRGroupNotificationCenter>();
  // Posts and waits until the observer count reaches `expected`.
  bool postAndWait(const QString& name, const std::function<bool()>& done) {
    QThread::msleep(2);  // a new modification time
    center->postNotificationName(name);
    return tvtest::waitFor(done);
  }
};

}  // namespace

TEST_F(GroupCenter, RegistrationRules) {
  ASSERT_TRUE(center->isValid());
  Observer a, b;
  center->addObserver(&a, "changed", "N");
  center->addObserver(&a, "changed", "N");  // duplicate: ignored
  center->addObserver(&a, "other", "N");    // other selector: second entry
  center->addObserver(&b, "changed", "N");  // second observer: no second watcher
  center->addObserver(nullptr, "changed", "M");
  center->addObserver(&a, "", "M");
  // Four registrations for N less the duplicate leave three: a/changed, a/other and b/changed.
  EXPECT_EQ(center->observerCount("N"), 3);
  EXPECT_EQ(center->watcherCount(), 1);
  // The null observer and the empty selector are turned away before a list for M is made.
  EXPECT_FALSE(center->hasEntryList("M"));
  // Registering makes sure the file exists, holding a random key only.
  const auto file = tv::plist::readFile(center->urlForNotificationName("N"));
  ASSERT_EQ(file.status, tv::plist::ReadStatus::Ok);
  EXPECT_EQ(file.value.toMap().keys(), QStringList{"randomKey"});
  EXPECT_EQ(file.value.toMap()["randomKey"].toString().size(), 20);
}

TEST_F(GroupCenter, EachPostCallsEveryObserverOnceAndPayloadsAreNeverDelivered) {
  Observer a, b;
  center->addObserver(&a, "changed", "N");
  center->addObserver(&a, "withArgument:", "N");
  center->addObserver(&b, "changed", "N");
  ASSERT_TRUE(postAndWait("N", [&] { return a.calls == 1 && b.calls == 1; }));
  const QByteArray first = tvtest::readFile(center->urlForNotificationName("N"));
  // The counters are running totals, compared exactly: an observer called twice for one post would
  // pass 2 and the wait would fail.
  ASSERT_TRUE(postAndWait("N", [&] { return a.calls == 2 && b.calls == 2; }));
  EXPECT_NE(tvtest::readFile(center->urlForNotificationName("N")), first) << "each post writes a new random key";

  QThread::msleep(2);
  center->postNotificationName("N", QVariantMap{{"secret", "payload"}});
  ASSERT_TRUE(tvtest::waitFor([&] { return a.calls == 3; }));
  EXPECT_TRUE(tvtest::readFile(center->urlForNotificationName("N")).contains("payload"));
  // The payload reaches the file, yet the third call still gets an invalid variant, as the two
  // posts without a payload did.
  EXPECT_EQ(a.payloads, (QStringList{"nil", "nil", "nil"}));

  // A second report of a change already seen calls nobody.
  YRFileCoord* coord = center->watcherForName("N");
  // Reported by hand with the file untouched, so the total has to stay at 3.
  coord->presentedItemDidChange();
  tvtest::spin(50);
  EXPECT_EQ(a.calls, 3);
}

TEST_F(GroupCenter, RemovalByNameDropsEveryObserverAndTheFile) {
  Observer a, b;
  center->addObserver(&a, "changed", "N");
  center->addObserver(&b, "changed", "N");
  center->addObserver(&b, "changed", "K");
  Observer unrelated;
  // This observer was never registered: with a name given, the name alone decides, and both a and
  // b lose their entries.
  center->removeObserver(&unrelated, "N");
  EXPECT_EQ(center->observerCount("N"), 0);
  // The emptied list itself stays, unlike in removal from all names, where a name left without
  // observers loses its list too.
  EXPECT_TRUE(center->hasEntryList("N"));
  EXPECT_FALSE(QFile::exists(center->urlForNotificationName("N")));
  EXPECT_EQ(center->watcherForName("N"), nullptr);
  EXPECT_NE(center->watcherForName("K"), nullptr);
}

TEST_F(GroupCenter, RemovalFromAllNamesKeepsOtherObservers) {
  Observer a, b;
  center->addObserver(&a, "changed", "N");
  center->addObserver(&b, "changed", "N");
  center->addObserver(&a, "changed", "Only");
  center->removeObserver(&a);
  EXPECT_EQ(center->observerCount("N"), 1);
  EXPECT_FALSE(center->hasEntryList("Only"));
  EXPECT_EQ(center->watcherForName("Only"), nullptr);
  EXPECT_FALSE(QFile::exists(center->urlForNotificationName("Only")));
  // Removing "Only"'s file is no post of N.
  tvtest::spin(100);
  EXPECT_EQ(b.calls, 0);
  ASSERT_TRUE(postAndWait("N", [&] { return b.calls == 1; }));
  EXPECT_EQ(a.calls, 0);
}

TEST_F(GroupCenter, OnlyANewStateOfItsFileCallsANamesObservers) {
  Observer a;
  center->addObserver(&a, "changed", "N");
  const QString file = center->urlForNotificationName("N");
  const QString folder = center->notificationsFolderURL();
  // Keeps the file's modification time across `change`: two posts in one tick.
  auto sameTick = [&](const std::function<void()>& change) {
    // Taken before the change, since afterwards the old times are gone.
    struct ::stat before {};
    ::stat(QFile::encodeName(file).constData(), &before);
    change();
    const struct ::timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    int calls;
  } cases[] = {
      {"another name's post", [&] { center->postNotificationName("Other"); }, 0},
      {"a temporary file", [&] { tvtest::writeFile(folder + "/N.tmp", "x"); }, 0},
      {"a replacement within one tick",
       [&] {
         // The bytes and modification time stay the same; what differs is the inode, as the new
         // file is created while the old one still exists.
         sameTick([&] {
           tvtest::writeFile(folder + "/N.new", tvtest::readFile(file));
           ::rename(QFile::encodeName(folder + "/N.new").constData(), QFile::encodeName(file).constData());
         });
       },
       1},
      {"a longer rewrite in place within one tick",
       [&] { sameTick([&] { tvtest::writeFile(file, tvtest::readFile(file) + "\n"); }); }, 1},
      {"the file's removal", [&] { QFile::remove(file); }, 0},
      {"the file back", [&] { center->postNotificationName("N"); }, 1},
  };
  // The rows share one file and run in order: the last one needs the file removed by the row
  // before it.
  for (const auto& c : cases) {
    a.calls = 0;
    c.change();
    // A wait for zero calls would succeed at once and prove nothing, so those rows rely on the
    // spin below, which also catches a surplus call in the others.
    if (c.calls) {
      EXPECT_TRUE(tvtest::waitFor([&] { return a.calls == c.calls; })) << c.what;
    }
    tvtest::spin(100);
    EXPECT_EQ(a.calls, c.calls) << c.what;
  }
}

TEST_F(GroupCenter, SleepDeletesTheFilesAndWakeWatchesEveryNameAgain) {
  Observer a;
  center->addObserver(&a, "changed", "N");
  center->addObserver(&a, "other", "K");
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceWillSleep);
  EXPECT_EQ(center->watcherCount(), 0);
  EXPECT_FALSE(QFile::exists(center->urlForNotificationName("N")));
  // Registrations outlive the watchers, which lets waking rebuild them without the observers
  // registering again.
  EXPECT_EQ(center->observerCount("N"), 1);

  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceDidWake);
  // A repeated wake must not add watchers: N and K still give two.
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceDidWake);
  EXPECT_EQ(center->watcherCount(), 2);
  ASSERT_TRUE(postAndWait("N", [&] { return a.calls == 1; }));
  EXPECT_TRUE(QFile::exists(center->urlForNotificationName("N")));
  ASSERT_TRUE(postAndWait("K", [&] { return a.otherCalls == 1; }));
}

TEST(GroupCenterContainer, UnusableContainerIgnoresPostsAndObservers) {
  tvtest::TempHome home;
  // A file where the group container should be: the folder cannot be made.
  tvtest::writeFile(home.path() + "/Library/Group Containers", "in the way");
  YRGroupNotificationCenter center;
  EXPECT_FALSE(center.isValid());
  Observer a;
  center.addObserver(&a, "changed", "N");
  center.postNotificationName("N");
  EXPECT_EQ(center.watcherCount(), 0);
  EXPECT_FALSE(center.hasEntryList("N"));
  // Static, so it works without a usable container; the length matches the randomKey stored by a
  // registration.
  EXPECT_EQ(YRGroupNotificationCenter::generateRandomInternalRef().size(), 20);
}

#include "GroupNotificationCenterTest.moc"
