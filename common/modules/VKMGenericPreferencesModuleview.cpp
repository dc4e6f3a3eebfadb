#include "common/modules/VKMGenericPreferencesModuleview.h"

#include "common/kit/VKMPaneFit.h"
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
  // Polished (before it is first shown or measured) or given another font:
  // the controls get the widths their titles need at the pane's font.
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) vkm::pane::fitToContents(this);
  return handled;
}

void VKMGenericPreferencesModuleview::showEvent(QShowEvent* event) {
  tv::View::showEvent(event);
  if (superviewPost_ == SuperviewPost::WhenPlacedOrShown) postSuperviewChange();
}
