/*
 * Reads the title of column 0 from the model, translates it and writes it back, so the model must
 * be set before awakeFromNib, which otherwise does nothing.
 */
#include "modules/bluetooth/VKMTableHeaderView.h"

#include "common/modules/VKMLocalization.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTableHeaderView)

VKMTableHeaderView::VKMTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void VKMTableHeaderView::awakeFromNib() {
  QAbstractItemModel* m = model();
  if (!m || m->columnCount() == 0) return;
  const QString title = m->headerData(0, Qt::Horizontal).toString();
  m->setHeaderData(0, Qt::Horizontal, vkm::localizedString(this, title));
}
