#include "common/kit/YRFormat.h"
#include "common/services/YRSystemInfo.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "tests/readings/ReadingsSupport.h"

#include <array>
#include <map>

namespace {

using Counters = std::array<quint64, 8>;  // user nice system idle iowait irq softirq steal

// A /proc/stat with the given processors' lines.
QByteArray statText(const std::map<int, Counters>& cpus) {
  QByteArray out = "cpu  0 0 0 0 0 0 0 0 0 0\n";
  for (const auto& [cpu, c] : cpus) {
    out += "cpu" + QByteArray::number(cpu);
    for (quint64 v : c) out += ' ' + QByteArray::number(v);
    out += " 0 0\n";
  }
  return out + "intr 12 0 0\nctxt 99\nbtime 1700000000\nprocesses 10\n";
}

float f(const QVariantMap& m, const char* key) { return m.value(QString::fromLatin1(key)).toFloat(); }

class SystemInfoTest : public tvtest::HomeTest {
 protected:
  // A machine: a /sys fixture for the processors, the memory fixture for the rest of /proc.
  void machine(const char* sysFixture, const char* extraProc = nullptr) {
    tree.copy(QString::fromLatin1(sysFixture), QStringLiteral("sys"));
    tree.copy(QStringLiteral("proc-memory"), QStringLiteral("proc"));
    if (extraProc) tree.copy(QString::fromLatin1(extraProc), QStringLiteral("proc"));
    procEnv = std::make_unique<readings::ScopedEnv>("TALLYVANE_PROC_ROOT", tree.path(QStringLiteral("proc")));
    sysEnv = std::make_unique<readings::ScopedEnv>("TALLYVANE_SYS_ROOT", tree.path(QStringLiteral("sys")));
  }
  void stat(const std::map<int, Counters>& cpus) { tree.write(QStringLiteral("proc/stat"), statText(cpus)); }

  readings::Tree tree;
  std::unique_ptr<readings::ScopedEnv> procEnv, sysEnv;
};

TEST_F(SystemInfoTest, FirstSampleSinceBootThenTheIntervalWithCoresByTopology) {
  machine("sys-smt");
  std::map<int, Counters> first;
  for (int i = 0; i < 8; ++i) first[i] = {100, 0, 100, 800, 0, 0, 0, 0};
  stat(first);
  YRSystemInfo info;
  EXPECT_EQ(info.numCPUs(), 8u);
  EXPECT_EQ(info.numLogCPU(), 8u);
  EXPECT_EQ(info.numPhyCPU(), 4u);
  const QVariantMap s1 = info.cpuData();
  EXPECT_NEAR(f(s1, "userCPUAll0"), 0.1f, 1e-6);
  EXPECT_NEAR(f(s1, "idleCPUAll0"), 0.8f, 1e-6);

  // cpu0 busy in user time, its sibling cpu4 (same core, numbered apart) idle;
  // irq and softirq count as system, iowait as idle, nice as user.
  std::map<int, Counters> second = first;
  second[0] = {100 + 90, 0, 100 + 5, 800, 0, 3, 2, 0};
  second[4] = {100, 0, 100, 800 + 80, 20, 0, 0, 0};
  second[1] = {100 + 25, 0 + 25, 100 + 25, 800 + 25, 0, 0, 0, 0};
  stat(second);
  const QVariantMap s2 = info.cpuData();
  EXPECT_NEAR(f(s2, "userCPUAll0"), 0.9f, 1e-6);
  EXPECT_NEAR(f(s2, "systemCPUAll0"), 0.1f, 1e-6);
  EXPECT_NEAR(f(s2, "idleCPUAll4"), 1.0f, 1e-6);
  EXPECT_NEAR(f(s2, "userCPUAll1"), 0.5f, 1e-6);
  EXPECT_EQ(f(s2, "niceCPUAll1"), 0.0f);
  // Core 0 is processors 0 and 4: 90 user ticks of 200.
  EXPECT_NEAR(f(s2, "userCPUPhy0"), 0.45f, 1e-6);
  EXPECT_NEAR(f(s2, "idleCPUPhy0"), 0.5f, 1e-6);
  EXPECT_NEAR(f(s2, "userCPUPhy1"), 0.5f, 1e-6);
  // A processor whose counters did not move keeps 0 in all four.
  for (const char* k : {"userCPUAll2", "systemCPUAll2", "idleCPUAll2", "niceCPUAll2", "userCPUPhy2", "idleCPUPhy3"})
    EXPECT_EQ(f(s2, k), 0.0f) << k;
  // Every processor that moved sums to 1, and so does the total.
  for (const char* p : {"0", "1", "4"}) {
    float sum = 0;
    for (const char* st : {"user", "system", "idle", "nice"}) sum += f(s2, (QByteArray(st) + "CPUAll" + p).constData());
    EXPECT_NEAR(sum, 1.0f, 1e-5) << p;
  }
  EXPECT_NEAR(f(s2, "userCPU") + f(s2, "systemCPU") + f(s2, "idleCPU") + f(s2, "niceCPU"), 1.0f, 1e-5);
  EXPECT_NEAR(f(s2, "userCPU"), 140.0f / 300.0f, 1e-5);
  EXPECT_FALSE(s2.contains(QStringLiteral("CPUsEfficiency")));
  EXPECT_FALSE(s2.contains(QStringLiteral("CPUsPeformance")));
  EXPECT_EQ(info.cpuCoresInformation(),
            (QVariantMap{{QStringLiteral("physicalcpu"), qint64(4)}, {QStringLiteral("logicalcpu"), qint64(8)}}));
}

// One second of a nice -n 19 build on eight processors, as /proc/stat shows
// it: per processor 2 or 3 ticks of user time, 64 or 65 niced, the rest
// system, irq and softirq but for 2 idle ticks in all; cpu0 also ran a guest
// (1 tick of user, 10 of nice, which the kernel already counts in both).
TEST_F(SystemInfoTest, NicedWorkCountsAsUserSoTheSharesAddUpToTheLoad) {
  machine("sys-smt");
  tree.write(QStringLiteral("proc/stat"), tvtest::readFile(tvtest::fixture(QStringLiteral("readings/stat-niced/before"))));
  YRSystemInfo info;
  ASSERT_FALSE(info.cpuData().isEmpty());
  tree.write(QStringLiteral("proc/stat"), tvtest::readFile(tvtest::fixture(QStringLiteral("readings/stat-niced/after"))));
  const QVariantMap s = info.cpuData();
  ASSERT_FALSE(s.isEmpty());

  // 22 user + 518 nice of 800 ticks, 258 system, 2 idle: the guest's ticks
  // are not counted twice.
  EXPECT_NEAR(f(s, "userCPU"), 540.0f / 800.0f, 1e-5);
  EXPECT_NEAR(f(s, "systemCPU"), 258.0f / 800.0f, 1e-5);
  EXPECT_NEAR(f(s, "idleCPU"), 2.0f / 800.0f, 1e-5);
  EXPECT_EQ(f(s, "niceCPU"), 0.0f);
  // What the item shows as the load (user + system) is all that was not idle.
  EXPECT_NEAR(f(s, "userCPU") + f(s, "systemCPU"), 1.0f - f(s, "idleCPU"), 1e-5);

  const struct {
    const char* unit;
    float user, system, idle;
  } units[] = {
      {"All0", 0.68f, 0.31f, 0.01f}, {"All1", 0.68f, 0.31f, 0.01f}, {"All6", 0.66f, 0.34f, 0.0f},
      // Cores: processors 0 and 4, 2 and 6.
      {"Phy0", 1.36f / 2, 0.63f / 2, 0.01f / 2}, {"Phy2", 1.34f / 2, 0.66f / 2, 0.0f},
  };
  for (const auto& u : units) {
    const auto share = [&](const char* state) { return f(s, (QByteArray(state) + "CPU" + u.unit).constData()); };
    EXPECT_NEAR(share("user"), u.user, 1e-5) << u.unit;
    EXPECT_NEAR(share("system"), u.system, 1e-5) << u.unit;
    EXPECT_NEAR(share("idle"), u.idle, 1e-5) << u.unit;
    EXPECT_EQ(share("nice"), 0.0f) << u.unit;
  }
}

TEST_F(SystemInfoTest, CountersTooLargeForFloatsStillGiveExactShares) {
  machine("sys-smt");
  std::map<int, Counters> a, b;
  for (int i = 0; i < 8; ++i) a[i] = {900000001, 0, 0, 1800000001, 0, 0, 0, 0};
  b = a;
  b[0][0] += 30;
  b[0][3] += 70;
  stat(a);
  YRSystemInfo info;
  info.cpuData();
  stat(b);
  EXPECT_NEAR(f(info.cpuData(), "userCPUAll0"), 0.3f, 1e-6);
}

TEST_F(SystemInfoTest, AnOfflineProcessorTakesNoIndex) {
  machine("sys-offline");
  std::map<int, Counters> cpus;
  for (int i : {0, 1, 2, 4, 5, 6, 7}) cpus[i] = {quint64(i) * 10 + 10, 0, 0, 100, 0, 0, 0, 0};
  stat(cpus);
  YRSystemInfo info;
  EXPECT_EQ(info.numCPUs(), 8u);
  EXPECT_EQ(info.numLogCPU(), 7u);
  const QVariantMap s = info.cpuData();
  ASSERT_FALSE(s.isEmpty());
  EXPECT_NEAR(f(s, "userCPUAll2"), 30.0f / 130.0f, 1e-6);  // processor 2
  EXPECT_NEAR(f(s, "userCPUAll3"), 50.0f / 150.0f, 1e-6);  // processor 4
  EXPECT_NEAR(f(s, "userCPUAll6"), 80.0f / 180.0f, 1e-6);  // processor 7
  for (const char* k : {"userCPUAll7", "systemCPUAll7", "idleCPUAll7", "niceCPUAll7"}) {
    ASSERT_TRUE(s.contains(QString::fromLatin1(k))) << k;
    EXPECT_EQ(f(s, k), 0.0f) << k;
  }
}

TEST_F(SystemInfoTest, AChangeOfProcessorsAnswersNilOnceAndStopsAtTheArraysEnd) {
  machine("sys-smt");
  std::map<int, Counters> cpus;
  for (int i = 0; i < 8; ++i) cpus[i] = {10, 0, 10, 80, 0, 0, 0, 0};
  stat(cpus);
  YRSystemInfo info;
  int posted = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, kVKMCPUNeedUpdateCoreInfo,
                                                      [&posted](const tv::Notification&) { ++posted; });
  ASSERT_FALSE(info.cpuData().isEmpty());
  // Four processors go offline; the counts are refreshed only on request.
  stat({{0, {20, 0, 20, 160, 0, 0, 0, 0}}, {1, {10, 0, 10, 80, 0, 0, 0, 0}}, {2, {10, 0, 10, 80}}, {3, {10, 0, 10, 80}}});
  EXPECT_TRUE(info.cpuData().isEmpty());
  EXPECT_EQ(posted, 1);
  const QVariantMap s = info.cpuData();  // 8 expected, 4 reported
  EXPECT_EQ(posted, 1);
  ASSERT_FALSE(s.isEmpty());
  EXPECT_TRUE(s.contains(QStringLiteral("userCPUAll7")));
  EXPECT_EQ(f(s, "userCPUAll5"), 0.0f);
  EXPECT_TRUE(s.contains(QStringLiteral("loadAverage0")));
}

// Linux leaves an offline processor out of /proc/stat and lists it again, with
// its counters since boot, when it comes back. Eight processors each half busy
// after a mostly idle uptime; processor 3 goes away for two samples and returns.
TEST_F(SystemInfoTest, AProcessorBackOnlineDoesNotBringItsUptimeIntoOneSample) {
  machine("sys-smt");
  std::map<int, Counters> cpus;
  for (int i = 0; i < 8; ++i) cpus[i] = {2000, 0, 0, 1000000, 0, 0, 0, 0};
  stat(cpus);
  YRSystemInfo info;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, kVKMCPUNeedUpdateCoreInfo,
                                                      [&info](const tv::Notification&) { info.cpuCoresInformation(); });
  ASSERT_FALSE(info.cpuData().isEmpty());  // since boot

  const auto tick = [&](bool cpu3Online) {
    std::map<int, Counters> listed;
    for (auto& [cpu, c] : cpus) {
      if (cpu == 3 && !cpu3Online) continue;  // its counters stand still while it is away
      c[0] += 50;
      c[3] += 50;
      listed[cpu] = c;
    }
    tree.write(QStringLiteral("sys/devices/system/cpu/online"), cpu3Online ? "0-7\n" : "0-2,4-7\n");
    stat(listed);
    return info.cpuData();
  };
  const struct {
    bool cpu3Online;
    bool changed;  // the count of processors changed: no sample, once
  } steps[] = {{true, false}, {false, true}, {false, false}, {true, true}, {true, false}, {true, false}};
  int step = 0;
  int backSince = -1;
  for (const auto& s : steps) {
    SCOPED_TRACE(::testing::Message() << "sample " << ++step);
    const QVariantMap sample = tick(s.cpu3Online);
    if (s.changed) {
      EXPECT_TRUE(sample.isEmpty());
      backSince = s.cpu3Online ? 0 : -1;
      continue;
    }
    ASSERT_FALSE(sample.isEmpty());
    EXPECT_NEAR(f(sample, "userCPU"), 0.5f, 1e-5);
    EXPECT_NEAR(f(sample, "idleCPU"), 0.5f, 1e-5);
    EXPECT_NEAR(f(sample, "userCPUPhy0"), 0.5f, 1e-5);
    if (backSince >= 0 && ++backSince == 1) {
      // The sample right after its return has no interval for it.
      EXPECT_EQ(f(sample, "userCPUAll3"), 0.0f);
      EXPECT_EQ(f(sample, "idleCPUAll3"), 0.0f);
    } else if (s.cpu3Online) {
      EXPECT_NEAR(f(sample, "userCPUAll3"), 0.5f, 1e-5);
    }
    EXPECT_NEAR(f(sample, "userCPUAll7"), s.cpu3Online ? 0.5f : 0.0f, 1e-5);
  }
}

// The counts the sample is compared with come from the lines it samples. Where
// /sys says otherwise (a container's /proc shows 4 processors, /sys the host's
// 8) or says nothing, the CPU module, which asks for the counts again on each
// change notice, still gets a sample at every tick.
TEST_F(SystemInfoTest, ProcessorsAreCountedWhereTheyAreSampled) {
  struct Case {
    const char* name;
    std::vector<int> listed;          // the processors /proc/stat lists
    std::vector<const char*> removed;  // files gone from /sys/devices/system/cpu
    qint64 logical;
    quint32 atLeast;                  // numCPUs
    const char* lastKey;              // the last running processor's key
  };
  const Case cases[] = {
      {"a container: 4 listed, 8 online", {0, 1, 2, 3}, {}, 4, 8, "userCPUAll3"},
      {"no online list", {0, 1, 2, 3, 4, 5, 6, 7}, {"online"}, 8, 8, "userCPUAll7"},
      {"a gap /sys does not show", {0, 1, 2, 4, 5, 6, 7}, {}, 7, 8, "userCPUAll6"},
      {"neither online nor present", {0, 1, 2, 3}, {"online", "present"}, 4, 4, "userCPUAll3"},
  };
  machine("sys-smt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.copy(QStringLiteral("sys-smt"), QStringLiteral("sys"));  // what the last case removed comes back
    for (const char* file : c.removed) tree.remove(QStringLiteral("sys/devices/system/cpu/") + QLatin1String(file));
    std::map<int, Counters> cpus;
    for (int i : c.listed) cpus[i] = {100, 0, 100, 800, 0, 0, 0, 0};
    stat(cpus);
    YRSystemInfo info;
    int posted = 0;
    QObject anchor;
    tv::NotificationCenter::defaultCenter().addObserver(&anchor, kVKMCPUNeedUpdateCoreInfo, [&](const tv::Notification&) {
      ++posted;
      info.cpuCoresInformation();  // as the CPU module does
    });
    EXPECT_EQ(info.cpuCoresInformation().value(QStringLiteral("logicalcpu")).toLongLong(), c.logical);
    EXPECT_GE(info.numCPUs(), c.atLeast);
    for (int tick = 1; tick <= 3; ++tick) {
      for (auto& [cpu, counters] : cpus) counters[0] += 50, counters[3] += 50;
      stat(cpus);
      const QVariantMap s = info.cpuData();
      ASSERT_FALSE(s.isEmpty()) << "tick " << tick;
      EXPECT_NEAR(f(s, c.lastKey), tick == 1 ? 150.0f / 1100.0f : 0.5f, 1e-6) << "tick " << tick;
    }
    EXPECT_EQ(posted, 0);
  }
}

TEST_F(SystemInfoTest, ClustersOnlyWhereTheMachineHasThem) {
  machine("sys-arm", "proc-arm");
  std::map<int, Counters> a, b;
  for (int i = 0; i < 8; ++i) a[i] = {100, 0, 100, 100, 0, 0, 0, 0};
  b = a;
  for (int i = 0; i < 4; ++i) b[i] = {100 + 10, 0, 100 + 10, 100 + 80, 0, 0, 0, 0};  // little cores: 20% busy
  stat(a);
  EXPECT_TRUE(YRSystemInfo::isARM());
  EXPECT_EQ(YRSystemInfo::numberOfEfficiencyCores(), 4u);
  EXPECT_EQ(YRSystemInfo::numberOfPerformanceCores(), 4u);
  YRSystemInfo info;
  info.cpuData();
  stat(b);
  const QVariantMap s = info.cpuData();
  EXPECT_NEAR(f(s, "CPUsEfficiency"), 0.2f, 1e-6);
  // The big cores did not move: a zero denominator reads 0.
  ASSERT_TRUE(s.contains(QStringLiteral("CPUsPeformance")));
  EXPECT_EQ(f(s, "CPUsPeformance"), 0.0f);
}

TEST_F(SystemInfoTest, LoadTasksThreadsAndUptime) {
  machine("sys-smt");
  for (const char* pid : {"1", "42", "977"}) tree.write(QStringLiteral("proc/%1/stat").arg(QLatin1String(pid)), "x");
  stat({{0, {1, 0, 1, 1}}});
  tv::ManualClock clock(1700000000.0);
  tvtest::ScopedClock useClock(clock);
  QVariantMap d;
  YRSystemInfo::updateLoadInfo(d);
  YRSystemInfo::updateUpTime(d);
  EXPECT_NEAR(f(d, "loadAverage0"), 0.34f, 1e-6);
  EXPECT_NEAR(f(d, "loadAverage2"), 0.19f, 1e-6);
  EXPECT_EQ(f(d, "threadsCount"), 174.0f);
  EXPECT_EQ(f(d, "tasksCount"), 3.0f);
  // 273,845 seconds: 3 days, 4 hours, 4 minutes.
  const auto up = d.value(QStringLiteral("upTime")).value<YRDateComponents>();
  EXPECT_EQ(up.month, 0);
  EXPECT_EQ(up.day, 3);
  EXPECT_EQ(up.hour, 4);
  EXPECT_EQ(up.minute, 4);
  EXPECT_EQ(up.upTimeString(), QStringLiteral(" 3d 4h 4m"));

  // Forty days span a calendar month.
  tree.write(QStringLiteral("proc/uptime"), "3456000.00 1.0\n");
  QVariantMap d2;
  const auto long_up = YRSystemInfo::updateUpTime(d2).value(QStringLiteral("upTime")).value<YRDateComponents>();
  EXPECT_EQ(long_up.month, 1);
  EXPECT_GE(long_up.day, 9);
  EXPECT_LE(long_up.day, 10);

  // Unreadable files leave their keys out, no more.
  tree.remove(QStringLiteral("proc/loadavg"));
  tree.remove(QStringLiteral("proc/uptime"));
  QVariantMap d3;
  YRSystemInfo::updateLoadInfo(d3);
  YRSystemInfo::updateUpTime(d3);
  EXPECT_EQ(d3.keys(), QStringList{QStringLiteral("tasksCount")});
}

TEST_F(SystemInfoTest, MissingOrTruncatedStatNeverCrashes) {
  machine("sys-smt");
  tree.remove(QStringLiteral("proc/stat"));
  YRSystemInfo info;
  QVariantMap s = info.cpuData();
  EXPECT_FALSE(s.contains(QStringLiteral("userCPUAll0")));
  EXPECT_TRUE(s.contains(QStringLiteral("loadAverage0")));
  tree.write(QStringLiteral("proc/stat"), "cpu  1 2 3 4\ncpu0 1 2 3 4 5 6 7 8\ncpu1 7");
  s = info.cpuData();  // one line cut short: a changed configuration, then samples
  s = info.cpuData();
  EXPECT_TRUE(s.contains(QStringLiteral("userCPUAll0")));
}

TEST_F(SystemInfoTest, MemorySampleHasEveryKey) {
  machine("sys-smt");
  const QVariantMap m = YRSystemInfo::memoryData();
  const double KiB = 1024;
  const std::vector<std::pair<const char*, double>> expected = {
      {"memTotal", 16777216 * KiB},
      {"memFree", 1048576 * KiB},
      {"memActive", 6291456 * KiB},
      {"memInactive", 3145728 * KiB},
      {"memWired", (65536 + 131072 + 16384 + 49152) * KiB},
      {"memCache", (262144 + 4194304 + 393216 - 524288) * KiB},
      {"memApp", (5242880 + 524288) * KiB},
      {"memCompress", 98304 * KiB},
      {"memfreePerc", 6},  // 1 GiB of 16 GiB, truncated
      {"memPressure", 50},
      {"memPageIns", 6789},
      {"memPageOut", 345},
      {"memTotalSwap", 2097152 * KiB},
      {"memSwapAvailable", 1572864 * KiB},
      {"memSwapUsed", 524288 * KiB},
  };
  EXPECT_EQ(m.size(), static_cast<qsizetype>(expected.size()));
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(m.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(m.value(QString::fromLatin1(key)).typeId(), QMetaType::Float) << key;
    EXPECT_FLOAT_EQ(f(m, key), static_cast<float>(value)) << key;
  }
  EXPECT_EQ(YRSystemInfo::memoryStatus(), 50);
}

TEST_F(SystemInfoTest, AnOldOrMissingMeminfo) {
  machine("sys-smt", "proc-memory-old");
  tree.remove(QStringLiteral("proc/vmstat"));
  QVariantMap m = YRSystemInfo::memoryData();
  EXPECT_EQ(f(m, "memPressure"), -1.0f);  // no MemAvailable
  for (const char* k : {"memTotalSwap", "memSwapAvailable", "memSwapUsed"}) EXPECT_EQ(f(m, k), -1.0f) << k;
  EXPECT_EQ(f(m, "memfreePerc"), 10.0f);
  EXPECT_EQ(f(m, "memCompress"), 0.0f);
  EXPECT_FALSE(m.contains(QStringLiteral("memApp")));
  EXPECT_FALSE(m.contains(QStringLiteral("memPageIns")));
  EXPECT_EQ(YRSystemInfo::memoryStatus(), -1);

  tree.remove(QStringLiteral("proc/meminfo"));
  tvtest::LogCapture log;
  m = YRSystemInfo::memoryData();
  EXPECT_TRUE(log.contains(QStringLiteral("Error Host Statistics")));
  EXPECT_EQ(m.size(), 3);
  EXPECT_EQ(f(m, "memSwapUsed"), -1.0f);
  QVariantMap swap;
  EXPECT_EQ(YRSystemInfo::updateSwapUsed(swap).value(QStringLiteral("memTotalSwap")).toFloat(), -1.0f);
}

TEST_F(SystemInfoTest, BoardIdentifiers) {
  machine("sys-smt");
  EXPECT_TRUE(YRSystemInfo::boardID().isNull());
  EXPECT_FALSE(YRSystemInfo::energyPowerSettings().isValid());
  tree.write(QStringLiteral("sys/class/dmi/id/board_name"), "X570 AORUS\n");
  tree.write(QStringLiteral("sys/class/dmi/id/product_name"), "Desk 1\n");
  EXPECT_EQ(YRSystemInfo::boardID(), QStringLiteral("X570 AORUS"));
  EXPECT_EQ(YRSystemInfo::hwModel(), QStringLiteral("Desk 1"));
  EXPECT_FALSE(YRSystemInfo::energyPowerSettings().isValid());
  // A board id is a file name, never a path.
  tree.write(QStringLiteral("sys/class/dmi/id/board_name"), "../../../tmp/x\n");
  EXPECT_FALSE(YRSystemInfo::energyPowerSettings().isValid());
  EXPECT_FALSE(YRSystemInfo::isARM());
}

}  // namespace
