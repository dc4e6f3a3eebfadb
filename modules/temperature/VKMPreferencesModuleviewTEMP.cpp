/*
 * Gives the settings pane its fixed size and tells the base class to announce changes of superview
 * with kNeedToUpdatePopUp.
 */
#include "modules/temperature/VKMPreferencesModuleviewTEMP.h"

#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewTEMP)

VKMPreferencesModuleviewTEMP::VKMPreferencesModuleviewTEMP(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(440, 300));
  setSuperviewChangeNotification(temp::kNeedToUpdatePopUp);
}
