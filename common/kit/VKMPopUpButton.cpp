/*
 * Replaces every item title at wake-up, using the old title as the localisation key.
 */
#include "common/kit/VKMPopUpButton.h"

#include "common/modules/VKMLocalization.h"

void VKMPopUpButton::awakeFromNib() {
  for (qint64 i = 0; i < numberOfItems(); ++i) setItemTitle(i, VKMLoc(itemTitleAtIndex(i)));
}

QString VKMPopUpButton::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
