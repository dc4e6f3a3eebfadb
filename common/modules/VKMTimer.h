#pragma once
// The refresh timer: one repeating timer whose period is the global setting
// `vkmSlideInterval`; each tick gives every registered module a model refresh on
// a global queue followed by a view refresh on the main queue. The host binds
// `modules` to its table of active module controllers and adds and removes
// module ids as modules are switched on and off. Its destructor waits for the
// model refreshes under way, so the modules may be deleted right after it (a
// module's updateModel therefore never waits for the main thread).
#include "common/modules/VKMGlobalSettings.h"
#include "platform/core/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vkm {
inline const QString kUpdateTimerValue = QStringLiteral("VKMUpdateTimerValue");  // the period changed
inline const QString kWindowDidOpen = QStringLiteral("MHWindowDidOpen");         // refresh at once
// A module's views show the sample its refresh just took (object: the module id).
inline const QString kModuleViewsDidUpdate = QStringLiteral("VKMModuleViewsDidUpdate");
// The seconds between two refreshes, as the timers run them: the stored
// interval in force (kIntervalRange). Read on the main thread.
double refreshPeriod();
}  // namespace vkm

class VKMTimer : public QObject {
  Q_OBJECT
  // Module id to module controller; the host's table, republished by the host
  // whenever it changes. Read from both queues, so it is kept under a lock.
  Q_PROPERTY(QVariantMap modules READ modules WRITE setModules)
 public:
  // Observes VKMUpdateTimerValue and MHWindowDidOpen, then starts the timer.
  // Made on the main thread.
  VKMTimer();
  ~VKMTimer() override;

  Q_INVOKABLE void timerChanged();
  // Runs at the interval in force for `seconds` (kIntervalRange).
  void setTimerInterval(float seconds);
  void startTimer();
  void endTimer();
  Q_INVOKABLE void updateModuleFromTimer();
  void updateModuleForBundleIdentifier(const QString& bundleIdentifier);
  Q_INVOKABLE void addModule(const QString& bundleIdentifier);
  Q_INVOKABLE void removeModule(const QString& bundleIdentifier);
  // The period in force, in seconds.
  float timerInterval() const { return timerInterval_; }
  bool isRunning() const { return vkmTimer_.has_value(); }
  QStringList timersArray() const { return timersArray_; }

  QVariantMap modules() const;
  void setModules(const QVariantMap& modules);

  struct Table;

 private:
  // Refreshes the modules: their models in turn off the main thread, then
  // their views.
  void refresh(const QStringList& ids);
  std::optional<tv::Clock::TimerId> vkmTimer_;
  QStringList timersArray_;
  float timerInterval_ = 0;
  std::shared_ptr<Table> modules_;
};
