#pragma once
// The battery module's model. Each update reads the system battery (the
// registry-named properties and the power-source summary of YRPowerSupply,
// made from one reading) and writes the battery data keys of modelData; on
// ARM machines it adds the system profiler's health. When the controller asks,
// it adds the five top-level processes that used the most energy since the
// previous list ("topEnergyProcess").
#include "common/kit/YRFormat.h"
#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMRankingSteps.h"
#include "common/services/YRPowerSupply.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>

class VKMModuleHealthModelBATTERY;

class VKMModuleModelBATTERY : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  VKMModuleModelBATTERY();
  ~VKMModuleModelBATTERY() override;

  void init() override;
  void updateModel() override;
  void updateTopProcess() override;

  // Reads the battery (the first present one, YRPowerSupply) and writes its
  // keys. With none present, nothing is written and the next update looks
  // again: an empty bay is no battery, so a battery put in later is read.
  // A reading that says the battery is not installed would stop the probing
  // for good; the reader gives none.
  void updateBattery();
  // The power-source summary of the system battery now.
  QVariantMap batteryDataSource2();
  // The age from a serial number's manufacture week code, on the Gregorian
  // calendar up to today (tv::Clock); nullopt for a serial of another length
  // or a code that does not parse.
  std::optional<YRDateComponents> strinWithManufactureDateToNSDateComponentBS(const QString& serial) const;
  // The years, months and days from a date to today; nullopt for an invalid date.
  static std::optional<YRDateComponents> ageSince(int year, int month, int day);
  // Keeps the profiler's health current, launching it at most once an hour.
  void addProfilerHealthIfNeeded();

  QVariantList top5EnergyProcesses();
  // Rates from two successive samples of scores (process id to score), the
  // highest five as energy entries; empty on the first sample.
  QVariantList getTop5WithOldProcInfos(const QHash<int, double>& scores);

  bool isBatteryInstalled() const { return isBatteryInstalled_.load(); }
  bool isDataUpdating() const { return isDataUpdating_.load(); }
  VKMModuleHealthModelBATTERY* profilerModuleHealth() const { return profilerModuleHealth_.get(); }
  // Gives the model a health model where the machine would have none (tests).
  void setProfilerModuleHealth(std::unique_ptr<VKMModuleHealthModelBATTERY> health);
  float lastProfilerBatteryHealth() const { return lastProfilerBatteryHealth_; }
  double wakeupWeight() const { return wakeupWeight_; }

 private:
  void writeKeys(QVariantMap& data, const YRPowerSupplyReading& reading, const QVariantMap& source);

  std::atomic<bool> isBatteryInstalled_{true};
  std::atomic<bool> isDataUpdating_{false};
  std::unique_ptr<VKMModuleHealthModelBATTERY> profilerModuleHealth_;
  double wakeupWeight_ = 500;
  VKMRankingSteps listSteps_;
  QHash<int, double> oldProcInfos_;
  double lastDate_ = -1;                   // monotonic seconds of the previous top sample; below 0: none
  std::optional<double> lastDatePlugged_;  // seconds since 1970 of the last update on the adapter
  double lastHealthDate_ = 0;              // monotonic seconds of the last profiler launch; 0: never
  float lastProfilerBatteryHealth_ = -1;
};
