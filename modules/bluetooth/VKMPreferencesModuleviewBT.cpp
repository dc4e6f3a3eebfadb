/*
 * Gives the settings pane its starting size and names the notification to post once the pane is
 * placed.
 */
#include "modules/bluetooth/VKMPreferencesModuleviewBT.h"

#include "modules/bluetooth/VKMBTKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewBT)

VKMPreferencesModuleviewBT::VKMPreferencesModuleviewBT(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(470, 400));
  setSuperviewChangeNotification(bt::kNeedToUpdatePopUp, SuperviewPost::WhenPlaced);
}
