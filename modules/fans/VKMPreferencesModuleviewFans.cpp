/*
 * Sets the settings pane's size and names the notification that a change of superview sends to
 * refresh the pop-up.
 */
#include "modules/fans/VKMPreferencesModuleviewFans.h"

#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewFans)

VKMPreferencesModuleviewFans::VKMPreferencesModuleviewFans(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(440, 250));
  setSuperviewChangeNotification(fans::kNeedToUpdatePopUp);
}
