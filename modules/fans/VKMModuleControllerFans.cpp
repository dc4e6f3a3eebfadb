/*
 * Names the four classes the fans module is made of and ties the model's fan choice to the view
 * controller's. The two accessors narrow the base's objects to the fans types.
 */
#include "modules/fans/VKMModuleControllerFans.h"

#include "modules/fans/VKMModuleModelFans.h"
#include "modules/fans/VKMNCViewsControllerFans.h"
#include "modules/fans/VKMNotificationFans.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMModuleControllerFans)

VKMModuleControllerFans::VKMModuleControllerFans() {
  setModuleClasses<VKMViewsControllerFans, VKMNCViewsControllerFans, VKMModuleModelFans, VKMNotificationFans>();
  // The string must match the model's Q_PROPERTY name.
  setModelFollowsViewController("selectedFansForMenuBar");
}

// Null when the object is absent or of another class.
VKMModuleModelFans* VKMModuleControllerFans::model() const {
  return qobject_cast<VKMModuleModelFans*>(modulemodelobj.get());
}

VKMViewsControllerFans* VKMModuleControllerFans::viewsController() const {
  return qobject_cast<VKMViewsControllerFans*>(viewcontroller.get());
}
