#include "common/modules/VKMGenericPreferencesModuleview.h"

#include "platform/core/NotificationCenter.h"

#include <QEvent>

bool VKMGenericPreferencesModuleview::event(QEvent* event) {
  const bool handled = tv::View::event(event);
  if (event->type() == QEvent::ParentChange && !superviewChangeNotification_.isEmpty())
    tv::NotificationCenter::defaultCenter().post(superviewChangeNotification_);
  return handled;
}
