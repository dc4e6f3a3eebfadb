#include "common/services/YRPowerSupply.h"

#include "common/services/YRProcRead.h"
#include "common/services/YRUPowerTimes.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

// The first line of a small sysfs attribute, trimmed; empty when unreadable.
std::string attribute(const std::string& folder, const char* name) {
  yrread::Buffer& buffer = yrread::threadBuffer();
  if (!buffer.read((folder + '/' + name).c_str())) return {};
  std::string_view v = buffer.view();
  v = v.substr(0, v.find('\n'));
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return std::string(v);
}

std::vector<std::string> supplyNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool isAdapterType(std::string_view type) { return type == "Mains"sv || type == "USB"sv || type == "Wireless"sv; }

struct Supplies {
  std::string battery;  // folder name of the system battery; empty: none
  bool sawAdapter = false;
  bool adapterOnline = false;
};

// One pass over the supplies, by name. The system battery is the first of type
// Battery whose scope is not Device and whose `present` is not 0: a bay the
// kernel lists empty is passed over for the battery in the next one (a
// missing `present` counts as present, as the kernel documents). With
// `adapters`, the Mains, USB and Wireless supplies are read for whether one
// is online.
Supplies scanSupplies(const std::string& folder, bool adapters) {
  Supplies out;
  for (const std::string& name : supplyNames(folder)) {
    const std::string base = folder + '/' + name;
    const std::string type = attribute(base, "type");
    if (isAdapterType(type)) {
      if (!adapters) continue;
      out.sawAdapter = true;
      if (!out.adapterOnline && std::atoi(attribute(base, "online").c_str()) == 1) out.adapterOnline = true;
      continue;
    }
    if (!out.battery.empty() || type != "Battery") continue;
    if (attribute(base, "scope") == "Device") continue;
    if (const std::string present = attribute(base, "present"); !present.empty() && std::atoi(present.c_str()) == 0)
      continue;
    out.battery = name;
    if (!adapters) break;
  }
  return out;
}

// The attribute lines of a uevent file ("POWER_SUPPLY_CHARGE_NOW=4000000"), by
// the name after the prefix.
class Uevent {
 public:
  explicit Uevent(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.starts_with("POWER_SUPPLY_"sv)) continue;
      line.remove_prefix(13);
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      lines_.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
  }
  std::optional<std::string_view> text(std::string_view key) const {
    for (const auto& [k, v] : lines_)
      if (k == key) return v;
    return std::nullopt;
  }
  // An integer attribute; nullopt when absent or not a number.
  std::optional<qint64> integer(std::string_view key) const {
    const auto v = text(key);
    if (!v) return std::nullopt;
    size_t pos = 0;
    int64_t out = 0;
    if (!yrread::parseI64(*v, pos, out)) return std::nullopt;
    return static_cast<qint64>(out);
  }
  std::optional<double> real(std::string_view key) const {
    const auto v = text(key);
    if (!v) return std::nullopt;
    std::string_view s = *v;
    const bool negative = s.starts_with('-');
    if (negative) s.remove_prefix(1);
    size_t pos = 0;
    double out = 0;
    if (!yrread::parseDouble(s, pos, out)) return std::nullopt;
    return negative ? -out : out;
  }
  // A positive integer attribute; nullopt for absent, 0 or below.
  std::optional<qint64> positive(std::string_view key) const {
    const auto v = integer(key);
    if (!v || *v <= 0) return std::nullopt;
    return v;
  }

 private:
  std::vector<std::pair<std::string_view, std::string_view>> lines_;
};

QString qstring(std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }

qint64 rounded(double v) { return static_cast<qint64>(std::llround(v)); }

}  // namespace

QString YRPowerSupply::systemBatteryName(const QString& sysRoot) {
  return QString::fromStdString(scanSupplies(sysRoot.toStdString() + "/class/power_supply", false).battery);
}

std::optional<YRPowerSupplyReading> YRPowerSupply::read() { return read(tv::paths::sysRoot()); }

std::optional<YRPowerSupplyReading> YRPowerSupply::read(const QString& sysRoot) {
  const std::string folder = sysRoot.toStdString() + "/class/power_supply";
  const Supplies supplies = scanSupplies(folder, true);
  if (supplies.battery.empty()) return std::nullopt;

  yrread::Buffer& buffer = yrread::threadBuffer();
  if (!buffer.read((folder + '/' + supplies.battery + "/uevent").c_str())) return std::nullopt;
  // The view lives in the thread's buffer: copy it before anything else reads.
  const std::string ueventText(buffer.view());
  const Uevent u(ueventText);

  YRPowerSupplyReading r;
  r.name = QString::fromStdString(supplies.battery);
  if (const auto s = u.text("STATUS")) r.status = qstring(*s);
  if (const auto h = u.text("HEALTH")) r.health = qstring(*h);
  if (const auto c = u.real("CAPACITY")) r.capacity = *c;
  if (const auto t = u.integer("TIME_TO_FULL_NOW"); t && *t >= 0) r.timeToFullSeconds = *t;
  if (const auto t = u.integer("TIME_TO_EMPTY_NOW"); t && *t >= 0) r.timeToEmptySeconds = *t;
  r.manufactureYear = static_cast<int>(u.integer("MANUFACTURE_YEAR").value_or(0));
  r.manufactureMonth = static_cast<int>(u.integer("MANUFACTURE_MONTH").value_or(0));
  r.manufactureDay = static_cast<int>(u.integer("MANUFACTURE_DAY").value_or(0));

  QVariantMap& reg = r.registry;
  // Taken out between the listing and this read: no battery this time.
  if (const auto present = u.integer("PRESENT"); present && *present == 0) return std::nullopt;
  reg.insert(QStringLiteral("BatteryInstalled"), true);
  if (const auto c = u.integer("CYCLE_COUNT"); c && *c >= 0) reg.insert(QStringLiteral("CycleCount"), *c);
  if (!r.status.isEmpty()) {
    reg.insert(QStringLiteral("IsCharging"), r.status == QLatin1String("Charging"));
    reg.insert(QStringLiteral("FullyCharged"), r.status == QLatin1String("Full"));
  }
  if (const auto s = u.text("SERIAL_NUMBER")) reg.insert(QStringLiteral("Serial"), qstring(*s));

  // Capacities in mAh: charge attributes directly (µAh), energy ones (µWh)
  // through the design voltage, else the present one.
  const auto voltageNow = u.positive("VOLTAGE_NOW");
  const auto voltageMinDesign = u.positive("VOLTAGE_MIN_DESIGN");
  const auto voltageForEnergy = voltageMinDesign ? voltageMinDesign : voltageNow;
  const auto capacity = [&](std::string_view charge, std::string_view energy,
                            bool zeroIsAbsent) -> std::optional<qint64> {
    if (const auto c = u.integer(charge); c && *c >= 0 && !(zeroIsAbsent && *c == 0)) return rounded(*c / 1000.0);
    if (const auto e = u.integer(energy); e && *e >= 0 && !(zeroIsAbsent && *e == 0) && voltageForEnergy)
      return rounded(static_cast<double>(*e) * 1000.0 / static_cast<double>(*voltageForEnergy));
    return std::nullopt;
  };
  if (const auto v = capacity("CHARGE_FULL", "ENERGY_FULL", false)) reg.insert(QStringLiteral("MaxCapacity"), *v);
  if (const auto v = capacity("CHARGE_NOW", "ENERGY_NOW", false)) reg.insert(QStringLiteral("CurrentCapacity"), *v);
  if (const auto v = capacity("CHARGE_FULL_DESIGN", "ENERGY_FULL_DESIGN", true))
    reg.insert(QStringLiteral("DesignCapacity"), *v);

  // Without adapter supplies (some firmware has none), the battery's own
  // state says whether power comes from outside.
  const bool external = supplies.sawAdapter
                            ? supplies.adapterOnline
                            : (r.status == QLatin1String("Charging") || r.status == QLatin1String("Full") ||
                               r.status == QLatin1String("Not charging"));
  reg.insert(QStringLiteral("ExternalConnected"), external);

  if (const auto t = u.integer("TEMP")) reg.insert(QStringLiteral("Temperature"), *t * 10);
  if (voltageNow) reg.insert(QStringLiteral("Voltage"), rounded(*voltageNow / 1000.0));
  std::optional<qint64> amperage;
  if (const auto c = u.integer("CURRENT_NOW")) {
    amperage = rounded(std::abs(static_cast<double>(*c)) / 1000.0);
  } else if (const auto p = u.integer("POWER_NOW"); p && voltageNow) {
    amperage = rounded(std::abs(static_cast<double>(*p)) * 1000.0 / static_cast<double>(*voltageNow));
  }
  // Drivers disagree on the sign; here it is negative exactly while discharging.
  if (amperage)
    reg.insert(QStringLiteral("Amperage"), r.status == QLatin1String("Discharging") ? -*amperage : *amperage);
  return r;
}

QVariantMap YRPowerSupply::powerSourceSummary(const std::optional<YRPowerSupplyReading>& reading) {
  if (!reading) return powerSourceSummary(reading, {0, 0});
  // UPower stands in for each time the driver does not publish.
  const bool driverTimes = reading->timeToFullSeconds >= 0 && reading->timeToEmptySeconds >= 0;
  return powerSourceSummary(reading, driverTimes ? std::pair<qint64, qint64>{0, 0}
                                                 : YRUPowerTimes::shared().times(reading->name));
}

QVariantMap YRPowerSupply::powerSourceSummary(const std::optional<YRPowerSupplyReading>& reading,
                                              std::pair<qint64, qint64> upowerTimes) {
  if (!reading) {
    return QVariantMap{{QStringLiteral("curCapacity"), qint64(-1)},
                       {QStringLiteral("maxCapacity"), qint64(-1)},
                       {QStringLiteral("condition"), QString()},
                       {QStringLiteral("timeToFull"), qint64(-1)},
                       {QStringLiteral("timeToEmpty"), qint64(-1)}};
  }
  const YRPowerSupplyReading& r = *reading;
  const auto minutes = [](qint64 driverSeconds, qint64 upowerSeconds) -> qint64 {
    if (driverSeconds >= 0) return driverSeconds / 60;
    if (upowerSeconds > 0) return upowerSeconds / 60;
    return -1;
  };
  // Older drivers report "Unknown" while idle on the adapter: not charging.
  qint64 toFull = 0;
  if (r.status != QLatin1String("Full") && r.status != QLatin1String("Not charging") &&
      r.status != QLatin1String("Unknown"))
    toFull = minutes(r.timeToFullSeconds, upowerTimes.first);
  const qint64 toEmpty =
      r.status == QLatin1String("Discharging") ? minutes(r.timeToEmptySeconds, upowerTimes.second) : 0;
  return QVariantMap{{QStringLiteral("curCapacity"), r.capacity >= 0 ? rounded(r.capacity) : qint64(0)},
                     {QStringLiteral("maxCapacity"), qint64(100)},
                     {QStringLiteral("condition"), r.health.isEmpty() ? QStringLiteral("Unknown") : r.health},
                     {QStringLiteral("timeToFull"), toFull},
                     {QStringLiteral("timeToEmpty"), toEmpty}};
}
