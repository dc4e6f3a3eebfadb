/*
 * Turns one power-supply reading per update into the battery keys of modelData, and on request
 * ranks processes by energy use. Both paths take a copy of modelData, change it and store it
 * whole, so keys they do not touch keep their values. The ranking scores a top-level process
 * together with its children from wake-ups and processor time, then compares the scores with those
 * of the previous list, which the model keeps along with their time. init picks the wake-up weight
 * and makes the profiler's health object that later updates use.
 */
#include "modules/battery/VKMModuleModelBATTERY.h"

#include "common/services/YRProcessInfo.h"
#include "common/services/YRSystemInfo.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Numbers.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

TV_REGISTER_CLASS(VKMModuleModelBATTERY)

namespace {

using namespace std::chrono;

// The day `months` months after `from`, kept within the month (31 January and
// one month is 28 or 29 February), as the Gregorian calendar adds them.
sys_days addMonths(const year_month_day& from, int months) {
  // Adding to a year_month carries into the year: November 2023 and 3 months is February 2024. The
  // day is left out until the target month's length is known.
  const year_month ym = year_month{from.year(), from.month()} + std::chrono::months{months};
  const year_month_day last{ym / std::chrono::last};
  const day d = std::min(from.day(), last.day());
  return sys_days{ym / d};
}

// Counts whole months first and then the days left over. From 31 January to 1 March 2023 the month
// numbers differ by 2, but 31 March is too late, so it is 1 month (28 February) and 1 day.
YRDateComponents difference(const year_month_day& from, const year_month_day& to) {
  // A start after the end, such as a serial's week still to come, is measured the other way round
  // and each part negated. The swapped call is in order, so it recurses once at most.
  if (sys_days{from} > sys_days{to}) {
    YRDateComponents c = difference(to, from);
    c.year = -c.year;
    c.month = -c.month;
    c.day = -c.day;
    return c;
  }
  // The month numbers alone ignore the day and can give one month too many; the loop takes it
  // back.
  int total = (int(to.year()) - int(from.year())) * 12 + (int(unsigned(to.month())) - int(unsigned(from.month())));
  while (total > 0 && addMonths(from, total) > sys_days{to}) --total;
  YRDateComponents c;
  c.year = total / 12;
  c.month = total % 12;
  c.day = (sys_days{to} - addMonths(from, total)).count();
  return c;
}

// The date in the local time zone, taken from tv::Clock so that ages follow the same clock as the
// rest of the model. The clock counts seconds, Qt milliseconds.
year_month_day today() {
  const QDate d =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(tv::Clock::current().now() * 1000.0)).date();
  return year_month_day{year{d.year()}, month{unsigned(d.month())}, day{unsigned(d.day())}};
}

// Accepts ASCII digits alone and gives -1 for anything else. The index must lie inside the string;
// the caller checks the serial's length first.
int digitAt(const QString& s, qsizetype i) {
  const QChar c = s.at(i);
  return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

}  // namespace

VKMModuleModelBATTERY::VKMModuleModelBATTERY() = default;
VKMModuleModelBATTERY::~VKMModuleModelBATTERY() = default;

void VKMModuleModelBATTERY::init() {
  VKMGenericModuleModel::init();
  isBatteryInstalled_.store(true);
  // Without the tool the pointer stays null, and writeKeys then leaves out the profiler's health
  // key.
  if (VKMModuleHealthModelBATTERY::isProfilerAvailable())
    profilerModuleHealth_ = std::make_unique<VKMModuleHealthModelBATTERY>();
  // The wake-up weight of the machine's energy constants; Linux has none.
  const double weight =
      YRSystemInfo::energyPowerSettings().toMap().value(QStringLiteral("kcpu_wakeups")).toDouble() * 1'000'000.0;
  // A missing entry converts to 0 and takes the default of 500; an entry of 0.0002 would give 200.
  wakeupWeight_ = weight == 0 ? 500 : weight;
}

// Destroys the health object held before. lastHealthDate_ is kept, so after a recent launch the
// new object is not run until the hour is up.
void VKMModuleModelBATTERY::setProfilerModuleHealth(std::unique_ptr<VKMModuleHealthModelBATTERY> health) {
  profilerModuleHealth_ = std::move(health);
}

void VKMModuleModelBATTERY::updateModel() {
  updateBattery();
  // Counted on every update, even when updateBattery returned early; updateTopProcess asks the
  // same object whether to rank.
  listSteps_.step();
}

void VKMModuleModelBATTERY::updateBattery() {
  if (!isBatteryInstalled_.load()) return;
  const std::optional<YRPowerSupplyReading> reading = YRPowerSupply::read();
  // No battery present (yet, or any more): nothing is written, the next
  // update looks again.
  if (!reading) return;
  const QVariantMap source = YRPowerSupply::powerSourceSummary(reading);
  if (tv::integerValue(reading->registry.value(bat::kBatteryInstalled)) == 0) {
    // From here on updateBattery returns at its first line, until init sets the flag again.
    isBatteryInstalled_.store(false);
    return;
  }
  QVariantMap data = modelData();
  writeKeys(data, *reading, source);
  setModelData(data);
}

void VKMModuleModelBATTERY::writeKeys(QVariantMap& data, const YRPowerSupplyReading& reading,
                                      const QVariantMap& source) {
  const QVariantMap& reg = reading.registry;
  // A property the registry lacks leaves the earlier value in data. The summary values below are
  // inserted regardless, so a missing one replaces the old value with an invalid QVariant.
  const auto copy = [&](const QString& key) {
    const auto it = reg.constFind(key);
    if (it != reg.constEnd()) data.insert(key, *it);
  };
  copy(bat::kCycleCount);
  // The driver's manufacture date when it has one, else the serial's week code;
  // an unknown date writes no age.
  std::optional<YRDateComponents> age;
  // A driver date that is no real date also gives no age, and the serial is then tried.
  if (reading.manufactureYear > 0) age = ageSince(reading.manufactureYear, reading.manufactureMonth, reading.manufactureDay);
  if (!age) age = strinWithManufactureDateToNSDateComponentBS(reg.value(bat::kRegistrySerial).toString());
  if (age) data.insert(bat::kAge, QVariant::fromValue(*age));
  copy(bat::kIsCharging);
  copy(bat::kBatteryInstalled);
  copy(bat::kFullyCharged);
  copy(bat::kMaxCapacity);
  data.insert(bat::kMaxCapacity2, source.value(bat::kSourceMaxCapacity));
  copy(bat::kCurrentCapacity);
  data.insert(bat::kCurrentCapacity2, source.value(bat::kSourceCurCapacity));
  copy(bat::kDesignCapacity);
  if (const auto it = reg.constFind(bat::kExternalConnected); it != reg.constEnd()) {
    data.insert(bat::kExternalConnected, *it);
    if (tv::integerValue(*it) == 1) {
      // Stamped again on each update with the adapter in, so after unplugging it holds the last
      // moment seen on the adapter. The key exists only off the adapter, and not before an adapter
      // has been seen.
      lastDatePlugged_ = tv::Clock::current().now();
      data.remove(bat::kLastChargeDate);
    } else if (lastDatePlugged_) {
      data.insert(bat::kLastChargeDate,
                  QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(*lastDatePlugged_ * 1000.0))));
    }
  }
  data.insert(bat::kCondition, source.value(bat::kSourceCondition));
  data.insert(bat::kTimeToFull, source.value(bat::kSourceTimeToFull));
  data.insert(bat::kTimeToEmpty, source.value(bat::kSourceTimeToEmpty));
  copy(bat::kTemperature);
  copy(bat::kVoltage);
  copy(bat::kAmperage);
  if (profilerModuleHealth_) {
    // Must come before the insert, which publishes the value this call refreshes. Until a run has
    // given a figure that value is -1.
    addProfilerHealthIfNeeded();
    data.insert(bat::kSystemProfilerHealth, lastProfilerBatteryHealth_);
  }
}

QVariantMap VKMModuleModelBATTERY::batteryDataSource2() { return YRPowerSupply::powerSourceSummary(YRPowerSupply::read()); }

std::optional<YRDateComponents> VKMModuleModelBATTERY::strinWithManufactureDateToNSDateComponentBS(
    const QString& serial) const {
  // The four-digit code starts at index 3 of a 17-character serial and at index 2 of an
  // 18-character one. Other lengths are refused here, which also keeps the digitAt indexes in
  // range.
  qsizetype start = 0;
  if (serial.size() == 17) {
    start = 3;
  } else if (serial.size() == 18) {
    start = 2;
  } else {
    return std::nullopt;
  }
  // Year digit, two-digit ISO week, ISO weekday (1 Monday).
  const int yearDigit = digitAt(serial, start);
  const int week1 = digitAt(serial, start + 1), week2 = digitAt(serial, start + 2);
  const int dayOfWeek = digitAt(serial, start + 3);
  const year_month_day now = today();
  const int currentYear = int(now.year());
  // One digit cannot tell the decade, so the latest fitting year is taken: in 2024 a 3 means 2023
  // and a 9 means 2019.
  int decade = currentYear / 10;
  // A year digit above this year's belongs to the previous decade (a non-digit compares as 0).
  if (currentYear % 10 < std::max(yearDigit, 0)) decade -= 1;
  if (yearDigit < 0 || week1 < 0 || week2 < 0 || dayOfWeek < 0) return std::nullopt;
  const int week = week1 * 10 + week2;
  if (week < 1 || week > 53 || dayOfWeek < 1 || dayOfWeek > 7) return std::nullopt;
  const year isoYear{decade * 10 + yearDigit};
  // Week 1 is the week holding 4 January.
  const sys_days jan4{isoYear / January / 4};
  // iso_encoding is 1 for Monday to 7 for Sunday. For code 3214 read in 2024, 4 January 2023 is a
  // Wednesday, so week 1 starts on 2 January; 20 weeks and 3 days later is Thursday 25 May 2023.
  const sys_days week1Monday = jan4 - days{weekday{jan4}.iso_encoding() - 1};
  const year_month_day made{week1Monday + days{(week - 1) * 7 + (dayOfWeek - 1)}};
  return difference(made, now);
}

std::optional<YRDateComponents> VKMModuleModelBATTERY::ageSince(int y, int m, int d) {
  // The range check comes before the casts to unsigned, which would turn a negative number into a
  // large one. ok() below then rejects dates such as 30 February.
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const year_month_day made{year{y}, month{unsigned(m)}, day{unsigned(d)}};
  if (!made.ok()) return std::nullopt;
  return difference(made, today());
}

void VKMModuleModelBATTERY::addProfilerHealthIfNeeded() {
  if (!profilerModuleHealth_) return;
  const double now = tv::Clock::current().monotonic();
  // 0 stands for no launch yet, so the first call starts a run at once; later ones wait for more
  // than 3600 seconds.
  if (lastHealthDate_ == 0 || now - lastHealthDate_ > 3600) {
    profilerModuleHealth_->updateProfilerHealthValue();
    lastHealthDate_ = now;
  }
  // The run just started has not been waited for, so this reads the figure of an earlier run; the
  // new one is picked up by a later update.
  lastProfilerBatteryHealth_ = profilerModuleHealth_->phealthValue();
}

void VKMModuleModelBATTERY::updateTopProcess() {
  // exchange sets the flag and returns its old value in one step, so a call made while another is
  // at work leaves at once. Any return added below must clear the flag, or later calls are all
  // refused.
  if (isDataUpdating_.exchange(true)) return;
  QVariantMap data = modelData();
  // Dropping the old sample makes the call below store new scores and give an empty list; rates
  // need a second sample.
  if (!listSteps_.rank()) {
    oldProcInfos_.clear();
    lastDate_ = -1;
  }
  data.insert(bat::kTopEnergyProcess, top5EnergyProcesses());
  setModelData(data);
  isDataUpdating_.store(false);
}

QVariantList VKMModuleModelBATTERY::top5EnergyProcesses() {
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  // Wake-ups are the main thread's voluntary context switches; a process whose
  // count cannot be read (-1) counts none.
  const auto wakeups = [](int pid) { return std::max<qint64>(0, YRProcessInfo::processTotalIdleWakeupForPid(pid)); };
  QHash<int, double> scores;
  scores.reserve(tree.size());
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    qint64 w = wakeups(it.key());
    double cpu = YRProcessInfo::processTotalTimeForPid(it.key());
    for (int child : it.value()) {
      w += wakeups(child);
      cpu += YRProcessInfo::processTotalTimeForPid(child);
    }
    // A running total, which has meaning only as a difference between two samples. With a weight
    // of 500, 40 wake-ups and a time of 10000 score 30000.
    scores.insert(it.key(), static_cast<double>(w) * wakeupWeight_ + cpu);
  }
  return getTop5WithOldProcInfos(scores);
}

QVariantList VKMModuleModelBATTERY::getTop5WithOldProcInfos(const QHash<int, double>& scores) {
  std::vector<std::pair<double, int>> rates;
  const double now = tv::Clock::current().monotonic();
  if (lastDate_ >= 0) {
    // Scales the elapsed seconds: a score that rose by 60000 in 2 seconds gives a rate of 1, shown
    // as 100 with one decimal. Two samples at the same instant give 0 and are skipped, as they
    // cannot be divided by.
    const double d = (now - lastDate_) * 30000.0;
    if (d != 0) {
      rates.reserve(static_cast<size_t>(scores.size()));
      for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        // A process that was not in the previous sample has no starting score and is left out
        // until the next list.
        const auto old = oldProcInfos_.constFind(it.key());
        // A score falls when a process under the entry ends: never below 0.
        if (old != oldProcInfos_.cend()) rates.emplace_back(std::max(0.0, (it.value() - *old) / d), it.key());
      }
    }
  }
  // Replaced after the loop, which still needs the old scores, and before the empty return, so
  // that a first sample is kept for the next call.
  oldProcInfos_ = scores;
  lastDate_ = now;
  QVariantList list;
  if (rates.empty()) return list;
  const size_t n = std::min<size_t>(5, rates.size());
  // Orders just the first n rates, highest first; entries with equal rates come in no fixed order.
  std::partial_sort(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(n), rates.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  list.reserve(static_cast<qsizetype>(n));
  const QLocale locale = YRFormat::numberLocale();
  for (size_t i = 0; i < n; ++i) {
    const auto [rate, pid] = rates[i];
    QString name = YRProcessInfo::processNameForPid(pid);
    if (name.isEmpty()) name = QStringLiteral("-");
    list.append(QVariantMap{{bat::kEntryName, name},
                            {bat::kEntryPid, qint64(pid)},
                            {bat::kEntryAvgPowerTime, YRFormat::fixed(locale, rate * 100.0, 1)}});
  }
  return list;
}
