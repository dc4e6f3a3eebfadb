/*
 * Replaces first-column titles with their localised text, each title serving as its own key;
 * missing cells are skipped.
 */
#include "common/kit/VKMMatrix.h"

#include "common/modules/VKMLocalization.h"

void VKMMatrix::awakeFromNib() {
  for (qint64 row = 0; row < numberOfRows(); ++row)
    if (tv::Button* cell = cellAtRow(row, 0)) cell->setTitle(VKMLoc(cell->title()));
}

QString VKMMatrix::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
