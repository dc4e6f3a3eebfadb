#pragma once
// The CPU module's principal class. It paces the model: the top-five list is
// refreshed only while a panel of the module is on screen (or in a widget), and
// the threshold check runs at most once every 10 seconds while the alert is on.
//
// What the refresh queue needs from the main queue (the two flags and the
// alerts pane's threshold) is published by the main-queue block at the end of
// each cycle, through atomics, and read by the next cycle.
#include "common/modules/VKMGenericModuleController.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>

class VKMModuleModel;
class VKMViewsController;

class VKMModuleController : public VKMGenericModuleController {
  Q_OBJECT
  Q_PROPERTY(bool isPrefViewActivated READ isPrefViewActivated WRITE setIsPrefViewActivated)
 public:
  VKMModuleController();

  QString moduleName() const override { return QStringLiteral("CPU"); }

  void registerNotification() override;
  // Pushes the sampler's core counts to the view controller.
  void coreInfoDidChange(const tv::Notification& notification = {});
  void initMainApp() override;
  void initNCApp() override;

  // The utility menu: a system monitor, a log viewer and a terminal. The
  // caller owns the menu.
  QObject* moduleMenuPref() override;

  void updateModel() override;
  // Publishes what the next model refresh needs (see the base's updateViews).
  void willUpdateViews() override;
  // YES at most once every 10 seconds; answering YES stamps the time.
  bool isRefreshTimeOk();

  bool isPrefViewActivated() const { return isPrefViewActivated_.load(); }
  void setIsPrefViewActivated(bool v) { isPrefViewActivated_.store(v); }

  VKMModuleModel* model() const;
  VKMViewsController* viewsController() const;

 private:
  void thresholdFillIn();

  std::atomic<bool> isPrefViewActivated_{false};
  // The alerts pane's selected threshold, as the last cycle saw it.
  std::atomic<float> paneThreshold_{0};
};
