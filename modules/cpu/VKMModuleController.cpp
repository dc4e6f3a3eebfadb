#include "modules/cpu/VKMModuleController.h"

#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMModuleModel.h"
#include "modules/cpu/VKMNCViewsController.h"
#include "modules/cpu/VKMNotification.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/menu/Menu.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>

TV_REGISTER_CLASS(VKMModuleController)

const QMetaObject* VKMModuleController::viewControllerClass() const { return &VKMViewsController::staticMetaObject; }

const QMetaObject* VKMModuleController::ncViewControllerClass() const {
  return &VKMNCViewsController::staticMetaObject;
}

const QMetaObject* VKMModuleController::modelObjClass() const { return &VKMModuleModel::staticMetaObject; }

const QMetaObject* VKMModuleController::notificationObjClass() const { return &VKMNotification::staticMetaObject; }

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
  coreInfoDidChange();
}

void VKMModuleController::initNCApp() {
  VKMGenericModuleController::initNCApp();
  coreInfoDidChange();
}

QObject* VKMModuleController::moduleMenuPref() { return utilitiesMenu(); }

bool VKMModuleController::isRefreshTimeOk() {
  if (secondsSinceLastDate() < 10.0) return false;
  stampLastDate();
  return true;
}

void VKMModuleController::thresholdFillIn() {
  VKMModuleModel* m = model();
  if (m && m->currentThresholdValue() == 0) m->setCurrentThresholdValue(paneThreshold_.load());
}

void VKMModuleController::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  VKMModuleModel* m = model();
  if (!m) return;
  m->updateModel();
  // The flags are those the previous cycle's view update published.
  if (isProcessingExtra()) {
    m->updateTopProcess();
    if (isPrefViewActivated() && isRefreshTimeOk()) {
      thresholdFillIn();
      m->updateTopProcessExtraNotif();
    }
  } else if (isPrefViewActivated() && isRefreshTimeOk()) {
    thresholdFillIn();
    m->updateProcessOnlyNotif();
  }
}

void VKMModuleController::updateViews() {
  QPointer<VKMModuleController> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    const bool extra = self->isModuleShown();
    self->setIsProcessingExtra(extra);
    if (auto* pane = qobject_cast<VKMPreferenceNotificationview*>(self->preferenceNotificationView())) {
      self->setIsPrefViewActivated(pane->isActivated());
      self->paneThreshold_.store(pane->currentThresholdValue());
    } else {
      self->setIsPrefViewActivated(false);
    }
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
    self->endProcessing();
  });
}
