#include "modules/fans/VKMModuleControllerFans.h"

#include "common/services/VKMHelperObject.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "modules/fans/VKMNCViewsControllerFans.h"
#include "modules/fans/VKMNotificationFans.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

TV_REGISTER_CLASS(VKMModuleControllerFans)

VKMModuleControllerFans::VKMModuleControllerFans() {
  setModuleClasses<VKMViewsControllerFans, VKMNCViewsControllerFans, VKMModuleModelFans, VKMNotificationFans>();
  setModelFollowsViewController("selectedFansForMenuBar");
}

VKMModuleModelFans* VKMModuleControllerFans::model() const {
  return qobject_cast<VKMModuleModelFans*>(modulemodelobj.get());
}

VKMViewsControllerFans* VKMModuleControllerFans::viewsController() const {
  return qobject_cast<VKMViewsControllerFans*>(viewcontroller.get());
}

QWidget* VKMModuleControllerFans::preferencesModuleView() const {
  if (!viewcontroller) return nullptr;
  return VKMHelperObject::isHelperUsable() ? viewcontroller->preferencesview() : viewcontroller->helperMissingView();
}

void VKMModuleControllerFans::updateModel() {
  if (modulemodelobj) modulemodelobj->updateModel();
}

void VKMModuleControllerFans::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    if (moduleUsed != 0 || !viewcontroller) return;
    if (auto* views = qobject_cast<VKMSensorViewController*>(viewcontroller.get()))
      views->setHelperAnsweredWithNone(helperAnsweredWithNone());
    viewcontroller->updateViews();
  });
}
