// The login-item launcher: the host's path from its own, the running hosts
// it finds, and what it starts and logs.
#include "launcher/AppDelegate.h"
#include "platform/bundle/Workspace.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/companions/CompanionsSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kStart = "Tally Vane Login Helper Start Running";
const QString kAlready = "Tally Vane Already Running";
const QString kStop = "Tally Vane Login Helper Stop Running";

TEST(LauncherPaths, TheHostsExecutableLiesThreeLevelsUpFromTheLauncher) {
  const struct {
    QString launcher, host;
  } cases[] = {
      {"/opt/x/Tally Vane.app/Contents/Library/LoginItems/tallyvaneHelper.app",
       "/opt/x/Tally Vane.app/Contents/MacOS/Tally Vane"},
      {"/opt/x/Other.app/Contents/Library/LoginItems/tallyvaneHelper.app/",
       "/opt/x/Other.app/Contents/MacOS/Tally Vane"},
      // Moved out of LoginItems: the path names no host any more.
      {"/home/u/Desktop/tallyvaneHelper.app", "/home/MacOS/Tally Vane"},
      {"/tallyvaneHelper.app", "MacOS/Tally Vane"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppDelegate::hostExecutablePath(c.launcher), c.host) << c.launcher.toStdString();
}

TEST(LauncherPaths, APathInsideABundleStartsThatBundlesExecutable) {
  QTemporaryDir dir;
  const QString app = dir.path() + "/Tally Vane.app";
  companions::makeBundle(app, "com.brantholm.tallyvane", "tallyvane");
  QDir().mkpath(dir.path() + "/Loose/MacOS");
  const struct {
    QString path, bundle;
  } cases[] = {
      {app + "/Contents/MacOS/Tally Vane", app},  // the file need not exist
      {app + "/Contents/MacOS/tallyvane", app},
      {app, app},
      {app + "/Contents/Resources/x", ""},
      {dir.path() + "/Loose/MacOS/Tally Vane", ""},
      {dir.path() + "/Loose", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::Workspace::applicationBundleOfPath(c.path), c.bundle) << c.path.toStdString();
}

// A fake /proc whose processes run executables in bundles made here, and an
// instance socket of the test's own.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    proc_ = dir_.path() + "/proc";
    QDir().mkpath(proc_);
    procEnv_ = std::make_unique<tvtest::ScopedEnv>("TALLYVANE_PROC_ROOT", proc_);
    tv::Workspace::shared().setLauncher([this](const QString& program, const QStringList&, const QString&) {
      launched_ << program;
      return true;
    });
    app_ = dir_.path() + "/Tally Vane.app";
    companions::makeBundle(app_, "com.brantholm.tallyvane", "tallyvane", "/bin/true");
    launcher_ = app_ + "/Contents/Library/LoginItems/tallyvaneHelper.app";
    companions::makeBundle(launcher_, "com.brantholm.tallyvanehelper", "tallyvaneHelper");
  }
  void TearDown() override { tv::Workspace::shared().setLauncher(nullptr); }

  // A process of `uid` whose /proc entry links to `executable`.
  void addProcess(int pid, const QString& executable, uint uid = ::getuid()) {
    const QString folder = proc_ + "/" + QString::number(pid);
    QDir().mkpath(folder);
    tvtest::writeFile(folder + "/status", QStringLiteral("Name:\tx\nUid:\t%1\t%1\t%1\t%1\n").arg(uid).toUtf8());
    ASSERT_TRUE(QFile::link(executable, folder + "/exe"));
  }
  QString bundle(const QString& name, const QString& identifier) {
    const QString path = dir_.path() + "/copies/" + name;
    companions::makeBundle(path, identifier, "tallyvane");
    return path + "/Contents/MacOS/tallyvane";
  }

  // Runs the launcher's launch; answers its log lines.
  QStringList launch(const QString& launcherBundle, bool* terminated) {
    tvtest::LogCapture log;
    AppDelegate delegate;
    delegate.setBundlePath(launcherBundle);
    *terminated = false;
    delegate.setTerminator([terminated] { *terminated = true; });
    delegate.applicationWillFinishLaunching();
    return log.lines();
  }

  QTemporaryDir dir_;
  companions::PrivateRuntime runtime_;  // no instance of the machine's own is ever seen
  QString proc_, app_, launcher_;
  std::unique_ptr<tvtest::ScopedEnv> procEnv_;
  QStringList launched_;
};

// Running means holding this user's instance socket, as the single instance
// itself decides; a host process elsewhere (another home or runtime folder)
// never answers this socket, so the host starts regardless of it.
TEST_F(Launcher, StartsTheHostUnlessAnInstanceHoldsThisUsersSocket) {
  enum class Other { Nothing, HostElsewhere, Listening, Starting };
  struct Case {
    const char* what;
    Other other;
    bool starts;
  };
  const Case cases[] = {
      {"nothing runs", Other::Nothing, true},
      {"a host runs with another runtime folder", Other::HostElsewhere, true},
      {"an instance listens", Other::Listening, false},
      {"an instance is starting (its lock taken, no socket yet)", Other::Starting, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    companions::PrivateRuntime runtime;
    QDir(proc_).removeRecursively();
    QDir().mkpath(proc_);
    launched_.clear();
    tv::SingleInstance instance(AppDelegate::kInstanceName);
    int lock = -1;
    if (c.other == Other::HostElsewhere) addProcess(100, bundle("Copy.app", "com.brantholm.tallyvane"));
    if (c.other == Other::Listening) { ASSERT_TRUE(instance.listen()); }
    if (c.other == Other::Starting) {
      QDir().mkpath(QFileInfo(runtime.socketPath()).path());
      lock = ::open(QFile::encodeName(runtime.socketPath() + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    bool terminated = false;
    const QStringList log = launch(launcher_, &terminated);
    EXPECT_TRUE(terminated);
    if (c.starts) {
      EXPECT_EQ(log, (QStringList{kStart, "App To Launch : " + app_ + "/Contents/MacOS/Tally Vane", kStop}));
      // The derived path starts the bundle's own executable.
      EXPECT_EQ(launched_, QStringList{app_ + "/Contents/MacOS/tallyvane"});
    } else {
      EXPECT_EQ(log, (QStringList{kStart, kAlready, kStop}));
      EXPECT_TRUE(launched_.isEmpty()) << launched_.join(", ").toStdString();
    }
    if (lock >= 0) ::close(lock);
  }
}

// The workspace's running applications over a fake /proc: the user's
// processes whose executable lies in a bundle, also once it was replaced.
TEST_F(Launcher, RunningApplicationsAreTheUsersBundledProcesses) {
  addProcess(200, bundle("Other.app", "com.brantholm.other"));
  // The host's identifier, but another user's process.
  addProcess(201, bundle("Theirs.app", "com.brantholm.tallyvane"), ::getuid() + 1);
  // The host's executable name outside any bundle.
  addProcess(202, dir_.path() + "/bin/tallyvane");
  // A bundle whose Info.plist names no identifier.
  addProcess(203, bundle("Nameless.app", ""));
  addProcess(204, bundle("Replaced.app", "com.brantholm.tallyvane") + " (deleted)");
  const QList<tv::RunningApplication> running = tv::Workspace::shared().runningApplications();
  ASSERT_EQ(running.size(), 3);  // 201 is another user's, 202 lies in no bundle
  EXPECT_EQ(running[0].processIdentifier, 200);
  EXPECT_EQ(running[0].bundleIdentifier, "com.brantholm.other");
  EXPECT_EQ(running[1].bundleIdentifier, "");
  EXPECT_EQ(running[2].bundleIdentifier, "com.brantholm.tallyvane");
}

TEST_F(Launcher, AMovedLauncherLogsThePathAndStartsNothing) {
  const QString moved = dir_.path() + "/Desktop/stuff/tallyvaneHelper.app";
  companions::makeBundle(moved, "com.brantholm.tallyvanehelper", "tallyvaneHelper");
  bool terminated = false;
  EXPECT_EQ(launch(moved, &terminated),
            (QStringList{kStart, "App To Launch : " + dir_.path() + "/MacOS/Tally Vane", kStop}));
  EXPECT_TRUE(launched_.isEmpty());
  EXPECT_TRUE(terminated);
}

// The host really starts: a stand-in in the bundle writes a marker.
TEST_F(Launcher, WithoutARunningHostTheHostStarts) {
  tv::Workspace::shared().setLauncher(nullptr);
  const QString marker = dir_.path() + "/started";
  const QString script = app_ + "/Contents/MacOS/tallyvane";
  tvtest::writeFile(script, "#!/bin/sh\necho \"$@\" > \"$TV_LAUNCHER_MARKER\"\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  tvtest::ScopedEnv env("TV_LAUNCHER_MARKER", marker);
  bool terminated = false;
  EXPECT_EQ(launch(launcher_, &terminated),
            (QStringList{kStart, "App To Launch : " + app_ + "/Contents/MacOS/Tally Vane", kStop}));
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(marker); }));
}

// The running applications on the real /proc: a process started from a
// bundle is found with that bundle's identifier, also once its executable
// was deleted.
TEST(RunningApplications, AreTheUsersProcessesWhoseExecutableLiesInABundle) {
  QTemporaryDir dir;
  const QString identifier = QStringLiteral("com.x.companions.%1").arg(::getpid());
  // The kernel names the executable by its real path.
  const QString app = QFileInfo(dir.path()).canonicalFilePath() + "/Sleeper.app";
  companions::makeBundle(app, identifier, "sleeper", "/bin/sleep");
  QProcess sleeper;
  sleeper.start(app + "/Contents/MacOS/sleeper", {"30"});
  ASSERT_TRUE(sleeper.waitForStarted(tvtest::kPatienceMs));
  const auto find = [&]() -> tv::RunningApplication {
    for (const tv::RunningApplication& a : tv::Workspace::shared().runningApplications())
      if (a.processIdentifier == sleeper.processId()) return a;
    return {};
  };
  tv::RunningApplication found = find();
  EXPECT_EQ(found.bundleIdentifier, identifier);
  EXPECT_EQ(found.bundlePath, app);
  EXPECT_EQ(found.executablePath, app + "/Contents/MacOS/sleeper");
  ASSERT_TRUE(QFile::remove(app + "/Contents/MacOS/sleeper"));
  found = find();
  EXPECT_EQ(found.bundleIdentifier, identifier);
  EXPECT_EQ(found.executablePath, app + "/Contents/MacOS/sleeper");
  sleeper.kill();
  sleeper.waitForFinished(tvtest::kPatienceMs);
}

}  // namespace
