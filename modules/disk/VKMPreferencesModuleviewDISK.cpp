#include "modules/disk/VKMPreferencesModuleviewDISK.h"

#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"

#include <QEvent>

TV_REGISTER_CLASS(VKMPreferencesModuleviewDISK)

VKMPreferencesModuleviewDISK::VKMPreferencesModuleviewDISK(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(470, 330));
}

void VKMPreferencesModuleviewDISK::viewDidMoveToSuperview() {
  if (superview()) tv::NotificationCenter::defaultCenter().post(disk::kNeedToUpdatePopUp);
}

bool VKMPreferencesModuleviewDISK::event(QEvent* event) {
  const bool handled = VKMGenericPreferencesModuleview::event(event);
  if (event->type() == QEvent::ParentChange) viewDidMoveToSuperview();
  return handled;
}

void VKMPreferencesModuleviewDISK::showEvent(QShowEvent* event) {
  VKMGenericPreferencesModuleview::showEvent(event);
  // Whoever shows the pane wants the pop-up to list the volumes as they are now.
  tv::NotificationCenter::defaultCenter().post(disk::kNeedToUpdatePopUp);
}
