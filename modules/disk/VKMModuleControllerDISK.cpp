/*
 * Ties the disk module's model, views and notifications together and turns a request for a forced
 * update into background work. The model posts disk::kForceUpdate when the mounts change; the
 * observer added here answers with forceDiskupdate, which scans and then refreshes the views from
 * the same queued job.
 */
#include "modules/disk/VKMModuleControllerDISK.h"

#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleModelDISK.h"
#include "modules/disk/VKMNCViewsControllerDISK.h"
#include "modules/disk/VKMNotificationDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerDISK)

VKMModuleControllerDISK::VKMModuleControllerDISK() {
  setModuleClasses<VKMViewsControllerDISK, VKMNCViewsControllerDISK, VKMModuleModelDISK, VKMNotificationDISK>();
  // The name must match the model's Qt property, which receives the chosen volume's UUID.
  setModelFollowsViewController("selectedVolumeForMenuBar");
}

// The observer's lambda holds a bare this, so it must not outlive the controller.
VKMModuleControllerDISK::~VKMModuleControllerDISK() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

VKMModuleModelDISK* VKMModuleControllerDISK::model() const {
  // Null when there is no model yet or it is of another class; callers check for it.
  return qobject_cast<VKMModuleModelDISK*>(modulemodelobj.get());
}

VKMViewsControllerDISK* VKMModuleControllerDISK::viewsController() const {
  return qobject_cast<VKMViewsControllerDISK*>(viewcontroller.get());
}

void VKMModuleControllerDISK::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(this, disk::kForceUpdate,
                                                      [this](const tv::Notification&) { forceDiskupdate(); });
}

void VKMModuleControllerDISK::forceDiskupdate() {
  // The job may start after the controller has gone; the pointer then reads null and the job does
  // nothing.
  QPointer<VKMModuleControllerDISK> self(this);
  tv::dispatch::globalAsync([self] {
    if (!self) return;
    // The scan runs inside this call, so the view update after it finds the new figures. When the
    // scan is dropped, the views are still updated, from the data already there.
    if (VKMModuleModelDISK* m = self->model()) m->updateModelForced();
    self->updateViews();
  });
}

void VKMModuleControllerDISK::buildMenuActions() {
  dicoActions = {QVariantMap{{QStringLiteral("Open Disk Utility..."), QStringLiteral("com.apple.DiskUtility")}}};
}

QObject* VKMModuleControllerDISK::moduleMenuPref() {
  // Filled at the first request; later calls reuse the list.
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}
