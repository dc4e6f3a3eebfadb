#include "common/services/YRSystemInfo.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRProcessInfo.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QDateTime>
#include <QDebug>
#include <QTimeZone>
#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <map>

namespace {

constexpr size_t kMaxCpus = 8192;  // a bound on what a malformed file can make us allocate
const char* const kStates[4] = {"user", "system", "idle", "nice"};

std::string root(const QString& path) { return path.toStdString(); }

QVariant num(double v) { return QVariant(static_cast<float>(v)); }

std::string cpuDir(const std::string& sys) { return sys + "/devices/system/cpu"; }

std::vector<int> cpuList(const std::string& sys, const char* which) {
  return yrread::parseCpuList(yrread::readLine(cpuDir(sys) + "/" + which));
}

int64_t readInt(const std::string& path) {
  const std::string line = yrread::readLine(path);
  size_t pos = 0;
  int64_t v = -1;
  if (!yrread::parseI64(line, pos, v)) return -1;
  return v;
}

// Capacities of the online processors (arm64 big.LITTLE); empty where the
// kernel does not publish them.
std::vector<std::pair<int, int64_t>> capacities(const std::string& sys) {
  std::vector<std::pair<int, int64_t>> out;
  for (int cpu : cpuList(sys, "online")) {
    const int64_t c = readInt(cpuDir(sys) + "/cpu" + std::to_string(cpu) + "/cpu_capacity");
    if (c < 0) return {};
    out.emplace_back(cpu, c);
  }
  return out;
}

int64_t maxCapacity(const std::vector<std::pair<int, int64_t>>& caps) {
  int64_t m = 0;
  for (const auto& c : caps) m = std::max(m, c.second);
  return m;
}

struct MemInfo {
  int64_t total = -1, free = -1, available = -1, buffers = -1, cached = -1, active = -1, inactive = -1,
          unevictable = -1, anon = -1, shmem = -1, sreclaimable = -1, sunreclaim = -1, kernelStack = -1,
          pageTables = -1, zswap = -1, swapTotal = -1, swapFree = -1;
};

// One pass over /proc/meminfo; values in bytes, -1 when a line is missing.
bool readMemInfo(MemInfo& m) {
  yrread::Buffer& b = yrread::threadBuffer();
  const std::string path = root(tv::paths::procRoot()) + "/meminfo";
  if (!b.read(path.c_str())) return false;
  const std::string_view t = b.view();
  struct Field {
    std::string_view name;
    int64_t MemInfo::*slot;
  };
  static const Field fields[] = {
      {"MemTotal", &MemInfo::total},         {"MemFree", &MemInfo::free},
      {"MemAvailable", &MemInfo::available}, {"Buffers", &MemInfo::buffers},
      {"Cached", &MemInfo::cached},          {"Active", &MemInfo::active},
      {"Inactive", &MemInfo::inactive},      {"Unevictable", &MemInfo::unevictable},
      {"AnonPages", &MemInfo::anon},         {"Shmem", &MemInfo::shmem},
      {"SReclaimable", &MemInfo::sreclaimable}, {"SUnreclaim", &MemInfo::sunreclaim},
      {"KernelStack", &MemInfo::kernelStack}, {"PageTables", &MemInfo::pageTables},
      {"Zswap", &MemInfo::zswap},            {"SwapTotal", &MemInfo::swapTotal},
      {"SwapFree", &MemInfo::swapFree},
  };
  size_t pos = 0;
  bool any = false;
  while (pos < t.size()) {
    const size_t colon = t.find(':', pos);
    const size_t nl = t.find('\n', pos);
    if (colon != std::string_view::npos && (nl == std::string_view::npos || colon < nl)) {
      const std::string_view name = t.substr(pos, colon - pos);
      for (const Field& f : fields) {
        if (f.name == name) {
          size_t p = colon + 1;
          uint64_t v = 0;
          if (yrread::parseU64(t, p, v)) {
            // "kB" lines are in KiB; a line without unit would be a count.
            m.*(f.slot) = static_cast<int64_t>(v) * 1024;
            any = true;
          }
          break;
        }
      }
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return any;
}

void putSwap(QVariantMap& dico, const MemInfo* m) {
  if (m && m->swapTotal >= 0 && m->swapFree >= 0) {
    dico.insert(QStringLiteral("memTotalSwap"), num(static_cast<double>(m->swapTotal)));
    dico.insert(QStringLiteral("memSwapAvailable"), num(static_cast<double>(m->swapFree)));
    dico.insert(QStringLiteral("memSwapUsed"), num(static_cast<double>(std::max<int64_t>(0, m->swapTotal - m->swapFree))));
  } else {
    dico.insert(QStringLiteral("memTotalSwap"), num(-1));
    dico.insert(QStringLiteral("memSwapAvailable"), num(-1));
    dico.insert(QStringLiteral("memSwapUsed"), num(-1));
  }
}

int pressureOf(const MemInfo& m) {
  if (m.total <= 0 || m.available < 0) return -1;
  const int64_t level = std::min<int64_t>(100, m.available * 100 / m.total);
  return static_cast<int>(100 - level);
}

int taskCount(const std::string& proc) {
  const int recent = YRProcessInfo::recentProcessCount();
  if (recent >= 0) return recent;
  DIR* dir = ::opendir(proc.c_str());
  if (!dir) return -1;
  int count = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] >= '1' && e->d_name[0] <= '9') ++count;
  }
  ::closedir(dir);
  return count;
}

}  // namespace

YRSystemInfo::YRSystemInfo(QObject* parent) : QObject(parent) {
  procRoot_ = root(tv::paths::procRoot());
  statPath_ = procRoot_ + "/stat";
  loadavgPath_ = procRoot_ + "/loadavg";
  uptimePath_ = procRoot_ + "/uptime";
  sysRoot_ = root(tv::paths::sysRoot());
  readCoreCounts();
  numEfficiencyCPU_ = numberOfEfficiencyCores();
  isARM_ = isARM();
}

YRSystemInfo::~YRSystemInfo() = default;

std::vector<int> YRSystemInfo::logicalProcessors() {
  // The sample counts the processor lines of /proc/stat, so the counts come
  // from the same lines: in a container /proc may list 4 processors where /sys
  // shows the host's 8, and two sources would disagree at every tick.
  std::vector<int> listed;
  yrread::Buffer& b = yrread::threadBuffer();
  std::vector<Ticks> ticks;
  if (b.read(statPath_.c_str()) && parseTicks(b.view(), ticks) > 0) {
    for (size_t i = 0; i < ticks.size(); ++i)
      if (ticks[i].running) listed.push_back(static_cast<int>(i));
    return listed;
  }
  return cpuList(sysRoot_, "online");
}

void YRSystemInfo::readCoreCounts() {
  const std::vector<int> online = logicalProcessors();
  numLogCPU_ = static_cast<quint32>(online.size());
  // hw.ncpu: every processor the machine has, online or not; at least those
  // listed, whatever /sys says (or fails to say).
  std::vector<int> present = cpuList(sysRoot_, "present");
  present.insert(present.end(), online.begin(), online.end());
  numCPUs_ = present.empty() ? 1 : static_cast<quint32>(std::min<size_t>(kMaxCpus, *std::max_element(present.begin(), present.end()) + 1));

  // Physical cores by topology: Linux numbers SMT siblings apart (0 and 4 may
  // share a core), so cores are not runs of consecutive processors.
  coreOfCpu_.assign(numCPUs_, -1);
  std::map<std::pair<int64_t, int64_t>, int> cores;
  for (int cpu : online) {
    if (cpu < 0 || static_cast<quint32>(cpu) >= numCPUs_) continue;
    const std::string topo = cpuDir(sysRoot_) + "/cpu" + std::to_string(cpu) + "/topology/";
    const int64_t package = readInt(topo + "physical_package_id");
    const int64_t core = readInt(topo + "core_id");
    // Without topology a processor is a core of its own.
    const auto key = (package < 0 || core < 0) ? std::make_pair<int64_t, int64_t>(-1 - cpu, -1)
                                                : std::make_pair(package, core);
    auto it = cores.find(key);
    if (it == cores.end()) it = cores.emplace(key, static_cast<int>(cores.size())).first;
    coreOfCpu_[cpu] = it->second;
  }
  numCores_ = static_cast<int>(cores.size());
  numPhyCPU_ = static_cast<quint32>(numCores_);
  const float quotient = numPhyCPU_ ? static_cast<float>(numLogCPU_) / static_cast<float>(numPhyCPU_) : 0.0f;
  modulophy_ = quotient > 0 ? static_cast<qint64>(quotient) : 1;
  if (modulophy_ <= 0) modulophy_ = 1;

  efficiencyCpu_.assign(numCPUs_, 0);
  const auto caps = capacities(sysRoot_);
  const int64_t top = maxCapacity(caps);
  for (const auto& [cpu, capacity] : caps)
    if (cpu >= 0 && static_cast<quint32>(cpu) < numCPUs_ && capacity < top) efficiencyCpu_[cpu] = 1;
  buildKeys();
}

void YRSystemInfo::buildKeys() {
  for (int s = 0; s < 4; ++s) {
    keysAll_[s].clear();
    keysPhy_[s].clear();
    for (quint32 i = 0; i < numCPUs_; ++i) {
      keysAll_[s].push_back(QString::fromLatin1(kStates[s]) + QStringLiteral("CPUAll") + QString::number(i));
      keysPhy_[s].push_back(QString::fromLatin1(kStates[s]) + QStringLiteral("CPUPhy") + QString::number(i));
    }
  }
  zeroSample_.clear();
  const QVariant zero = num(0);
  for (int s = 0; s < 4; ++s)
    for (quint32 i = 0; i < numCPUs_; ++i) {
      zeroSample_.insert(keysAll_[s][i], zero);
      zeroSample_.insert(keysPhy_[s][i], zero);
    }
}

QVariantMap YRSystemInfo::cpuCoresInformation() {
  std::lock_guard lock(CPUUsageLock_);
  readCoreCounts();
  return {{QStringLiteral("physicalcpu"), static_cast<qint64>(numPhyCPU_)},
          {QStringLiteral("logicalcpu"), static_cast<qint64>(numLogCPU_)}};
}

bool YRSystemInfo::coreConfigurationChanged(quint32 logical) {
  const quint32 before = numLogCPU_;
  numLogCPU_ = logical;
  if (logical == before) return false;
  tv::NotificationCenter::defaultCenter().post(kVKMCPUNeedUpdateCoreInfo);
  return true;
}

bool YRSystemInfo::didCoreConfigurationChanged() {
  return coreConfigurationChanged(static_cast<quint32>(logicalProcessors().size()));
}

bool YRSystemInfo::readTicks(std::vector<Ticks>& into, quint32* onlineCount) {
  into.clear();
  *onlineCount = 0;
  if (!statBuffer_.read(statPath_.c_str())) return false;
  *onlineCount = parseTicks(statBuffer_.view(), into);
  return !into.empty();
}

quint32 YRSystemInfo::parseTicks(std::string_view t, std::vector<Ticks>& into) {
  into.clear();
  quint32 count = 0;
  size_t pos = 0;
  // The aggregate "cpu " line first, then one "cpuN" line per online processor.
  do {
    if (t.compare(pos, 3, "cpu") != 0) {
      if (count) break;  // the processor lines are over
      continue;
    }
    size_t p = pos + 3;
    uint64_t index = 0;
    // "cpu " is the aggregate line; "cpuN" a processor.
    if (p >= t.size() || t[p] < '0' || t[p] > '9' || !yrread::parseU64(t, p, index)) continue;
    // user nice system idle iowait irq softirq; steal, guest and guest_nice
    // are not read (the kernel already counts guest in user, guest_nice in nice).
    uint64_t f[7] = {0, 0, 0, 0, 0, 0, 0};
    int n = 0;
    while (n < 7 && yrread::parseU64(t, p, f[n])) ++n;
    if (n < 4 || index >= kMaxCpus) continue;  // a truncated line is not a sample
    if (into.size() <= index) into.resize(index + 1);
    Ticks& k = into[index];
    // Niced work is user work: on Linux a build or a nice -n 19 job is common,
    // and a share of its own would be shown nowhere.
    k.state[0] = f[0] + f[1];
    k.state[1] = f[2] + f[5] + f[6];
    k.state[2] = f[3] + f[4];
    k.state[3] = 0;
    if (!k.running) ++count;  // a repeated line is still one processor
    k.running = true;
  } while (yrread::nextLine(t, pos));
  return count;
}

QVariantMap YRSystemInfo::cpuData(bool countTasks) {
  QVariantMap result;
  quint32 online = 0;
  const bool haveTicks = readTicks(cpuInfo_, &online);
  // Linux lists exactly the online processors in /proc/stat: their number is
  // the logical count. Without the file, fall back to the online list.
  if (haveTicks ? coreConfigurationChanged(online) : didCoreConfigurationChanged()) return {};

  if (haveTicks) {
    std::lock_guard lock(CPUUsageLock_);
    result = zeroSample_;
    usercpu_ = systemcpu_ = idlecpu_ = nicecpu_ = 0;
    coreAcc_.assign(static_cast<size_t>(numCores_), {0, 0, 0, 0, 0});
    double cluster[2][3] = {{0, 0, 0}, {0, 0, 0}};  // efficiency, performance: user, system, total
    bool clusterSeen[2] = {false, false};
    const bool clusters = isARM_ && numEfficiencyCPU_ > 0;

    // The walk stops at the arrays' end: the kernel may list fewer processors
    // than numCPUs until cpuCoresInformation refreshes the counts.
    const size_t limit = std::min<size_t>(numCPUs_, cpuInfo_.size());
    int k = -1;
    for (size_t i = 0; i < limit; ++i) {
      const Ticks& cur = cpuInfo_[i];
      if (!cur.running) continue;
      ++k;
      const bool prev = hasPrev_ && i < prevCpuInfo_.size() && prevCpuInfo_[i].running;
      // A processor back online (SMT switched on, a core brought up) comes
      // back with its counters since boot: taken as this interval's work they
      // would swamp the others'. It keeps its index and adds nothing until
      // the next sample gives it an interval.
      if (hasPrev_ && !prev) continue;
      float d[4];
      float total = 0;
      for (int s = 0; s < 4; ++s) {
        // Deltas in integers first: 32-bit floats of large counters lose ticks.
        const uint64_t before = prev ? prevCpuInfo_[i].state[s] : 0;
        d[s] = cur.state[s] >= before ? static_cast<float>(cur.state[s] - before) : 0.0f;
        total += d[s];
      }
      if (clusters) {
        const int c = efficiencyCpu_[i] ? 0 : 1;
        cluster[c][0] += d[0];
        cluster[c][1] += d[1];
        cluster[c][2] += total;
        clusterSeen[c] = true;
      }
      usercpu_ += d[0];
      systemcpu_ += d[1];
      idlecpu_ += d[2];
      nicecpu_ += d[3];
      if (total != 0) {
        for (int s = 0; s < 4; ++s) result[keysAll_[s][k]] = num(d[s] / total);
      }
      const int core = i < coreOfCpu_.size() ? coreOfCpu_[i] : -1;
      if (core >= 0 && core < numCores_) {
        auto& acc = coreAcc_[core];
        for (int s = 0; s < 4; ++s) acc[s] += d[s];
        acc[4] += total;
      }
    }
    for (int p = 0; p < numCores_ && static_cast<quint32>(p) < numCPUs_; ++p) {
      const auto& acc = coreAcc_[p];
      if (acc[4] == 0) continue;
      for (int s = 0; s < 4; ++s) result[keysPhy_[s][p]] = num(acc[s] / acc[4]);
    }
    if (clusters) {
      // A cluster whose ticks did not move reads 0.
      if (clusterSeen[0])
        result.insert(QStringLiteral("CPUsEfficiency"),
                      num(cluster[0][2] != 0 ? (cluster[0][0] + cluster[0][1]) / cluster[0][2] : 0));
      if (clusterSeen[1])
        result.insert(QStringLiteral("CPUsPeformance"),
                      num(cluster[1][2] != 0 ? (cluster[1][0] + cluster[1][1]) / cluster[1][2] : 0));
    }
    if (numCPUs_ != 0) {
      usercpu_ /= numCPUs_;
      systemcpu_ /= numCPUs_;
      idlecpu_ /= numCPUs_;
      nicecpu_ /= numCPUs_;
    }
    const float sum = usercpu_ + systemcpu_ + idlecpu_ + nicecpu_;
    if (sum != 0) {
      result.insert(QStringLiteral("userCPU"), num(usercpu_ / sum));
      result.insert(QStringLiteral("systemCPU"), num(systemcpu_ / sum));
      result.insert(QStringLiteral("idleCPU"), num(idlecpu_ / sum));
      result.insert(QStringLiteral("niceCPU"), num(nicecpu_ / sum));
    }
    std::swap(cpuInfo_, prevCpuInfo_);
    hasPrev_ = true;
  }
  loadInfo(result, procRoot_, loadavgPath_, countTasks);
  upTime(result, uptimePath_);
  return result;
}

QVariantMap& YRSystemInfo::updateLoadInfo(QVariantMap& dico) {
  const std::string proc = root(tv::paths::procRoot());
  loadInfo(dico, proc, proc + "/loadavg");
  return dico;
}

QVariantMap& YRSystemInfo::updateUpTime(QVariantMap& dico) {
  upTime(dico, root(tv::paths::procRoot()) + "/uptime");
  return dico;
}

void YRSystemInfo::loadInfo(QVariantMap& dico, const std::string& proc, const std::string& path, bool countTasks) {
  // "0.34 0.42 0.19 1/174 9047": the averages, then running/total threads.
  yrread::Buffer& b = yrread::threadBuffer();
  const int tasks = countTasks ? taskCount(proc) : -1;
  if (tasks >= 0) dico.insert(QStringLiteral("tasksCount"), num(tasks));
  if (!b.read(path.c_str())) return;
  const std::string_view t = b.view();
  size_t pos = 0;
  double avg[3];
  for (double& a : avg)
    if (!yrread::parseDouble(t, pos, a)) return;
  dico.insert(QStringLiteral("loadAverage0"), num(avg[0]));
  dico.insert(QStringLiteral("loadAverage1"), num(avg[1]));
  dico.insert(QStringLiteral("loadAverage2"), num(avg[2]));
  uint64_t running = 0, threads = 0;
  if (yrread::parseU64(t, pos, running) && pos < t.size() && t[pos] == '/' && yrread::parseU64(t, ++pos, threads))
    dico.insert(QStringLiteral("threadsCount"), num(static_cast<double>(threads)));
}

void YRSystemInfo::upTime(QVariantMap& dico, const std::string& path) {
  yrread::Buffer& b = yrread::threadBuffer();
  if (!b.read(path.c_str())) return;
  size_t pos = 0;
  double up = 0;
  if (!yrread::parseDouble(b.view(), pos, up)) return;
  // Elapsed calendar time from boot to now, in UTC so that a change of the
  // clocks does not show as an hour of uptime gained or lost.
  const double now = tv::Clock::current().now();
  const QDateTime end = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000), Qt::UTC);
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((now - up) * 1000), Qt::UTC);
  int months = (end.date().year() - start.date().year()) * 12 + (end.date().month() - start.date().month());
  QDateTime mark = start.addMonths(months);
  while (months > 0 && mark > end) mark = start.addMonths(--months);
  qint64 days = mark.date().daysTo(end.date());
  QDateTime dayMark = mark.addDays(days);
  while (days > 0 && dayMark > end) dayMark = mark.addDays(--days);
  const qint64 rest = std::max<qint64>(0, dayMark.secsTo(end));
  YRDateComponents c;
  c.month = months;
  c.day = days;
  c.hour = rest / 3600;
  c.minute = (rest % 3600) / 60;
  dico.insert(QStringLiteral("upTime"), QVariant::fromValue(c));
}

QVariantMap YRSystemInfo::memoryData() {
  QVariantMap dico;
  MemInfo m;
  if (!readMemInfo(m) || m.total < 0 || m.free < 0) {
    tv::log(QStringLiteral("Error Host Statistics"));
    putSwap(dico, nullptr);
    return dico;
  }
  auto put = [&dico](const char* key, int64_t bytes) {
    if (bytes >= 0) dico.insert(QString::fromLatin1(key), num(static_cast<double>(bytes)));
  };
  auto opt = [](int64_t v) { return v < 0 ? 0 : v; };
  put("memInactive", m.inactive);
  put("memActive", m.active);
  put("memFree", m.free);
  if (m.unevictable >= 0 && m.sunreclaim >= 0 && m.kernelStack >= 0 && m.pageTables >= 0)
    put("memWired", m.unevictable + m.sunreclaim + m.kernelStack + m.pageTables);
  if (m.buffers >= 0 && m.cached >= 0)
    put("memCache", std::max<int64_t>(0, m.buffers + m.cached + opt(m.sreclaimable) - opt(m.shmem)));
  if (m.anon >= 0) put("memApp", m.anon + opt(m.shmem));
  put("memCompress", opt(m.zswap));
  // A zero or unknown total gives 0 rather than a division by zero.
  dico.insert(QStringLiteral("memfreePerc"), num(m.total > 0 ? static_cast<double>(m.free * 100 / m.total) : 0));
  dico.insert(QStringLiteral("memPressure"), num(pressureOf(m)));

  yrread::Buffer& b = yrread::threadBuffer();
  const std::string vmstat = root(tv::paths::procRoot()) + "/vmstat";
  if (b.read(vmstat.c_str())) {
    const std::string_view t = b.view();
    int64_t ins = -1, outs = -1;
    size_t pos = 0;
    do {
      auto value = [&](std::string_view name, int64_t& slot) {
        if (t.compare(pos, name.size(), name) == 0 && pos + name.size() < t.size() && t[pos + name.size()] == ' ') {
          size_t p = pos + name.size();
          uint64_t v = 0;
          if (yrread::parseU64(t, p, v)) slot = static_cast<int64_t>(v);
        }
      };
      value("pgmajfault", ins);
      value("pswpout", outs);
    } while (yrread::nextLine(t, pos));
    put("memPageIns", ins);
    put("memPageOut", outs);
  }
  put("memTotal", m.total);
  putSwap(dico, &m);
  return dico;
}

QVariantMap& YRSystemInfo::updateSwapUsed(QVariantMap& dico) {
  MemInfo m;
  putSwap(dico, readMemInfo(m) ? &m : nullptr);
  return dico;
}

int YRSystemInfo::memoryStatus() {
  MemInfo m;
  if (!readMemInfo(m)) return -1;
  return pressureOf(m);
}

bool YRSystemInfo::isARM() {
  // ARM kernels describe their processors with "CPU implementer" lines.
  QFile f(tv::paths::procRoot() + QStringLiteral("/cpuinfo"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = f.readAll();
  return text.startsWith("CPU implementer") || text.contains("\nCPU implementer");
}

bool YRSystemInfo::hasEfficiencyCluster() { return isARM() && numberOfEfficiencyCores() > 0; }

quint32 YRSystemInfo::numberOfEfficiencyCores() {
  const auto caps = capacities(root(tv::paths::sysRoot()));
  const int64_t top = maxCapacity(caps);
  return static_cast<quint32>(std::count_if(caps.begin(), caps.end(), [top](const auto& c) { return c.second < top; }));
}

quint32 YRSystemInfo::numberOfPerformanceCores() {
  const auto caps = capacities(root(tv::paths::sysRoot()));
  const int64_t top = maxCapacity(caps);
  return static_cast<quint32>(std::count_if(caps.begin(), caps.end(), [top](const auto& c) { return c.second == top; }));
}

namespace {
// The first string of a devicetree property (NUL-separated list).
QString deviceTreeString(const QString& relative) {
  QFile f(tv::paths::sysRoot() + QStringLiteral("/firmware/devicetree/base/") + relative);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.read(4096);
  return QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'))).trimmed();
}

QString dmi(const char* name) {
  return QString::fromStdString(yrread::readLine(root(tv::paths::sysRoot()) + "/class/dmi/id/" + name)).trimmed();
}
}  // namespace

QString YRSystemInfo::boardID() {
  QString id = dmi("board_name");
  if (id.isEmpty()) id = deviceTreeString(QStringLiteral("compatible"));
  return id.isEmpty() ? QString() : id;
}

QVariant YRSystemInfo::energyPowerSettings() {
  const QString board = boardID();
  // The board id comes from firmware: it names a file, never a path.
  if (board.isEmpty() || board.contains(QLatin1Char('/')) || board == QLatin1String(".") ||
      board == QLatin1String(".."))
    return {};
  const QString path = QStringLiteral("%1%2").arg(QStringLiteral("/usr/share/pmenergy/"), board) + QStringLiteral(".plist");
  const tv::plist::ReadResult r = tv::plist::readFile(path);
  if (r.status != tv::plist::ReadStatus::Ok) return {};
  const QVariant v = r.value.toMap().value(QStringLiteral("energy_constants"));
  return v.typeId() == QMetaType::QVariantMap ? v : QVariant();
}

QString YRSystemInfo::hwModel() {
  QString model = dmi("product_name");
  if (model.isEmpty()) model = deviceTreeString(QStringLiteral("model"));
  return model;
}

void YRSystemInfo::testingdata() {
  QString text;
  QDebug(&text) << energyPowerSettings();
  tv::log(QStringLiteral("BOARD ID: ") + text);
}
