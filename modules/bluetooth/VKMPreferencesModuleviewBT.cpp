#include "modules/bluetooth/VKMPreferencesModuleviewBT.h"

#include "modules/bluetooth/VKMBTKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"

#include <QEvent>

TV_REGISTER_CLASS(VKMPreferencesModuleviewBT)

VKMPreferencesModuleviewBT::VKMPreferencesModuleviewBT(QWidget* parent) : VKMGenericPreferencesModuleview(parent) {
  setFrameSize(QSizeF(470, 400));
}

void VKMPreferencesModuleviewBT::viewDidMoveToSuperview() {
  if (superview()) tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdatePopUp);
}

bool VKMPreferencesModuleviewBT::event(QEvent* event) {
  const bool handled = VKMGenericPreferencesModuleview::event(event);
  if (event->type() == QEvent::ParentChange) viewDidMoveToSuperview();
  return handled;
}
