/*
 * Ties integer tags to pop-up items and matrix cells, and reads or changes the selection through
 * them. A missing tag, an empty selection and a null control all read as 0, so 0 alone does not
 * prove that something is selected.
 */
#include "common/kit/VKMControlTags.h"

namespace vkm {

void addTaggedItems(tv::PopUpButton* popup, const std::vector<std::pair<QString, qint64>>& items) {
  if (!popup) return;
  for (const auto& [title, tag] : items) popup->addItem(title, QVariant(tag));
}

qint64 selectedTag(const tv::PopUpButton* popup) {
  return popup && popup->currentIndex() >= 0 ? popup->itemData(popup->currentIndex()).toLongLong() : 0;
}

bool selectItemWithTag(tv::PopUpButton* popup, qint64 tag) {
  if (!popup) return false;
  // The tag is wrapped as a qint64 variant, the same type addTaggedItems stores, so the two
  // compare equal.
  const int index = popup->findData(QVariant(tag));
  if (index < 0) return false;
  popup->setCurrentIndex(index);
  return true;
}

QString itemToolTip(const tv::PopUpButton* popup, int index) {
  return popup && index >= 0 ? popup->itemData(index, Qt::ToolTipRole).toString() : QString();
}

void setCellTag(tv::Button* cell, qint64 tag) {
  if (cell) cell->setProperty("tag", tag);
}

qint64 cellTag(const tv::Button* cell) { return cell ? cell->property("tag").toLongLong() : 0; }

qint64 selectedCellTag(const tv::Matrix* matrix) {
  if (!matrix) return 0;
  for (tv::Button* cell : matrix->cells())
    if (cell->isChecked()) return cellTag(cell);
  return 0;
}

// Tells a checked cell tagged 0 from no checked cell, which selectedCellTag reports alike. It also
// looks past the first checked cell.
bool isCellWithTagSelected(const tv::Matrix* matrix, qint64 tag) {
  if (!matrix) return false;
  for (tv::Button* cell : matrix->cells())
    if (cell->isChecked() && cellTag(cell) == tag) return true;
  return false;
}

bool selectCellWithTag(tv::Matrix* matrix, qint64 tag) {
  if (!matrix) return false;
  // The first match wins when tags repeat, and a cell without a tag matches 0.
  for (tv::Button* cell : matrix->cells())
    if (cellTag(cell) == tag) {
      cell->setChecked(true);
      return true;
    }
  return false;
}

void selectOnlyCellWithTag(tv::Matrix* matrix, qint64 tag) {
  if (!matrix) return;
  matrix->deselectAllCells();
  selectCellWithTag(matrix, tag);
}

}  // namespace vkm
