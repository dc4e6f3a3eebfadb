/*
 * Samples the processor and ranks processes by the processor time they use, publishing both
 * through modelData. A refresh replaces modelData with a new sample and a ranking then adds its
 * list to it, so updateModel has to run before the ranking methods. Rates come from the difference
 * between two successive sets of totals, while averages divide total time by age. Both rankings
 * feed the same stored totals, and the alert check reads the last list of rates. The notification
 * handlers write atomics, which later refreshes pick up.
 */
#include "modules/cpu/VKMModuleModel.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRProcessInfo.h"
#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

TV_REGISTER_CLASS(VKMModuleModel)

namespace {

// Re-entry guard of the update methods: the first claim wins until it ends.
class UpdateGuard {
 public:
  // exchange returns the former value, so the claim succeeds when the flag was false.
  explicit UpdateGuard(std::atomic<bool>& flag) : flag_(flag), owned_(!flag.exchange(true)) {}
  ~UpdateGuard() {
    // A refused claim must leave the flag alone, or it would end the claim still held elsewhere.
    if (owned_) flag_.store(false);
  }
  explicit operator bool() const { return owned_; }

 private:
  std::atomic<bool>& flag_;
  bool owned_;
};

// Builds one row of a ranking. The text is for display, but percentageOfText also parses it back
// when the alert list is made from the rates.
QVariantMap entry(int pid, const QString& text) {
  QString name = YRProcessInfo::processNameForPid(pid);
  if (name.isEmpty()) name = QStringLiteral("-");
  return {{cpu::kEntryName, name}, {cpu::kEntryPid, qint64(pid)}, {cpu::kEntryAvgCpuTime, text}};
}

// The five highest values, highest first.
std::vector<std::pair<double, int>> topFive(std::vector<std::pair<double, int>>& values) {
  // Capped at the size of the list, so that partial_sort gets no iterator past the end when fewer
  // than five processes are ranked.
  const size_t n = std::min<size_t>(5, values.size());
  std::partial_sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), values.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  values.resize(n);
  return values;
}

double secondsOf(const QDateTime& date) { return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0; }

}  // namespace

VKMModuleModel::VKMModuleModel() = default;
// Defined here, where YRSystemInfo is a complete type, because unique_ptr needs that to delete it.
VKMModuleModel::~VKMModuleModel() = default;

void VKMModuleModel::init() {
  VKMGenericModuleModel::init();
  systemInfo_ = std::make_unique<YRSystemInfo>();
  oldProcInfos_.clear();
}

void VKMModuleModel::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, cpu::kTop5Type, [this](const tv::Notification& n) { top5ProcessesTypeDidChange(n); });
  center.addObserver(this, cpu::kNotificationThresholdDidChange,
                     [this](const tv::Notification& n) { notificationThresholdDidChange(n); });
}

void VKMModuleModel::top5ProcessesTypeDidChange(const tv::Notification& notification) {
  // The ranking state belongs to the refresh queue: ask it to start afresh.
  rankingResetPending_.store(true);
  top5processesType_.store(convertToInt(notification.object));
}

void VKMModuleModel::notificationThresholdDidChange(const tv::Notification& notification) {
  notificationThreshold_.store(notification.object.toFloat());
}

QVariantMap VKMModuleModel::cpuCoresInformation() {
  std::lock_guard lock(samplerMutex_);
  return systemInfo_ ? systemInfo_->cpuCoresInformation() : QVariantMap();
}

int VKMModuleModel::convertToInt(const QVariant& object) {
  // Clamped before the cast: 3000000000 becomes 2147483647 instead of turning negative.
  return static_cast<int>(
      std::clamp<qint64>(tv::integerValue(object), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double VKMModuleModel::now() const { return tv::Clock::current().now(); }

void VKMModuleModel::publishWith(const QString& key, const QVariant& value) {
  // Changes a copy and sets the whole map again, so the sample and the other lists stay in place.
  QVariantMap data = modelData();
  data.insert(key, value);
  setModelData(data);
}

void VKMModuleModel::updateModel() {
  UpdateGuard guard(isDataUpdating_);
  // The sampler is null until init has run.
  if (!guard || !systemInfo_) return;
  // Read before the new sample replaces modelData. Alert checks are spaced out, and without this
  // the pids would vanish between two checks, making the alerts pane restart its timers.
  const QVariant kept = modelData().value(cpu::kProcessesForNotification);
  QVariantMap sample;
  {
    std::lock_guard lock(samplerMutex_);
    sample = systemInfo_->cpuData(countsTasks_.load());
  }
  // An empty sample (the core layout changed) loses the carried list too.
  if (kept.isValid() && !sample.isEmpty()) sample.insert(cpu::kProcessesForNotification, kept);
  setModelData(sample);
  listSteps_.step();
}

void VKMModuleModel::updateTopProcess() {
  UpdateGuard guard(isDataUpdating_);
  if (!guard) return;
  const qint64 type = top5processesType_.load();
  const bool ratesCurrent = listSteps_.rank();
  if (type == 1) {
    // The alerts' rankings, 10 s apart while no panel shows, are no base for
    // a current rate either.
    if (!ratesCurrent) rankingResetPending_.store(true);
    // A reset requested just above is carried out inside this call, which then stores new totals
    // and returns an empty list. Rates appear from the next ranking on.
    publishWith(cpu::kTopMemProcess, top5CPUProcesses());
  } else if (type == 0) {
    publishWith(cpu::kTopMemProcess, top5CPUProcessesAvg());
  }
}

void VKMModuleModel::updateTopProcessExtraNotif() {
  UpdateGuard guard(isDataUpdating_);
  if (!guard) return;
  addDataForNotif();
}

void VKMModuleModel::updateProcessOnlyNotif() {
  UpdateGuard guard(isDataUpdating_);
  if (!guard) return;
  top5CPUProcesses();  // refreshes the rates and the alert candidates
  addDataForNotif();
}

// Takes no guard of its own: its callers here already hold it, and a second claim would be
// refused.
void VKMModuleModel::addDataForNotif() { publishWith(cpu::kProcessesForNotification, getCPUProccessesForNotification()); }

// Tries the number locale first, then treats each character that is neither a digit nor a minus as
// the decimal point. "45,6%" thus gives 45.6 under a locale that writes a point.
float VKMModuleModel::percentageOfText(const QString& text) {
  QString t = text.trimmed();
  while (t.endsWith(u'%') || t.endsWith(QChar(0x066A))) t.chop(1);
  t = t.trimmed();
  bool ok = false;
  QLocale locale = YRFormat::numberLocale();
  // A text never carries digit groups: "45,6" is never 456.
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  double v = locale.toDouble(t, &ok);
  if (!ok) {
    // Written in another locale: the last non-digit before the decimals is the separator.
    QString c = t;
    for (QChar& ch : c)
      if (!ch.isDigit() && ch != u'-') ch = u'.';
    v = QLocale::c().toDouble(c, &ok);
  }
  return ok ? static_cast<float>(v) : std::numeric_limits<float>::quiet_NaN();
}

QVariantList VKMModuleModel::getCPUProccessesForNotification() {
  QVariantList pids;
  const float threshold = notificationThreshold_.load();
  // 0 stands for a threshold not set yet, so nothing is reported.
  if (threshold == 0) return pids;
  for (const QVariant& v : std::as_const(lastTop5ToUsesForNotif_)) {
    const QVariantMap e = v.toMap();
    const float percent = percentageOfText(e.value(cpu::kEntryAvgCpuTime).toString());
    // The comparison is strict, so 30.0% does not pass a threshold of 30. NaN compares false,
    // which leaves out unreadable texts.
    if (percent > threshold) pids.append(e.value(cpu::kEntryPid));
  }
  return pids;
}

void VKMModuleModel::applyPendingReset() {
  // Reads and clears the request in one step, so one that arrives later waits for the next
  // ranking.
  if (!rankingResetPending_.exchange(false)) return;
  oldProcInfos_.clear();
  lastDate_ = 0;
}

QVariantList VKMModuleModel::top5CPUProcesses() {
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  QHash<int, double> totals;
  totals.reserve(tree.size());
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    // Time used by the listed children counts towards the parent's row.
    double total = YRProcessInfo::processTotalTimeForPid(it.key());
    for (int child : it.value()) total += YRProcessInfo::processTotalTimeForPid(child);
    totals.insert(it.key(), total);
  }
  return getTop5WithOldProcInfos(totals);
}

QVariantList VKMModuleModel::getTop5WithOldProcInfos(const QHash<int, double>& totals) {
  applyPendingReset();
  // Rates over elapsed time: a change of the clock must not make one up.
  const double t = tv::Clock::current().monotonic();
  std::vector<std::pair<double, int>> rates;
  if (lastDate_ != 0) {
    const double interval = t - lastDate_;
    // Two rankings at the same instant would divide by zero.
    if (interval != 0) {
      rates.reserve(static_cast<size_t>(totals.size()));
      // A total going from 12 s to 15 s over 2 s is a rate of 1.5, shown as "150.0%". A pid
      // without an earlier total is left out until the next ranking.
      for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const auto old = oldProcInfos_.constFind(it.key());
        // An entry's total falls when a busy process under it ends: that is no
        // use below nothing, so the rate stops at 0.
        if (old != oldProcInfos_.cend())
          rates.emplace_back(std::max(0.0, (it.value() - old.value()) / interval), it.key());
      }
    }
  }
  // Stored even when no rate could be computed, as this is the base for the next call.
  oldProcInfos_ = totals;
  lastDate_ = t;

  QVariantList list;
  // Returns before lastTop5ToUsesForNotif_ is touched, so the alerts keep the previous list.
  if (rates.empty()) return list;
  const QLocale locale = YRFormat::numberLocale();
  for (const auto& [rate, pid] : topFive(rates))
    list.append(entry(pid, locale.toString(rate * 100.0, 'f', 1) + u'%'));
  lastTop5ToUsesForNotif_ = list;
  return list;
}

QVariantList VKMModuleModel::top5CPUProcessesAvg() {
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  // Ages are compared with start dates, so this needs the clock's date and not the monotonic time
  // used for rates.
  const double t = now();
  // A process whose start cannot be read has no known age: it counts as just
  // started, so its own time does not rank it.
  auto ageOf = [t](int pid) {
    const QDateTime start = YRProcessInfo::processStartDateForPid(pid);
    return start.isValid() ? t - secondsOf(start) : 0.0;
  };
  QHash<int, double> totals;
  totals.reserve(tree.size());
  std::vector<std::pair<double, int>> averages;
  averages.reserve(static_cast<size_t>(tree.size()));
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    const int pid = it.key();
    double total = YRProcessInfo::processTotalTimeForPid(pid);
    const double age = ageOf(pid);
    const QList<int>& children = it.value();
    if (!children.isEmpty()) {
      double ageSum = age;
      // A parent of unknown age adds neither time nor age; children with a known age can still
      // rank the entry.
      if (age <= 0) {
        total = 0;
        ageSum = 0;
      }
      for (int child : children) {
        const double childAge = ageOf(child);
        if (childAge > 0) {
          total += YRProcessInfo::processTotalTimeForPid(child);
          ageSum += childAge;
        }
      }
      // The average is total time over summed ages: 10 s in 100 s for the parent and 5 s in 50 s
      // for a child make 15 / 150, or 10%.
      if (ageSum != 0) averages.emplace_back(total / ageSum, pid);
    } else {
      // An unknown age gives 0 here rather than a division by zero.
      averages.emplace_back(age != 0 ? total / age : 0.0, pid);
    }
    totals.insert(pid, total);
  }
  getTop5WithOldProcInfos(totals);  // keeps the rates current for the alerts

  QVariantList list;
  const QLocale locale = YRFormat::numberLocale();
  // These texts carry no percent sign, unlike those of the rate ranking.
  for (const auto& [average, pid] : topFive(averages)) list.append(entry(pid, locale.toString(average * 100.0, 'f', 1)));
  return list;
}
