/*
 * Attaches a number to pop-up items and matrix cells and finds them again by it, so that callers
 * need not depend on positions. Pop-up items keep it as item data, cells as a property named
 * "tag".
 */
#pragma once
// TEMP-TAGS: the pane controls' tags, until the shared helper is in common/kit.
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"

#include <utility>
#include <vector>

namespace memtags {

inline void addTaggedItems(tv::PopUpButton* popup, const std::vector<std::pair<QString, qint64>>& items) {
  for (const auto& [title, tag] : items) popup->addItem(title, QVariant(tag));
}
inline qint64 cellTag(const tv::Button* cell) { return cell ? cell->property("tag").toLongLong() : 0; }
// A result of 0 can mean tag 0, no matrix or no selected row.
inline qint64 selectedCellTag(const tv::Matrix* matrix) {
  if (!matrix) return 0;
  const qint64 row = matrix->selectedRow();
  return row < 0 ? 0 : cellTag(matrix->cellAtRow(row, 0));
}
// Looks at column 0 only and takes the first match; without one the selection stays as it was.
inline bool selectCellWithTag(tv::Matrix* matrix, qint64 tag) {
  if (!matrix) return false;
  for (qint64 row = 0; row < matrix->numberOfRows(); ++row)
    if (cellTag(matrix->cellAtRow(row, 0)) == tag) {
      matrix->selectCellAtRow(row, 0);
      return true;
    }
  return false;
}
inline qint64 selectedTag(const tv::PopUpButton* popup) {
  return popup && popup->currentIndex() >= 0 ? popup->itemData(popup->currentIndex()).toLongLong() : 0;
}
inline bool selectItemWithTag(tv::PopUpButton* popup, qint64 tag) {
  if (!popup) return false;
  const int index = popup->findData(QVariant(tag));
  if (index < 0) return false;
  popup->setCurrentIndex(index);
  return true;
}

}  // namespace memtags
