/*
 * Drives the CPU module's refresh cycle and passes core counts from the model to the view
 * controller. updateModel takes a sample first, then runs the rankings that the current flags call
 * for. willUpdateViews gathers the flags and the pane's threshold for the following cycle, so a
 * change in the interface takes effect one cycle later.
 */
#include "modules/cpu/VKMModuleController.h"

#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMModuleModel.h"
#include "modules/cpu/VKMNCViewsController.h"
#include "modules/cpu/VKMNotification.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/menu/Menu.h"

#include <QIcon>
#include <QPixmap>

TV_REGISTER_CLASS(VKMModuleController)

VKMModuleController::VKMModuleController() {
  setModuleClasses<VKMViewsController, VKMNCViewsController, VKMModuleModel, VKMNotification>();
}

VKMModuleModel* VKMModuleController::model() const { return qobject_cast<VKMModuleModel*>(modulemodelobj.get()); }

VKMViewsController* VKMModuleController::viewsController() const {
  return qobject_cast<VKMViewsController*>(viewcontroller.get());
}

void VKMModuleController::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(this, kVKMCPUNeedUpdateCoreInfo,
                                                      [this](const tv::Notification& n) { coreInfoDidChange(n); });
}

void VKMModuleController::coreInfoDidChange(const tv::Notification&) {
  VKMModuleModel* m = model();
  if (!m) return;
  const QVariantMap info = m->cpuCoresInformation();
  if (VKMViewsController* vc = viewsController()) vc->updateBasicCpuCoresInformation(info);
}

void VKMModuleController::initMainApp() {
  VKMGenericModuleController::initMainApp();
  // Pushes the counts once at start, without waiting for a change notification.
  coreInfoDidChange();
}

void VKMModuleController::initNCApp() {
  VKMGenericModuleController::initNCApp();
  coreInfoDidChange();
}

QObject* VKMModuleController::moduleMenuPref() { return utilitiesMenu(); }

bool VKMModuleController::isRefreshTimeOk() {
  // A refusal leaves the stamp alone, so frequent calls do not push the next check back.
  if (secondsSinceLastDate() < 10.0) return false;
  stampLastDate();
  return true;
}

void VKMModuleController::thresholdFillIn() {
  VKMModuleModel* m = model();
  // 0 means the model has no threshold yet. A value it already received by notification is kept.
  if (m && m->currentThresholdValue() == 0) m->setCurrentThresholdValue(paneThreshold_.load());
}

void VKMModuleController::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  VKMModuleModel* m = model();
  if (!m) return;
  // The flags are those the previous cycle's view update published.
  m->setCountsTasks(isProcessingExtra() || isTodayExtention());
  m->updateModel();
  if (isProcessingExtra()) {
    m->updateTopProcess();
    // The order of the tests matters: isRefreshTimeOk stamps the time, so it must not be asked
    // while the alert is off.
    if (isPrefViewActivated() && isRefreshTimeOk()) {
      thresholdFillIn();
      m->updateTopProcessExtraNotif();
    }
  } else if (isPrefViewActivated() && isRefreshTimeOk()) {
    thresholdFillIn();
    // No panel list was ranked in this branch, so this call also refreshes the rates the alert
    // needs.
    m->updateProcessOnlyNotif();
  }
}

void VKMModuleController::willUpdateViews() {
  setIsProcessingExtra(isModuleShown());
  // The cast gives null when there is no pane of this type, and the alert then counts as off.
  if (auto* pane = qobject_cast<VKMPreferenceNotificationview*>(preferenceNotificationView())) {
    setIsPrefViewActivated(pane->isActivated());
    paneThreshold_.store(pane->currentThresholdValue());
  } else {
    setIsPrefViewActivated(false);
  }
}
