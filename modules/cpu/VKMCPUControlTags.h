#pragma once
// Tags of the pane controls: a pop-up item's tag is its item data, a matrix
// cell's tag its "tag" property.
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace cpu {

inline void addTaggedItems(tv::PopUpButton* popup, const std::vector<std::pair<QString, qint64>>& items) {
  for (const auto& [title, tag] : items) popup->addItem(title, QVariant(tag));
}

inline qint64 selectedTag(const tv::PopUpButton* popup) {
  return popup ? popup->itemData(popup->currentIndex()).toLongLong() : 0;
}

// Selects the item with that tag; false (selection unchanged) when none has it.
inline bool selectItemWithTag(tv::PopUpButton* popup, qint64 tag) {
  if (!popup) return false;
  const int index = popup->findData(QVariant(tag));
  if (index < 0) return false;
  popup->setCurrentIndex(index);
  return true;
}

inline qint64 cellTag(const tv::Button* cell) { return cell ? cell->property("tag").toLongLong() : 0; }

inline qint64 selectedCellTag(const tv::Matrix* matrix) {
  if (!matrix) return 0;
  const qint64 row = matrix->selectedRow();
  return row < 0 ? 0 : cellTag(matrix->cellAtRow(row, 0));
}

}  // namespace cpu
