/*
 * Takes in-process reload requests and passes them on to the installed widget centre. The
 * constructor subscribes, so nothing is observed until an instance exists, which the first call to
 * shared() ensures.
 */
#include "widgetcommon/VKMWidgetCommon.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "platform/bundle/WidgetCenter.h"
#include "platform/core/Dispatch.h"

VKMWidgetCommon::VKMWidgetCommon() {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, vkm::kWidgetCenterToReload, [this](const tv::Notification& n) { needReloadWidgetWithNotification(n); });
}

VKMWidgetCommon* VKMWidgetCommon::shared() {
  static VKMWidgetCommon* instance = new VKMWidgetCommon;
  return instance;
}

void VKMWidgetCommon::needReloadWidgetWithNotification(const tv::Notification& notification) {
  // The block may run after the caller's notification is gone, so it captures its own copy, not
  // the reference.
  const tv::Notification copy = notification;
  tv::dispatch::mainAsync([copy] {
    const QVariant& kind = copy.object;
    if (kind.typeId() == QMetaType::QString && !kind.toString().isEmpty())
      tv::WidgetCenter::shared().reloadTimelines(kind.toString());
    else
      tv::WidgetCenter::shared().reloadAllTimelines();
  });
}
