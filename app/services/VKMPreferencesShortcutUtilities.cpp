#include "app/services/VKMPreferencesShortcutUtilities.h"

void VKMPreferencesShortcutUtilities::setUtilitiesShortcuts(const QList<tv::MenuItem*>& items) {
  items_.clear();
  slots_.clear();
  for (int i = 0; i < items.size(); ++i) {
    items_.append(items[i]);
    slots_.append(i);
  }
}
