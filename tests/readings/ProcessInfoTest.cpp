#include "common/services/YRProcessExtraManager.h"
#include "common/services/YRProcessInfo.h"
#include "platform/bundle/ClassRegistry.h"
#include "tests/readings/ReadingsSupport.h"
#include "tests/support/FakeProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProcessInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.copy(QStringLiteral("proc-tree"), QStringLiteral("proc"));
    env = std::make_unique<readings::ScopedEnv>("TALLYVANE_PROC_ROOT", tree.path(QStringLiteral("proc")));
  }
  readings::Tree tree;
  std::unique_ptr<readings::ScopedEnv> env;
};

// The private module's class, as the manager finds it by name.
class FakeExtra : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE int extraParentForPid(int pid) { return parents.value(pid, 1); }
  Q_INVOKABLE float gpuFPS() { return 59.5f; }
  Q_INVOKABLE int systemBlueToothState() { return state; }
  Q_INVOKABLE void systemBlueToothSetState(bool on) { state = on ? 1 : 0; }
  QMap<int, int> parents;
  int state = 0;
};

}  // namespace

// The private module's class as its library registers it.
class YRProcessExtra : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE float gpuFPS() { return 30.0f; }
};
TV_REGISTER_CLASS(YRProcessExtra)

namespace {

TEST_F(ProcessInfoTest, TheUsersTreeHasTopLevelProcessesAndTheirChildren) {
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  // 1100's parent is the user's service manager (1000): a tree of its own;
  // 1200's parent (900) is not among the user's processes: top-level too; the
  // terminal's shell (1101) leads a session of its own and vim (1102) is its
  // job: entries of their own; 1500's stat cannot be read: no parent known;
  // the kernel thread and the zombie have no memory and are not listed.
  const YRProcessTree expected = {
      {1, {}}, {1000, {}}, {1100, {}}, {1101, {}}, {1102, {}}, {1200, {1201}}, {1400, {}}, {1500, {}},
  };
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(YRProcessInfo::runningUserProcesses(), (QList<int>{1500, 1400, 1201, 1200, 1102, 1101, 1100, 1000, 1}));
  EXPECT_EQ(YRProcessInfo::runningProcesses().size(), 11);
  EXPECT_EQ(YRProcessInfo::recentProcessCount(), 11);
  // Everyone's processes: the kernel thread is there, its parent below 2.
  EXPECT_TRUE(YRProcessInfo::runningParentProcesses().contains(2));
}

// Process trees of real desktops as tables (pids, parents, process groups and
// sessions as they are there). Every process counts in exactly one entry, and
// each busy or large one in the entry a user looks for: the application's, or
// its own when it is a command the user ran, never the desktop's plumbing's.
TEST(ProcessTreeTest, EveryBusyProcessCountsInTheEntryAUserLooksFor) {
  constexpr int pts = 34816, tty2 = 1026;  // /dev/pts/0, /dev/tty2
  struct Row {
    int pid, ppid;
    const char* comm;
    int pgrp = 0, session = 0, tty = 0;  // 0: the parent's
  };
  struct Desktop {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::pair<int, int>> countedIn;  // busy or large process -> its entry
  };
  const Desktop desktops[] = {
      {"GNOME: applications in the service manager's scopes",
       {{1000, 1, "systemd", 1000, 1000},
        {1010, 900, "gdm-wayland-ses", 1010, 1010, tty2},  // 900: the display manager's, root's
        {1011, 1010, "gnome-session-b"},
        {1012, 1011, "at-spi-bus-laun"},
        {1100, 1000, "gnome-shell", 1100, 1100},
        {1101, 1100, "Xwayland"},
        {1102, 1100, "ibus-daemon"},
        {1103, 1102, "ibus-engine-sim"},
        {1200, 1000, "firefox-esr"},
        {1201, 1200, "Isolated Web Co"},
        {1202, 1200, "Web Content"},
        {1300, 1000, "gnome-terminal-", 1300, 1300},
        {1301, 1300, "bash", 1301, 1301, pts},
        {1302, 1301, "python3", 1302, 1301, pts},  // a job of the terminal's shell
        {1303, 1301, "bash", 1303, 1301, pts},     // a shell in the shell...
        {1304, 1303, "bash", 1304, 1301, pts}},    // ...running a busy loop
       {{1201, 1200}, {1202, 1200}, {1302, 1302}, {1304, 1304}, {1103, 1102}, {1012, 1012}}},
      {"LXQt: session, panel, application",
       {{2000, 800, "lxqt-session", 2000, 2000},
        {2001, 2000, "openbox"},
        {2002, 2000, "lxqt-panel"},
        {2003, 2000, "pcmanfm-qt"},
        {2010, 2002, "qterminal"},
        {2011, 2010, "bash", 2011, 2011, pts},
        {2012, 2011, "make", 2012, 2011, pts},
        {2013, 2012, "sh"},
        {2014, 2013, "cc1plus"},
        {2015, 2012, "g++"},
        {2016, 2015, "cc1plus"},
        {2020, 2002, "firefox"},
        {2021, 2020, "Web Content"}},
       {{2014, 2012}, {2016, 2012}, {2021, 2020}, {2010, 2010}, {2002, 2002}}},
      {"Xfce: session, panel and its plug-in, application",
       {{3000, 800, "xfce4-session", 3000, 3000},
        {3001, 3000, "xfwm4"},
        {3002, 3000, "xfce4-panel"},
        {3003, 3002, "panel-6-whisker"},
        {3004, 3003, "mousepad"},
        {3010, 3002, "xfce4-terminal"},
        {3011, 3010, "bash", 3011, 3011, pts},
        {3012, 3011, "python3", 3012, 3011, pts},
        {3013, 3011, "sh", 3013, 3011, pts},  // a build script: its commands are its own
        {3014, 3013, "make"},
        {3015, 3014, "cc1plus"},
        {3016, 3011, "ninja", 3016, 3011, pts},  // runs each command in a group of its own
        {3017, 3016, "sh", 3017, 3011, pts},
        {3018, 3017, "cc1plus"},
        {3020, 3002, "chromium"},
        {3021, 3020, "chromium"},  // zygote
        {3022, 3021, "chromium"},  // sandboxed zygote
        {3023, 3022, "chromium"}},  // renderer
       {{3004, 3004}, {3012, 3012}, {3015, 3013}, {3018, 3016}, {3023, 3020}}},
      {"a sandboxed application and a detached script",
       {{4000, 1000, "systemd", 4000, 4000},
        {4100, 4000, "bwrap"},
        {4101, 4100, "bwrap"},
        {4102, 4101, "telegram-deskto"},
        {4103, 4102, "telegram-deskto"},
        {4200, 4199, "sh", 4200, 4200},  // setsid sh -c 'sh -c python3'; 4199 has ended
        {4201, 4200, "sh"},
        {4202, 4201, "python3"}},
       {{4102, 4102}, {4103, 4102}, {4202, 4200}}},
  };
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.name);
    readings::Tree root;
    for (const Row& r : desktop.rows)
      tvtest::writeProcess(root.path(), {.pid = r.pid, .ppid = r.ppid, .comm = r.comm, .pgrp = r.pgrp, .session = r.session, .tty = r.tty});
    readings::ScopedEnv env("TALLYVANE_PROC_ROOT", root.path());
    const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
    QMap<int, int> entryOf;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
      EXPECT_FALSE(entryOf.contains(it.key())) << it.key();
      entryOf.insert(it.key(), it.key());
      for (int pid : it.value()) {
        EXPECT_FALSE(entryOf.contains(pid)) << pid << " counted twice";
        entryOf.insert(pid, it.key());
      }
    }
    EXPECT_EQ(entryOf.size(), qsizetype(desktop.rows.size()));
    for (const auto& [pid, entry] : desktop.countedIn) EXPECT_EQ(entryOf.value(pid, -1), entry) << pid;
  }
}

TEST_F(ProcessInfoTest, ThePrivateModuleMayNameAParent) {
  FakeExtra extra;
  extra.parents = {{1400, 1100}, {1, 1}};
  YRProcessExtraManager::setClassLookup([&extra](const QByteArray& name) -> QObject* {
    return name == "YRProcessExtra" ? &extra : nullptr;
  });
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  EXPECT_EQ(tree.value(1100), QList<int>{1400});
  EXPECT_FALSE(tree.contains(1400));
  EXPECT_TRUE(tree.contains(1));  // its own id: stays top-level
  EXPECT_TRUE(YRProcessExtraManager::isInstalled());
  EXPECT_FLOAT_EQ(YRProcessExtraManager::gpuFPS(), 59.5f);
  YRProcessExtraManager::systemBlueToothSetState(true);
  EXPECT_EQ(YRProcessExtraManager::systemBlueToothState(), 1);
  YRProcessExtraManager::setClassLookup([](const QByteArray&) -> QObject* { return nullptr; });
  EXPECT_FALSE(YRProcessExtraManager::isInstalled());
  EXPECT_EQ(YRProcessExtraManager::gpuFPS(), 0.0f);
  EXPECT_EQ(YRProcessExtraManager::systemBlueToothState(), -1);
  EXPECT_EQ(YRProcessExtraManager::extraParentForPid(1400), 1);
  YRProcessExtraManager::systemBlueToothSetState(true);  // nothing to call
  // By default the class comes from the class registry.
  YRProcessExtraManager::setClassLookup({});
  EXPECT_TRUE(YRProcessExtraManager::isInstalled());
  EXPECT_FLOAT_EQ(YRProcessExtraManager::gpuFPS(), 30.0f);
  EXPECT_EQ(YRProcessExtraManager::extraParentForPid(5), 1);  // it answers no parent question
}

TEST_F(ProcessInfoTest, OneProcessFigures) {
  const long hz = sysconf(_SC_CLK_TCK);
  const quint64 page = static_cast<quint64>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(YRProcessInfo::processNameForPid(1101), QStringLiteral("bash"));        // from the executable
  EXPECT_EQ(YRProcessInfo::processNameForPid(1200), QStringLiteral("firefox"));     // replaced on disk
  EXPECT_EQ(YRProcessInfo::processNameForPid(1100), QStringLiteral("gnome-terminal-"));  // short name
  EXPECT_EQ(YRProcessInfo::processShortNameForPid(1400), QStringLiteral("odd) name (x"));
  EXPECT_EQ(YRProcessInfo::parentPidforPid(1400), 1);
  EXPECT_EQ(YRProcessInfo::processTotalTimeForPid(1200), 4000.0 / hz);
  EXPECT_EQ(YRProcessInfo::processNumberOfThreadsForPid(1200), 80);
  EXPECT_EQ(YRProcessInfo::processResidentSizeForPid(1200), 100000 * page);
  EXPECT_EQ(YRProcessInfo::processVirtualSizeForPid(1200), 900000 * page);
  EXPECT_EQ(YRProcessInfo::processMemorySizeForPid(1200), (100000 - 30000) * page);
  EXPECT_TRUE(YRProcessInfo::canReadProcessDataForPid(1200));
  EXPECT_FALSE(YRProcessInfo::canReadProcessDataForPid(1300));
  EXPECT_EQ(YRProcessInfo::processStartDateForPid(1200), QDateTime::fromSecsSinceEpoch(1700000000 + 1500 / hz));
  EXPECT_EQ(YRProcessInfo::processPathForPid(1101), QStringLiteral("/home/user/project"));
  EXPECT_EQ(YRProcessInfo::processPathExeForPid(1101), QStringLiteral("/usr/bin/bash"));
  EXPECT_EQ(YRProcessInfo::coeffIntelARM(), 1.0);
  EXPECT_EQ(YRProcessInfo::processTotalCPUGPUEnergyForPid(1200), -1);
  EXPECT_EQ(YRProcessInfo::processPowerForPid(1200, {}), 0);
  EXPECT_GT(YRProcessInfo::processAvgCPUSinceStartForPid(1200), 0.0);
}

TEST_F(ProcessInfoTest, WakeUpsAreTheMainThreadsVoluntarySwitches) {
  // Linux keeps no idle wake-ups; the times the main thread slept and was woken
  // stand in (the involuntary line before it is not that count).
  const std::pair<int, qint64> cases[] = {
      {1200, 48213},  // status with both counts
      {1101, -1},     // status without them
      {1100, -1},     // no status file
      {4242, -1},     // no such process
      {0, -1},
      {-3, -1},
  };
  for (const auto& [pid, wakeups] : cases) EXPECT_EQ(YRProcessInfo::processTotalIdleWakeupForPid(pid), wakeups) << pid;
  // A real process: at least the sleeps this test makes it take.
  readings::ScopedEnv real("TALLYVANE_PROC_ROOT", QStringLiteral("/proc"));
  const qint64 first = YRProcessInfo::processTotalIdleWakeupForPid(getpid());
  ASSERT_GE(first, 0);
  for (int i = 0; i < 3; ++i) usleep(2000);
  EXPECT_GE(YRProcessInfo::processTotalIdleWakeupForPid(getpid()), first + 3);
}

TEST_F(ProcessInfoTest, VanishedOrTruncatedProcessesGiveNeutralValues) {
  for (int pid : {1500, 4242, 0, -3}) {
    SCOPED_TRACE(pid);
    EXPECT_EQ(YRProcessInfo::parentPidforPid(pid), -1);
    EXPECT_EQ(YRProcessInfo::processTotalTimeForPid(pid), 0.0);
    EXPECT_EQ(YRProcessInfo::processNumberOfThreadsForPid(pid), 0);
    EXPECT_FALSE(YRProcessInfo::processStartDateForPid(pid).isValid());
    EXPECT_TRUE(YRProcessInfo::processShortNameForPid(pid).isNull());
    EXPECT_TRUE(YRProcessInfo::processNameForPid(pid).isNull());
    EXPECT_TRUE(YRProcessInfo::processPathExeForPid(pid).isNull());
    EXPECT_EQ(YRProcessInfo::processAvgCPUSinceStartForPid(pid), -1.0);
  }
  EXPECT_EQ(YRProcessInfo::processMemorySizeForPid(4242), 0u);
  EXPECT_FALSE(YRProcessInfo::canReadProcessDataForPid(4242));
  // A table that cannot be read lists nothing.
  readings::ScopedEnv nowhere("TALLYVANE_PROC_ROOT", tree.path(QStringLiteral("missing")));
  EXPECT_TRUE(YRProcessInfo::runningUserProcesses().isEmpty());
  EXPECT_TRUE(YRProcessInfo::runningUserParentProcesses().isEmpty());
}

TEST_F(ProcessInfoTest, OnlyTheUsersOwnProcesses) {
  // statm and stat are readable for everyone's processes: ownership decides.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a process to another user needs root";
  ASSERT_EQ(::chown(tree.path(QStringLiteral("proc/1200")).toUtf8().constData(), 65534, 65534), 0);
  const YRProcessTree t = YRProcessInfo::runningUserParentProcesses();
  EXPECT_FALSE(t.contains(1200));
  EXPECT_EQ(t.value(1201), QList<int>{});  // its parent is someone else's: top-level
  EXPECT_FALSE(YRProcessInfo::runningUserProcesses().contains(1200));
  EXPECT_TRUE(YRProcessInfo::runningProcesses().contains(1200));
}

TEST_F(ProcessInfoTest, IconsAndReadableSizes) {
  const QImage icon = YRProcessInfo::defaultIconForProcess();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(64, 64));
  EXPECT_GT(qAlpha(icon.pixel(32, 32)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(YRProcessInfo::iconForPid(1101), icon);  // no icon theme offscreen
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(YRProcessInfo::bytesToReadbleString(524288000), QStringLiteral("500 MB"));
  EXPECT_EQ(YRProcessInfo::bytesToReadbleString(2147483648.0), QStringLiteral("2.0 GB"));
  YRProcessInfo::bringRunningAppToForegroundForPID(1101);  // a no-op on Linux
}


// Names come from the executable once per process: the same pid, start time
// and short name keep the name; another start time (a new process on a reused
// pid) or another short name (an exec) read it again.
TEST_F(ProcessInfoTest, NamesAreKeptOnlyWhileTheProcessIsTheSame) {
  const QString dir = tree.path(QStringLiteral("proc/1101/"));
  auto becomes = [&dir](const char* comm, int start, const char* exe) {
    QFile stat(dir + QStringLiteral("stat"));
    ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stat.write(QStringLiteral("1101 (%1) S 1100 1101 1101 0 -1 4194560 100 0 0 0 10 5 0 0 20 0 1 0 %2 12288000 1200 "
                              "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                   .arg(QLatin1String(comm))
                   .arg(start)
                   .toUtf8());
    stat.close();
    QFile::remove(dir + QStringLiteral("exe"));
    if (*exe) {
      ASSERT_TRUE(QFile::link(QLatin1String(exe), dir + QStringLiteral("exe")));
    }
  };
  struct Step {
    const char* what;
    const char* comm;
    int start;
    const char* exe;
    const char* name;
  };
  const Step steps[] = {
      {"first sight", "bash", 1300, "/usr/bin/bash", "bash"},
      {"same process, link changed", "bash", 1300, "/usr/bin/zsh", "bash"},
      {"exec: new short name", "vim", 1300, "/usr/bin/vim.basic", "vim.basic"},
      {"pid reused: new start time", "vim", 2600, "/opt/vim/bin/vim", "vim"},
      {"pid reused, no executable to read", "kworker", 2700, "", "kworker"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    becomes(step.comm, step.start, step.exe);
    EXPECT_EQ(YRProcessInfo::processNameForPid(1101), QLatin1String(step.name));
  }
  // Another table with the same pid knows nothing of this one's names.
  readings::Tree other;
  other.copy(QStringLiteral("proc-tree"), QStringLiteral("proc"));
  readings::ScopedEnv otherRoot("TALLYVANE_PROC_ROOT", other.path(QStringLiteral("proc")));
  EXPECT_EQ(YRProcessInfo::processNameForPid(1101), QStringLiteral("bash"));
}

// Children of the test that wait on a pipe, then exit or become `sleep`.
class Children {
 public:
  explicit Children(int count, bool execSleep = false) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        char byte = 0;
        ::close(pipe_[1]);
        if (::read(pipe_[0], &byte, 1) == 1 && execSleep) ::execl("/bin/sleep", "sleep", "30", nullptr);
        ::_exit(0);
      }
      if (pid > 0) pids.push_back(pid);
    }
  }
  ~Children() {
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    end();
  }
  // Wakes every child once (the exec ones exec).
  void release() {
    const std::string bytes(pids.size(), 'x');
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], bytes.data(), bytes.size());
  }
  void end() {
    for (int& fd : pipe_)
      if (fd >= 0) ::close(std::exchange(fd, -1));
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    pids.clear();
  }
  std::vector<pid_t> pids;

 private:
  int pipe_[2] = {-1, -1};
};

// The descriptors this process holds open on one /proc/<pid> (its folder,
// stat, statm and status), or on any process's (-1).
int keptFilesOf(int pid) {
  static const QRegularExpression kept(QStringLiteral("^/proc/(\\d+)(/statm?|/status)?$"));
  int n = 0;
  const QString fds = QStringLiteral("/proc/self/fd/");
  for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[256];
    const ssize_t length = ::readlink((fds + fd).toUtf8().constData(), target, sizeof target);
    if (length <= 0) continue;
    const auto m = kept.match(QString::fromUtf8(target, length));
    if (m.hasMatch() && (pid < 0 || m.captured(1).toInt() == pid)) ++n;
  }
  return n;
}

bool waitForShortName(pid_t pid, const QByteArray& comm) {
  for (const QDeadlineTimer deadline(tvtest::kPatienceMs); !deadline.hasExpired();) {
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == comm) return true;
    ::usleep(10000);
  }
  return false;
}

// On this machine's own table: a listing keeps a process's files open and reads
// them again, so an exec shows at once; once the process ends, its files are
// closed and it is gone from the list and from the names.
TEST(ProcessTableTest, FollowsARealProcessThroughExecAndExit) {
  Children child(1, true);
  ASSERT_EQ(child.pids.size(), 1u);
  const pid_t pid = child.pids.front();
  ASSERT_TRUE(waitForShortName(pid, QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1).left(15).toUtf8()));
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1);

  YRProcessInfo::runningUserParentProcesses();
  ASSERT_TRUE(YRProcessInfo::runningUserProcesses().contains(pid));
  YRProcessInfo::runningUserParentProcesses();
  EXPECT_EQ(YRProcessInfo::processNameForPid(pid), self);
  EXPECT_EQ(keptFilesOf(pid), 3);
  // Its wake-ups are read through a status file kept from then on.
  EXPECT_GE(YRProcessInfo::processTotalIdleWakeupForPid(pid), 0);
  EXPECT_EQ(keptFilesOf(pid), 4);

  child.release();
  ASSERT_TRUE(waitForShortName(pid, "sleep"));
  YRProcessInfo::runningUserParentProcesses();
  EXPECT_EQ(YRProcessInfo::processShortNameForPid(pid), QStringLiteral("sleep"));
  EXPECT_EQ(YRProcessInfo::processNameForPid(pid), QStringLiteral("sleep"));

  ::kill(pid, SIGKILL);
  child.end();
  YRProcessInfo::runningUserParentProcesses();
  EXPECT_FALSE(YRProcessInfo::runningUserProcesses().contains(pid));
  EXPECT_EQ(keptFilesOf(pid), 0);
  EXPECT_TRUE(YRProcessInfo::processNameForPid(pid).isNull());
  EXPECT_EQ(YRProcessInfo::processTotalIdleWakeupForPid(pid), -1);
}

// Kept files take at most half the descriptors the process may open; the
// processes beyond that are read by path and listed all the same.
TEST(ProcessTableTest, KeepsAtMostHalfTheDescriptorLimit) {
  Children children(60);
  ASSERT_EQ(children.pids.size(), 60u);
  {
    // A listing of another table first lets go of the files of earlier listings.
    readings::ScopedEnv nowhere("TALLYVANE_PROC_ROOT", QStringLiteral("/nonexistent"));
    YRProcessInfo::runningUserProcesses();
  }
  ASSERT_EQ(keptFilesOf(-1), 0);
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  low.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  YRProcessInfo::runningUserParentProcesses();
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  const QList<int> listed = YRProcessInfo::runningUserProcesses();
  const int kept = keptFilesOf(-1);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_LE(kept, 50);
  EXPECT_GT(kept, 0);
  for (pid_t pid : children.pids) EXPECT_TRUE(listed.contains(pid)) << pid;
  children.release();
  children.end();
}

// Children that each take their own amount of memory, say so on a pipe and
// wait to be ended.
class Holders {
 public:
  explicit Holders(int count) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const size_t bytes = size_t(i + 1) * 8 * 1024 * 1024;
        char* block = static_cast<char*>(::malloc(bytes));
        if (block) std::memset(block, i + 1, bytes);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        for (;;) ::pause();
      }
      if (pid > 0) pids.push_back(pid);
    }
    ::close(ready[1]);
    char byte = 0;
    for (size_t i = 0; i < pids.size(); ++i)
      if (::read(ready[0], &byte, 1) != 1) break;
    ::close(ready[0]);
  }
  ~Holders() {
    for (pid_t pid : pids) end(pid);
  }
  void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::replace(pids.begin(), pids.end(), pid, pid_t(-1));
  }
  std::vector<pid_t> pids;
};

bool inTree(const YRProcessTree& tree, int pid) {
  return tree.contains(pid) || std::any_of(tree.begin(), tree.end(), [pid](const QList<int>& c) { return c.contains(pid); });
}

// statm as it reads now: size, resident, shared pages.
std::array<quint64, 3> statmOf(pid_t pid) {
  QFile file(QStringLiteral("/proc/%1/statm").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> f = file.readAll().split(' ');
  if (f.size() < 3) return {};
  return {f[0].toULongLong(), f[1].toULongLong(), f[2].toULongLong()};
}

// A listing reads stat only; the memory figures asked after it come from each
// process's own statm (read through what the listing kept of it), never from
// another's; a process that ended since the listing has none.
TEST(ProcessTableTest, MemoryFiguresAfterAListingAreEachProcesssOwn) {
  Holders holders(3);
  ASSERT_EQ(holders.pids.size(), 3u);
  const quint64 page = static_cast<quint64>(::sysconf(_SC_PAGESIZE));
  for (int round = 0; round < 2; ++round) {  // files opened, then kept ones
    SCOPED_TRACE(round);
    const QList<int> listed = YRProcessInfo::runningUserProcesses();
    YRProcessInfo::runningUserParentProcesses();
    quint64 previous = 0;
    for (pid_t pid : holders.pids) {
      SCOPED_TRACE(pid);
      ASSERT_TRUE(listed.contains(pid));
      const auto [size, resident, shared] = statmOf(pid);
      ASSERT_GT(resident, 0u);
      EXPECT_EQ(YRProcessInfo::processResidentSizeForPid(pid), resident * page);
      EXPECT_EQ(YRProcessInfo::processVirtualSizeForPid(pid), size * page);
      const quint64 own = YRProcessInfo::processMemorySizeForPid(pid);
      EXPECT_EQ(own, (resident - shared) * page);
      EXPECT_GT(own, previous + 4 * 1024 * 1024);  // each holds 8 MB more than the one before
      previous = own;
    }
  }
  YRProcessInfo::runningUserParentProcesses();
  const pid_t gone = holders.pids.front();
  holders.end(gone);
  EXPECT_EQ(YRProcessInfo::processMemorySizeForPid(gone), 0u);
  EXPECT_EQ(YRProcessInfo::processResidentSizeForPid(gone), 0u);
}

// The owner is asked on every listing, also of a process whose folder is kept
// open: a process that turns into another user's leaves the user's list at the
// next listing.
TEST(ProcessTableTest, AProcessThatChangesUserLeavesTheListAtOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a process to another user needs root";
  int go[2];
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char byte = 0;
    ::close(go[1]);
    if (::read(go[0], &byte, 1) == 1 && ::setresuid(65534, 65534, 65534) == 0)
      for (;;) ::pause();
    ::_exit(0);
  }
  ASSERT_GT(pid, 0);
  ::close(go[0]);
  YRProcessInfo::runningUserParentProcesses();
  ASSERT_TRUE(YRProcessInfo::runningUserProcesses().contains(pid));
  YRProcessInfo::runningUserParentProcesses();
  EXPECT_EQ(keptFilesOf(pid), 3);
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  const QByteArray folder = "/proc/" + QByteArray::number(pid);
  struct stat st {};
  for (const QDeadlineTimer deadline(tvtest::kPatienceMs);
       !deadline.hasExpired() && (::stat(folder.constData(), &st) != 0 || st.st_uid != 65534);)
    ::usleep(10000);
  ASSERT_EQ(st.st_uid, 65534u);
  EXPECT_FALSE(inTree(YRProcessInfo::runningUserParentProcesses(), pid));
  EXPECT_FALSE(YRProcessInfo::runningUserProcesses().contains(pid));
  EXPECT_TRUE(YRProcessInfo::runningProcesses().contains(pid));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(go[1]);
}

// A process without memory (a kernel thread, here the kernel's thread starter)
// is not listed, and only its statm stays open to look at it again.
TEST(ProcessTableTest, AProcessWithoutMemoryKeepsOnlyItsStatmOpen) {
  QFile comm(QStringLiteral("/proc/2/comm"));
  if (::geteuid() != 0 || !comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "kthreadd")
    GTEST_SKIP() << "needs root (a kernel thread is root's) and the kernel's thread starter at pid 2";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(inTree(YRProcessInfo::runningUserParentProcesses(), 2));
  EXPECT_EQ(keptFilesOf(2), 1);
}

}  // namespace

#include "ProcessInfoTest.moc"
