#pragma once
// The CPU module's model: the CPU sample of YRSystemInfo as modelData, plus
// the five processes using the most processor time ("topMemProcess") and the
// processes above the alert threshold ("processesForNotification").
//
// The model works on the refresh queue. What the main queue tells it (ranking
// type, threshold) goes through atomics; a change of ranking type only asks
// for the ranking state to be reset, which the refresh queue does itself at
// its next ranking, so the state is never touched from two threads.
#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMRankingSteps.h"
#include "platform/core/NotificationCenter.h"

#include <QHash>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <mutex>

class YRSystemInfo;

class VKMModuleModel : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  VKMModuleModel();
  ~VKMModuleModel() override;

  // Base init (which registers the observers), then the sampler.
  void init() override;
  void registerNotification() override;
  void top5ProcessesTypeDidChange(const tv::Notification& notification);
  void notificationThresholdDidChange(const tv::Notification& notification);
  // {"physicalcpu", "logicalcpu"} of the sampler.
  Q_INVOKABLE QVariantMap cpuCoresInformation();

  void updateModel() override;
  // Whether samples count the processes: only something shown needs the
  // count (a panel, a widget), and it walks /proc.
  void setCountsTasks(bool counts) { countsTasks_.store(counts); }
  void updateTopProcess() override;
  void updateTopProcessExtraNotif();
  void updateProcessOnlyNotif();
  void addDataForNotif();
  // Pids of the last rate ranking whose use is above the threshold.
  QVariantList getCPUProccessesForNotification();
  // The top five by current rate (empty at the first ranking).
  QVariantList top5CPUProcesses();
  // The top five by average use since each process started.
  QVariantList top5CPUProcessesAvg();
  // Rates since the previous call from processor-time totals (pid -> seconds).
  QVariantList getTop5WithOldProcInfos(const QHash<int, double>& totals);

  // The object's integer value (tv::integerValue), within an int's range.
  static int convertToInt(const QVariant& object);
  float currentThresholdValue() const { return notificationThreshold_.load(); }
  void setCurrentThresholdValue(float value) { notificationThreshold_.store(value); }
  qint64 top5processesType() const { return top5processesType_.load(); }
  // The last rate ranking that listed processes (for tests and the alerts).
  QVariantList lastTop5ToUsesForNotif() const { return lastTop5ToUsesForNotif_; }

  // The percentage an "avg cpu time" text shows, whatever the decimal
  // separator; NaN when it shows none.
  static float percentageOfText(const QString& text);

 private:
  // Republishes modelData with one key changed.
  void publishWith(const QString& key, const QVariant& value);
  void applyPendingReset();
  double now() const;

  std::unique_ptr<YRSystemInfo> systemInfo_;
  // The sampler posts the core-change notification from inside cpuData, and
  // its observer asks the same sampler for the counts: recursive on one thread,
  // exclusive between threads.
  std::recursive_mutex samplerMutex_;
  std::atomic<bool> countsTasks_{true};

  // Ranking state, refresh queue only.
  VKMRankingSteps listSteps_;  // the panel's rate list
  QHash<int, double> oldProcInfos_;
  double lastDate_ = 0;  // 0: none yet
  QVariantList lastTop5ToUsesForNotif_;

  std::atomic<qint64> top5processesType_{0};
  std::atomic<bool> rankingResetPending_{false};
  std::atomic<float> notificationThreshold_{0};
  std::atomic<bool> isDataUpdating_{false};
};
