#pragma once
// The machine's battery and power adapters, from /sys/class/power_supply under
// tv::paths::sysRoot(). The battery is the first present supply by name of
// type Battery whose scope is not Device (a mouse's or headset's battery is
// not the machine's; systemBatteryName). Its uevent is read once per reading;
// the registry-named properties and the power-source summary are both made
// from that reading.
#include <QString>
#include <QVariantMap>
#include <optional>

struct YRPowerSupplyReading {
  QString name;           // the supply's folder name ("BAT0")
  QVariantMap registry;   // "CycleCount", "IsCharging", ... (see YRPowerSupply::read)
  QString status;         // "Charging", "Discharging", "Full", "Not charging", "Unknown" or empty
  double capacity = -1;   // percent; -1 unknown
  QString health;         // the kernel's word; empty when the driver has none
  qint64 timeToFullSeconds = -1;   // time_to_full_now; -1 absent
  qint64 timeToEmptySeconds = -1;  // time_to_empty_now; -1 absent
  // manufacture_year, _month, _day; 0 when the driver does not publish them.
  int manufactureYear = 0;
  int manufactureMonth = 0;
  int manufactureDay = 0;
};

class YRPowerSupply {
 public:
  // The name of the system battery's folder, empty when there is none: the
  // first supply by name of type Battery, not a device's (scope "Device"),
  // that is present (`present` is not 0; a supply without it counts as
  // present). The laptop probe, the battery reader and so every module go
  // by it, so an empty first bay leaves the battery in the second one.
  static QString systemBatteryName(const QString& sysRoot);

  // Reads the system battery; nullopt when there is none (or it was taken
  // out since it was listed). `registry` holds "BatteryInstalled" (true: the
  // battery read is in its bay) always, and when the driver has them: "CycleCount",
  // "IsCharging", "FullyCharged", "Serial", "MaxCapacity", "CurrentCapacity",
  // "DesignCapacity" (mAh), "ExternalConnected", "Temperature" (hundredths of a
  // degree Celsius), "Voltage" (mV), "Amperage" (mA, negative exactly while
  // discharging).
  static std::optional<YRPowerSupplyReading> read();
  static std::optional<YRPowerSupplyReading> read(const QString& sysRoot);

  // The power-source summary: "curCapacity", "maxCapacity", "condition",
  // "timeToFull", "timeToEmpty" (minutes). Without a battery every number is
  // -1 and "condition" is empty. Each time comes from the driver, else from
  // UPower's cache (`upowerTimes`: seconds to full and to empty, 0 unknown),
  // else -1; the time to full is 0 while full or not charging (also
  // "Unknown", an idle battery of older drivers), the time to empty 0 unless
  // discharging.
  static QVariantMap powerSourceSummary(const std::optional<YRPowerSupplyReading>& reading);
  static QVariantMap powerSourceSummary(const std::optional<YRPowerSupplyReading>& reading,
                                        std::pair<qint64, qint64> upowerTimes);
};
