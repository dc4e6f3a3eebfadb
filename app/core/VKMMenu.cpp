/*
 * Translates menu and item titles by handing vkm::localizedString the object and the key.
 */
#include "app/core/VKMMenu.h"

#include "common/modules/VKMLocalization.h"

QString VKMMenu::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
QString VKMMenuItem::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
