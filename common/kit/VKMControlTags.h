#pragma once
// Tags of pane controls: a pop-up item's tag is its item data (its tooltip the
// item's tool-tip role), a matrix cell's tag its "tag" property. Selecting by a
// tag nobody carries leaves the selection as it was.
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"

#include <QString>
#include <utility>
#include <vector>

namespace vkm {

void addTaggedItems(tv::PopUpButton* popup, const std::vector<std::pair<QString, qint64>>& items);
// The selected item's tag; 0 with nothing selected.
qint64 selectedTag(const tv::PopUpButton* popup);
// Selects the item with that tag; false (selection unchanged) when none has it.
bool selectItemWithTag(tv::PopUpButton* popup, qint64 tag);
QString itemToolTip(const tv::PopUpButton* popup, int index);

void setCellTag(tv::Button* cell, qint64 tag);
qint64 cellTag(const tv::Button* cell);
// The tag of the first cell that is on (rows first); 0 when none is.
qint64 selectedCellTag(const tv::Matrix* matrix);
bool isCellWithTagSelected(const tv::Matrix* matrix, qint64 tag);
// Turns on the cell with that tag; false (selection unchanged) when none has it.
bool selectCellWithTag(tv::Matrix* matrix, qint64 tag);
// Turns every cell off, then on the one with that tag: a value no cell stands
// for shows none (exclusive cells too).
void selectOnlyCellWithTag(tv::Matrix* matrix, qint64 tag);

}  // namespace vkm
