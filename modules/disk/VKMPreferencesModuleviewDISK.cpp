/*
 * Sets the pane's starting size and the notification it posts, which VKMViewsControllerDISK
 * answers in updatePopUpSelectedDisks.
 */
#include "modules/disk/VKMPreferencesModuleviewDISK.h"

#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewDISK)

VKMPreferencesModuleviewDISK::VKMPreferencesModuleviewDISK(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(470, 330));
  setSuperviewChangeNotification(disk::kNeedToUpdatePopUp, SuperviewPost::WhenPlacedOrShown);
}
