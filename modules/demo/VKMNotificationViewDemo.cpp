#include "modules/demo/VKMNotificationViewDemo.h"

#include "common/modules/VKMPreferencesForModules.h"

void VKMNotificationViewDemo::loadPreferences() {
  if (VKMPreferencesForModules* store = vkmPreferencesDefault())
    alertEnabled_ = store->objectForKey(QStringLiteral("alertEnabled"), bundleIdentifier()).toBool();
}
