#include "modules/gpu/VKMPreferencesModuleviewGPU.h"

#include "modules/gpu/VKMGPUKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"

#include <QEvent>

TV_REGISTER_CLASS(VKMPreferencesModuleviewGPU)

VKMPreferencesModuleviewGPU::VKMPreferencesModuleviewGPU(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(440, 250));
}

void VKMPreferencesModuleviewGPU::viewDidMoveToSuperview() {
  if (superview()) tv::NotificationCenter::defaultCenter().post(gpu::kNeedToUpdatePopUp);
}

bool VKMPreferencesModuleviewGPU::event(QEvent* event) {
  const bool handled = VKMGenericPreferencesModuleview::event(event);
  if (event->type() == QEvent::ParentChange) viewDidMoveToSuperview();
  return handled;
}

void VKMPreferencesModuleviewGPU::showEvent(QShowEvent* event) {
  VKMGenericPreferencesModuleview::showEvent(event);
  // Whoever shows the pane wants the pop-up to list the GPUs as they are now.
  tv::NotificationCenter::defaultCenter().post(gpu::kNeedToUpdatePopUp);
}
