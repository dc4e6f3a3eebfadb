#include "modules/disk/VKMModuleControllerDISK.h"

#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleModelDISK.h"
#include "modules/disk/VKMNCViewsControllerDISK.h"
#include "modules/disk/VKMNotificationDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerDISK)

VKMModuleControllerDISK::~VKMModuleControllerDISK() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

const QMetaObject* VKMModuleControllerDISK::viewControllerClass() const {
  return &VKMViewsControllerDISK::staticMetaObject;
}

const QMetaObject* VKMModuleControllerDISK::ncViewControllerClass() const {
  return &VKMNCViewsControllerDISK::staticMetaObject;
}

const QMetaObject* VKMModuleControllerDISK::modelObjClass() const { return &VKMModuleModelDISK::staticMetaObject; }

const QMetaObject* VKMModuleControllerDISK::notificationObjClass() const {
  return &VKMNotificationDISK::staticMetaObject;
}

VKMModuleModelDISK* VKMModuleControllerDISK::model() const {
  return qobject_cast<VKMModuleModelDISK*>(modulemodelobj.get());
}

VKMViewsControllerDISK* VKMModuleControllerDISK::viewsController() const {
  return qobject_cast<VKMViewsControllerDISK*>(viewcontroller.get());
}

void VKMModuleControllerDISK::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(this, disk::kForceUpdate,
                                                      [this](const tv::Notification&) { forceDiskupdate(); });
}

void VKMModuleControllerDISK::bindVariables() {
  VKMGenericModuleController::bindVariables();
  if (model() && viewsController())
    tv::bind(model(), "selectedVolumeForMenuBar", viewsController(), "selectedVolumeForMenuBar");
}

void VKMModuleControllerDISK::unbindVariables() {
  VKMGenericModuleController::unbindVariables();
  if (model()) tv::unbind(model(), "selectedVolumeForMenuBar");
}

void VKMModuleControllerDISK::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  if (VKMModuleModelDISK* m = model()) m->updateModel();
}

void VKMModuleControllerDISK::updateViews() {
  QPointer<VKMModuleControllerDISK> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
    // Clears a finished refresh's flag, never one whose model step still runs.
    self->endProcessing();
  });
}

void VKMModuleControllerDISK::forceDiskupdate() {
  QPointer<VKMModuleControllerDISK> self(this);
  tv::dispatch::globalAsync([self] {
    if (!self) return;
    if (VKMModuleModelDISK* m = self->model()) m->updateModelForced();
    self->updateViews();
  });
}

void VKMModuleControllerDISK::buildMenuActions() {
  dicoActions = {QVariantMap{{QStringLiteral("Open Disk Utility..."), QStringLiteral("com.apple.DiskUtility")}}};
}

QObject* VKMModuleControllerDISK::moduleMenuPref() {
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}
