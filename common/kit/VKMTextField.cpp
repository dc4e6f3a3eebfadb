/*
 * Swaps the text and any placeholder for their localised forms, with the strings themselves as
 * lookup keys.
 */
#include "common/kit/VKMTextField.h"

#include "common/modules/VKMLocalization.h"

void VKMTextField::awakeFromNib() {
  setStringValue(VKMLoc(stringValue()));
  const QString placeholder = placeholderString();
  if (!placeholder.isEmpty()) setPlaceholderString(VKMLoc(placeholder));
}

QString VKMTextField::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
