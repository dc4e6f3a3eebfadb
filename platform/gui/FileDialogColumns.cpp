#include "platform/gui/FileDialogColumns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace tv {

void fitFileDialogColumns(QFileDialog* dialog) {
  if (!dialog) return;
  for (QTreeView* list : dialog->findChildren<QTreeView*>()) {
    QHeaderView* header = list->header();
    // The last column too: stretched, it takes what is left, which may cut it.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
  }
}

}  // namespace tv
