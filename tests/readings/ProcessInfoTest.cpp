#include "common/services/YRProcessExtraManager.h"
#include "common/services/YRProcessInfo.h"
#include "platform/bundle/ClassRegistry.h"
#include "tests/readings/ReadingsSupport.h"

#include <QImage>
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
  // 1200's parent (900) is not among the user's processes: top-level too;
  // 1102 is a grandchild and, one level only, appears nowhere; the kernel
  // thread and the zombie have no memory and are not listed.
  const YRProcessTree expected = {
      {1, {}}, {1000, {}}, {1100, {1101}}, {1200, {1201}}, {1400, {}}, {1500, {}},
  };
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(YRProcessInfo::runningUserProcesses(), (QList<int>{1500, 1400, 1201, 1200, 1102, 1101, 1100, 1000, 1}));
  EXPECT_EQ(YRProcessInfo::runningProcesses().size(), 11);
  EXPECT_EQ(YRProcessInfo::recentProcessCount(), 11);
  // Everyone's processes: the kernel thread is there, its parent below 2.
  EXPECT_TRUE(YRProcessInfo::runningParentProcesses().contains(2));
}

TEST_F(ProcessInfoTest, ThePrivateModuleMayNameAParent) {
  FakeExtra extra;
  extra.parents = {{1400, 1100}, {1, 1}};
  YRProcessExtraManager::setClassLookup([&extra](const QByteArray& name) -> QObject* {
    return name == "YRProcessExtra" ? &extra : nullptr;
  });
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  EXPECT_EQ(tree.value(1100), (QList<int>{1400, 1101}));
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
  EXPECT_EQ(YRProcessInfo::processTotalIdleWakeupForPid(1200), -1);
  EXPECT_EQ(YRProcessInfo::processTotalCPUGPUEnergyForPid(1200), -1);
  EXPECT_EQ(YRProcessInfo::processPowerForPid(1200, {}), 0);
  EXPECT_GT(YRProcessInfo::processAvgCPUSinceStartForPid(1200), 0.0);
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

}  // namespace

#include "ProcessInfoTest.moc"
