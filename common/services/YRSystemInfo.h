#pragma once
// The processor and memory sampler. An instance compares the kernel's
// per-processor tick counters with those of its previous call; class methods
// read the memory figures, the processor kind and a few hardware identifiers.
// Everything is read from /proc and /sys (tv::paths roots), never raising.
#include "common/services/YRProcRead.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

inline const QString kVKMCPUNeedUpdateCoreInfo = QStringLiteral("VKM_CPU_NEED_UPDATE_COREINFO");

class YRSystemInfo : public QObject {
  Q_OBJECT
 public:
  explicit YRSystemInfo(QObject* parent = nullptr);  // init
  ~YRSystemInfo() override;

  // {"physicalcpu", "logicalcpu"}; also refreshes the core layout.
  Q_INVOKABLE QVariantMap cpuCoresInformation();
  // The CPU sample since the previous call; an empty map (nil) when the core
  // configuration changed since then. Counting the processes walks /proc,
  // which costs more the more there are: without `countTasks` the sample
  // has no "tasksCount".
  Q_INVOKABLE QVariantMap cpuData(bool countTasks = true);
  Q_INVOKABLE bool didCoreConfigurationChanged();

  static QVariantMap& updateLoadInfo(QVariantMap& dico);
  static QVariantMap& updateUpTime(QVariantMap& dico);
  static QVariantMap memoryData();
  static QVariantMap& updateSwapUsed(QVariantMap& dico);
  static int memoryStatus();
  static bool isARM();
  // An ARM machine with processors of a smaller capacity than the largest: the
  // cores mode "physical" then shows the two clusters instead of the cores.
  static bool hasEfficiencyCluster();
  static quint32 numberOfEfficiencyCores();
  static quint32 numberOfPerformanceCores();
  static QString boardID();
  static QVariant energyPowerSettings();
  static QString hwModel();
  static void testingdata();

  quint32 numCPUs() const { return numCPUs_; }
  quint32 numPhyCPU() const { return numPhyCPU_; }
  quint32 numLogCPU() const { return numLogCPU_; }
  quint32 numEfficiencyCPU() const { return numEfficiencyCPU_; }
  qint64 modulophy() const { return modulophy_; }

 private:
  // One processor's counters: user + nice; system + irq + softirq; idle +
  // iowait; and the nice state, always 0 (its keys stay for their readers).
  struct Ticks {
    uint64_t state[4] = {0, 0, 0, 0};  // user, system, idle, nice
    bool running = false;
  };
  void readCoreCounts();
  bool readTicks(std::vector<Ticks>& into, quint32* onlineCount);
  // The processor lines of /proc/stat: their count, `into` indexed by number.
  static quint32 parseTicks(std::string_view text, std::vector<Ticks>& into);
  // The logical processors by number: those /proc/stat lists, else /sys's
  // online list where /proc/stat lists none.
  std::vector<int> logicalProcessors();
  bool coreConfigurationChanged(quint32 logical);
  void buildKeys();
  static void loadInfo(QVariantMap& dico, const std::string& proc, const std::string& loadavgPath,
                       bool countTasks = true);
  static void upTime(QVariantMap& dico, const std::string& uptimePath);

  std::string procRoot_, sysRoot_, statPath_, loadavgPath_, uptimePath_;
  std::vector<Ticks> cpuInfo_, prevCpuInfo_;
  bool hasPrev_ = false;
  quint32 numCPUs_ = 1, numPhyCPU_ = 1, numLogCPU_ = 1, numEfficiencyCPU_ = 0;
  std::mutex CPUUsageLock_;
  float usercpu_ = 0, systemcpu_ = 0, idlecpu_ = 0, nicecpu_ = 0;
  qint64 modulophy_ = 1;
  bool isARM_ = false;

  // Physical core of each processor (by package and core id), -1 when unknown;
  // and whether a processor belongs to the efficiency cluster.
  std::vector<int> coreOfCpu_;
  std::vector<char> efficiencyCpu_;
  int numCores_ = 0;
  std::vector<std::array<double, 5>> coreAcc_;

  // Keys made once: "userCPUAll0" ... and the zero-filled sample they start from.
  std::array<std::vector<QString>, 4> keysAll_, keysPhy_;
  QVariantMap zeroSample_;
  yrread::Buffer statBuffer_{16384};
};
