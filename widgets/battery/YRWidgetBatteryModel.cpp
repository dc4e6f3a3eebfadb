/*
 * Turns the battery module's loosely typed map into optional fields and formats them for display.
 * updateData() reads the bridge and replaces the data; the numeric and text methods then work from
 * those fields alone, without touching the bridge again. Absent figures generally end as "-" in
 * the texts and as 0 in the gauges.
 */
#include "widgets/battery/YRWidgetBatteryModel.h"

#include "widgets/shared/YRWidgetValues.h"

#include <algorithm>
#include <cmath>

using namespace YRWidgetValues;

YRWidgetBatData YRWidgetBatData::fromModelData(const QVariantMap& m) {
  YRWidgetBatData d;
  auto i = [&](const char* key) { return integerValue(m, QLatin1String(key)); };
  d.age = dateComponentsValue(m, QStringLiteral("Age"));
  d.amperage = i("Amperage");
  d.batteryInstalled = i("BatteryInstalled");
  d.condition = stringValue(m, QStringLiteral("Condition"));
  d.currentCapacity = i("CurrentCapacity");
  d.currentCapacity2 = i("CurrentCapacity2");
  d.cycleCount = i("CycleCount");
  d.designCapacity = i("DesignCapacity");
  d.externalConnected = i("ExternalConnected");
  d.fullyCharged = i("FullyCharged");
  d.isCharging = i("IsCharging");
  d.maxCapacity = i("MaxCapacity");
  d.maxCapacity2 = i("MaxCapacity2");
  d.temperature = i("Temperature");
  d.timeToEmpty = i("TimeToEmpty");
  d.timeToFull = i("TimeToFull");
  d.voltage = i("Voltage");
  return d;
}

double YRWidgetBatData::chargePercent() const {
  // The figure is used as a percentage as it stands: 120 gives 100, and -5 gives 0, so gauges get
  // a value in range.
  return std::max<double>(0, std::min<double>(100, double(currentCapacity2.value_or(0))));
}

double YRWidgetBatData::healthRatio() const {
  const double design = double(designCapacity.value_or(1));
  // A design capacity of 0 tells nothing: no ratio, rather than an infinity.
  if (design == 0) return 0;
  // A maximum of 4000 against a design of 5000 gives 0.8; 5200 against 5000 gives 1.04, returned
  // as 1.
  const double ratio = double(maxCapacity.value_or(0)) / design;
  if (!std::isfinite(ratio) || ratio <= 0) return 0;
  return std::min(ratio, 1.0);
}

QString YRWidgetBatData::chargeText() const {
  const double charge = std::min<double>(100, double(currentCapacity2.value_or(0)));
  if (charge == 0) return QStringLiteral("-");
  return cFormat("%.0f", charge) + u'%';
}

QString YRWidgetBatData::healthText() const {
  const double ratio = healthRatio();
  // Here 0 is healthRatio()'s sign for unknown, so it becomes a dash and not "0%".
  if (ratio == 0) return QStringLiteral("-");
  return cFormat("%.0f", ratio * 100) + u'%';
}

QString YRWidgetBatData::energyText() const {
  if (!amperage) return QStringLiteral("-");
  if (*amperage < 0) {
    // A voltage of 12000 and an amperage of -1500 give 12.0 times -1.5, or -18, shown as "18.0
    // Watts"; the sign only selects this branch.
    const double watts = (double(voltage.value_or(0)) / 1000.0) * double(*amperage) / 1000.0;
    return cFormat("%.1f", std::fabs(watts)) + QStringLiteral(" Watts");
  }
  // Reached for an amperage of 0 or more. An absent externalConnected compares unequal to 1 and so
  // gives the dash.
  return externalConnected == 1 ? QStringLiteral("Power Adapter") : QStringLiteral("-");
}

QString YRWidgetBatData::timeText() const {
  // The power source decides which estimate counts: with external power timeToEmpty is ignored,
  // even when timeToFull is missing. A timeToFull of 95 reads "1:35 Until Full".
  if (externalConnected == 1) {
    if (timeToFull.value_or(0) >= 1) return hoursMinutesText(timeToFull) + QStringLiteral(" Until Full");
    return QStringLiteral("-");
  }
  if (timeToEmpty.value_or(0) >= 1) return hoursMinutesText(timeToEmpty) + QStringLiteral(" Remaining");
  return QStringLiteral("-");
}

QString YRWidgetBatData::cycleText() const {
  return cycleCount ? QString::number(*cycleCount) : QStringLiteral("-");
}

QString YRWidgetBatData::ageText(bool shortUnits) const {
  if (!age) return QStringLiteral("-");
  return shortUnits ? age->stringShortBatteryAge() : age->stringBatteryAge();
}

QString hoursMinutesText(std::optional<qint64> minutes) {
  if (!minutes || *minutes < 1) return QStringLiteral("-");
  // Hours are not wrapped into days, so 1500 minutes give "25:00"; the minutes keep two digits, so
  // 60 gives "1:00".
  return QString::asprintf("%d:%02d", int(*minutes / 60), int(*minutes % 60));
}

// The whole struct is replaced, so a key missing from the new data empties its field and no old
// figure lingers.
void YRWidgetBatteryModel::updateData() { data = YRWidgetBatData::fromModelData(objcShortcut->modelData()); }

QString YRWidgetBatteryModel::noBatteryText() {
  static const QString text = QStringLiteral("This is not the widget you are looking for... \U0001F609") +
                              QStringLiteral("\n\n") + QStringLiteral("No Battery here.");
  return text;
}
