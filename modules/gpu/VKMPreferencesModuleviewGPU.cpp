/*
 * Fixes the settings pane's size, on which the nib's layout depends, and chooses when it requests
 * a pop-up rebuild.
 */
#include "modules/gpu/VKMPreferencesModuleviewGPU.h"

#include "modules/gpu/VKMGPUKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewGPU)

VKMPreferencesModuleviewGPU::VKMPreferencesModuleviewGPU(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(440, 250));
  setSuperviewChangeNotification(gpu::kNeedToUpdatePopUp, SuperviewPost::WhenPlacedOrShown);
}
