/*
 * Loads the alert switch from the module's settings; without a store the flag keeps its earlier
 * value, false at first.
 */
#include "modules/demo/VKMNotificationViewDemo.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/UserDefaults.h"

void VKMNotificationViewDemo::loadPreferences() {
  if (VKMPreferencesForModules* store = vkmPreferencesDefault())
    alertEnabled_ =
        tv::UserDefaults::boolValue(store->objectForKey(QStringLiteral("alertEnabled"), bundleIdentifier()));
}
