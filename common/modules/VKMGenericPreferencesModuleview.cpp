#include "common/modules/VKMGenericPreferencesModuleview.h"

#include "platform/core/NotificationCenter.h"

#include <QEvent>

void VKMGenericPreferencesModuleview::postSuperviewChange() const {
  if (!superviewChangeNotification_.isEmpty())
    tv::NotificationCenter::defaultCenter().post(superviewChangeNotification_);
}

void VKMGenericPreferencesModuleview::viewDidMoveToSuperview() {
  if (superviewPost_ == SuperviewPost::EveryMove || superview()) postSuperviewChange();
}

bool VKMGenericPreferencesModuleview::event(QEvent* event) {
  const bool handled = tv::View::event(event);
  if (event->type() == QEvent::ParentChange) viewDidMoveToSuperview();
  return handled;
}

void VKMGenericPreferencesModuleview::showEvent(QShowEvent* event) {
  tv::View::showEvent(event);
  if (superviewPost_ == SuperviewPost::WhenPlacedOrShown) postSuperviewChange();
}
