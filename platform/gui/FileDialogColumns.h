#pragma once
// Qt's own file dialog (where no desktop dialog stands in) sizes its list's
// columns once, for sample texts ("128.88 GB", "mp3Folder") that leave no
// room for the item's margins: a real size or type is cut ("462...tes",
// "Zip ...hive"). Each column takes its contents' width instead, as rows
// arrive; the list scrolls sideways where they pass the dialog's width.
class QFileDialog;

namespace tv {

// Call once the dialog's options are set (they decide whether Qt's own
// dialog is used); a desktop's dialog is left alone.
void fitFileDialogColumns(QFileDialog* dialog);

}  // namespace tv
