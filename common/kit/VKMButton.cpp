/*
 * Translates the button's title, using its current text as the lookup key.
 */
#include "common/kit/VKMButton.h"

#include "common/modules/VKMLocalization.h"

void VKMButton::awakeFromNib() { setTitle(VKMLoc(title())); }

QString VKMButton::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
