#include "platform/core/Paths.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <functional>
#include <thread>

TEST(UserNotifications, ReachTheServerWithTitleBodyAndActions) {
  ASSERT_FALSE(tvtest::privateBusAddress().isEmpty());
  tvtest::NotificationServerOnBus onBus;
  ASSERT_TRUE(onBus.ok);
  auto& fake = onBus.server;

  auto& center = tv::UserNotificationCenter::defaultCenter();
  center.clearRecord();
  EXPECT_TRUE(center.deliver({"CPU usage is high", "", true, true, "Close", false}));
  EXPECT_TRUE(center.deliver({"GPU Changed", "Now using the discrete card", true, false, {}, false}));
  ASSERT_TRUE(tvtest::waitFor([&] { return fake.calls.size() == 2; }));
  EXPECT_EQ(fake.calls[0].summary, "CPU usage is high");
  EXPECT_EQ(fake.calls[0].body, "");
  EXPECT_EQ(fake.calls[0].actions, (QStringList{"default", "Close"}));
  EXPECT_TRUE(fake.calls[0].hints.contains("sound-name"));
  EXPECT_EQ(fake.calls[1].body, "Now using the discrete card");
  EXPECT_TRUE(fake.calls[1].actions.isEmpty());
}

// The icon a notification names: the desktop entry's where the icon theme
// holds it, else the application's own file, else none.
TEST(UserNotifications, NameTheApplicationsIcon) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const QString file = data.path() + "/bundle/AppIcon.svg";
  tvtest::writeFile(file, "<svg xmlns='http://www.w3.org/2000/svg'/>");
  tvtest::ScopedEnv home("XDG_DATA_HOME", data.path() + "/home");
  tvtest::ScopedEnv dirs("XDG_DATA_DIRS", data.path() + "/system");
  struct Case {
    const char* what;
    const char* installed;  // relative to the data folders, or null
    QString file;
    QString expected;
  };
  const QString url = QUrl::fromLocalFile(file).toString();
  const Case cases[] = {
      {"installed as SVG for the user", "home/icons/hicolor/scalable/apps/tallyvane.svg", file, "tallyvane"},
      {"installed as PNG for everyone", "system/icons/hicolor/256x256/apps/tallyvane.png", file, "tallyvane"},
      {"not installed: the file", nullptr, file, url},
      {"not installed, no file", nullptr, data.path() + "/none.svg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(data.path() + "/home").removeRecursively();
    QDir(data.path() + "/system").removeRecursively();
    if (c.installed) tvtest::writeFile(data.path() + "/" + c.installed, "icon");
    EXPECT_EQ(tv::UserNotificationCenter::applicationIcon("tallyvane", c.file), c.expected);
  }

  // And the server is given it.
  tvtest::writeFile(data.path() + "/home/icons/hicolor/scalable/apps/tallyvane.svg", "icon");
  tvtest::NotificationServerOnBus onBus;
  ASSERT_TRUE(onBus.ok);
  EXPECT_TRUE(tv::UserNotificationCenter::defaultCenter().deliver({"Disk almost full", "", false, false, {}, false}));
  ASSERT_TRUE(tvtest::waitFor([&] { return onBus.server.calls.size() == 1; }));
  EXPECT_EQ(onBus.server.calls[0].icon, "tallyvane");
  EXPECT_EQ(onBus.server.calls[0].appName, "Tally Vane");
}

TEST(UserNotifications, WithoutAServerTheyAreRecordedOnly) {
  auto& center = tv::UserNotificationCenter::defaultCenter();
  center.clearRecord();
  // Sent without asking first whether a server runs: nobody answers.
  EXPECT_TRUE(center.deliver({"Alone", "", true, false, {}, false}));
  ASSERT_EQ(center.deliveredNotifications().size(), 1);
  EXPECT_EQ(center.deliveredNotifications()[0].title, "Alone");
}

// Nobody serving notifications (a GNOME without its notification service) is
// said in one line, once until a server takes one again.
TEST(UserNotifications, ASessionWithoutAServerIsSaidOnce) {
  auto& center = tv::UserNotificationCenter::defaultCenter();
  center.clearRecord();
  const QString said = QStringLiteral("Notifications are not shown: the desktop's notification server");
  const auto times = [&](const tvtest::LogCapture& log) { return log.lines().filter(said).size(); };
  {
    tvtest::LogCapture log;
    EXPECT_TRUE(center.deliver({"First", "", true, false, {}, false}));
    ASSERT_TRUE(tvtest::waitFor([&] { return times(log) == 1; }));
    EXPECT_TRUE(log.contains("org.freedesktop.DBus.Error.ServiceUnknown") ||
                log.contains("org.freedesktop.DBus.Error.NameHasNoOwner"))
        << log.lines().join('\n').toStdString();
    // Each answer is heard, in order: the third comes after the second.
    EXPECT_TRUE(center.deliver({"Second", "", true, false, {}, false}));
    tvtest::NotificationServerOnBus onBus;
    ASSERT_TRUE(onBus.ok);
    EXPECT_TRUE(center.deliver({"Third", "", true, false, {}, false}));
    ASSERT_TRUE(tvtest::waitFor([&] { return onBus.server.calls.size() == 1; }));
    tvtest::settle();
    EXPECT_EQ(times(log), 1);
  }
  // A server took one: the next that none takes is said again.
  tvtest::LogCapture log;
  EXPECT_TRUE(center.deliver({"Fourth", "", true, false, {}, false}));
  ASSERT_TRUE(tvtest::waitFor([&] { return times(log) == 1; }));
}

namespace {
class Shortcuts : public tvtest::HomeTest {
 protected:
  QString install(const QString& name, const QByteArray& body) {
    const QString path = tv::shortcuts::folder() + "/" + name;
    tvtest::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
};
}  // namespace

TEST_F(Shortcuts, RunWithTheNameAsOneArgumentAndOutputDiscarded) {
  const QString out = home.path() + "/args.txt";
  // A chatty shortcut must not block on output nobody reads.
  install("Low Battery Alert", "head -c 1000000 /dev/zero; printf '%s\\n' \"$@\" > '" + out.toUtf8() + "'\n");
  ASSERT_TRUE(tv::shortcuts::run("Low Battery Alert"));
  ASSERT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(out).endsWith("\n"); }));
  EXPECT_EQ(tvtest::readFile(out), "run\nLow Battery Alert\n");
}

TEST_F(Shortcuts, NamesThatLeaveTheFolderAreRefusedAndMissingProgramsFailQuietly) {
  const QString marker = home.path() + "/ran";
  install("../escape", "touch '" + marker.toUtf8() + "'\n");
  for (const QString& name : {QString("../escape"), QString(".."), QString("."), QString(""), QString("a/b"),
                              QString("/bin/sh")}) {
    EXPECT_FALSE(tv::shortcuts::isPlainName(name)) << name.toStdString();
    EXPECT_FALSE(tv::shortcuts::run(name));
  }
  EXPECT_FALSE(tv::shortcuts::runNow("Not Installed"));
  EXPECT_TRUE(tv::shortcuts::run("Not Installed"));  // the caller never learns the outcome
  tvtest::spin(100);
  EXPECT_FALSE(QFile::exists(marker));
}


TEST(SingleInstance, ASecondStartHandsItsArgumentsToTheFirst) {
  tv::SingleInstance first("test-instance");
  ASSERT_TRUE(first.listen());
  QStringList received;
  QObject::connect(&first, &tv::SingleInstance::messageReceived, [&](const QStringList& a) { received = a; });

  // The sender blocks while waiting for the answer, so it runs off the main thread.
  std::atomic<int> handed{-1};
  std::thread second([&] {
    tv::SingleInstance other("test-instance");
    handed = other.sendToPrimary({"tallyvane://auth?code=1"}, tvtest::kPatienceMs) ? 1 : 0;
  });
  ASSERT_TRUE(tvtest::waitFor([&] { return handed.load() >= 0; }));
  second.join();
  EXPECT_EQ(handed.load(), 1);
  EXPECT_EQ(received, QStringList{"tallyvane://auth?code=1"});
  EXPECT_EQ(QFileInfo(tv::SingleInstance::runtimeFolder()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(SingleInstance, AStaleSocketIsTakenOver) {
  const QString path = tv::SingleInstance("stale-instance").socketPath();
  tvtest::writeFile(path, "");  // left by a crashed instance
  tv::SingleInstance first("stale-instance");
  EXPECT_TRUE(first.listen());
  tv::SingleInstance second("stale-instance");
  std::atomic<int> listened{-1};
  std::thread t([&] { listened = second.listen() ? 1 : 0; });
  ASSERT_TRUE(tvtest::waitFor([&] { return listened.load() >= 0; }));
  t.join();
  EXPECT_EQ(listened.load(), 0) << "a running instance keeps its socket";
}

// Whether an instance runs is whether one holds the socket's lock; asking
// takes that lock for a moment, which must never make a start fail.
TEST(SingleInstance, AskingWhetherOneRunsNeverTurnsAStartAway) {
  tv::SingleInstance probe("probed-instance");
  EXPECT_FALSE(probe.isRunning());
  std::atomic<bool> stop{false};
  std::thread asker([&] {
    while (!stop) probe.isRunning();
  });
  int listened = 0;
  for (int i = 0; i < 200; ++i) {
    tv::SingleInstance start("probed-instance");
    if (start.listen()) ++listened;
  }
  stop = true;
  asker.join();
  EXPECT_EQ(listened, 200);
  tv::SingleInstance primary("probed-instance");
  ASSERT_TRUE(primary.listen());
  EXPECT_TRUE(probe.isRunning());
  primary.close();
  EXPECT_FALSE(probe.isRunning());
}

// Only a regular file is the lock. A FIFO in its place held the launcher and
// the Shortcuts command for good when they asked whether one runs; anything
// but a regular file there let every start run, beside the others.
TEST(SingleInstance, WhatIsNoRegularFileInTheLocksPlaceIsReplaced) {
  const QString elsewhere = tv::SingleInstance::runtimeFolder() + "/elsewhere-lock-target";
  tvtest::writeFile(elsewhere, "keep");
  struct Case {
    const char* what;
    std::function<void(const QString& lock)> make;
  };
  const Case cases[] = {
      {"a folder", [](const QString& lock) { ASSERT_TRUE(QDir().mkdir(lock)); }},
      {"a link", [&](const QString& lock) { ASSERT_TRUE(QFile::link(elsewhere, lock)); }},
      {"a dangling link", [](const QString& lock) { ASSERT_TRUE(QFile::link(lock + ".gone", lock)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("odd-lock-%1").arg(&c - cases);
    tv::SingleInstance probe(name);
    c.make(probe.socketPath() + ".lock");
    EXPECT_FALSE(probe.isRunning());
    tv::SingleInstance first(name), second(name);
    EXPECT_TRUE(first.listen()) << first.error().toStdString();
    EXPECT_FALSE(second.listen()) << "two instances";
    EXPECT_TRUE(second.isRunning());
    EXPECT_TRUE(QFileInfo(probe.socketPath() + ".lock").isFile());
    EXPECT_FALSE(QFileInfo(probe.socketPath() + ".lock").isSymLink());
    first.close();
    QFile::remove(probe.socketPath() + ".lock");
  }
  EXPECT_EQ(tvtest::readFile(elsewhere), "keep") << "a link's target is not the lock";
  QFile::remove(elsewhere);

  {
    tv::SingleInstance probe("fifo-instance");
    const tvtest::StuckFifo fifo(probe.socketPath() + ".lock");
    EXPECT_FALSE(probe.isRunning());
    // Asked while the FIFO is still there (later the lock file takes its place).
    EXPECT_FALSE(fifo.rescued()) << "a look waited on the FIFO";
    tv::SingleInstance first("fifo-instance"), second("fifo-instance");
    EXPECT_TRUE(first.listen()) << first.error().toStdString();
    EXPECT_FALSE(second.listen()) << "two instances";
    EXPECT_TRUE(probe.isRunning());
  }

  // What cannot be taken away is refused with a line saying so, never run beside.
  tv::SingleInstance full("full-folder-lock");
  tvtest::writeFile(full.socketPath() + ".lock/something", "keep");
  EXPECT_FALSE(full.isRunning());
  EXPECT_FALSE(full.listen());
  EXPECT_FALSE(full.holdsLock());
  EXPECT_TRUE(full.error().contains("not a regular file")) << full.error().toStdString();
  EXPECT_EQ(tvtest::readFile(full.socketPath() + ".lock/something"), "keep");
  QDir(full.socketPath() + ".lock").removeRecursively();
}

// No socket can be made (a folder in its place): the start that took the
// lock keeps it, so the next start does not become a second instance.
TEST(SingleInstance, ALockTakenWithoutASocketIsStillHeld) {
  tv::SingleInstance first("no-socket-instance");
  ASSERT_TRUE(QDir().mkpath(first.socketPath() + "/inside"));
  EXPECT_FALSE(first.listen());
  EXPECT_TRUE(first.holdsLock());
  tv::SingleInstance second("no-socket-instance");
  EXPECT_FALSE(second.listen());
  EXPECT_FALSE(second.holdsLock());
  EXPECT_TRUE(second.isRunning());
  // Once the socket can be made, the holder listens on it.
  QDir(first.socketPath()).removeRecursively();
  EXPECT_TRUE(first.listen()) << first.error().toStdString();
  first.close();
  EXPECT_FALSE(first.holdsLock());
  EXPECT_TRUE(second.listen());
}

TEST(SingleInstance, ClosingLetsTheNextStartBecomeThePrimary) {
  tv::SingleInstance first("closing-instance");
  ASSERT_TRUE(first.listen());
  EXPECT_EQ(tv::SingleInstance::listening(), &first);
  first.close();
  EXPECT_EQ(tv::SingleInstance::listening(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(first.socketPath()));
  tv::SingleInstance next("closing-instance");
  EXPECT_TRUE(next.listen()) << "the lock was let go";
  EXPECT_EQ(tv::SingleInstance::listening(), &next);
}
