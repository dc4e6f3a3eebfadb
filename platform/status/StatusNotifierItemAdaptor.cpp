#include "platform/status/StatusNotifierItemAdaptor.h"

#include "platform/status/StatusNotifierItem.h"

namespace tv {

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {}

QString StatusNotifierItemAdaptor::category() const { return item_->category(); }
// Every tray reads the id (GetAll or Get) when it takes an item in.
QString StatusNotifierItemAdaptor::id() const { return item_->readId(); }
QString StatusNotifierItemAdaptor::title() const { return item_->title(); }
QString StatusNotifierItemAdaptor::status() const { return item_->status(); }
SniPixmapList StatusNotifierItemAdaptor::iconPixmap() const { return item_->iconPixmap(); }
SniToolTip StatusNotifierItemAdaptor::toolTip() const { return item_->toolTip(); }
QString StatusNotifierItemAdaptor::xAyatanaLabel() const { return item_->label(); }
QDBusObjectPath StatusNotifierItemAdaptor::menu() const {
  return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::MenuPath));
}

void StatusNotifierItemAdaptor::Activate(int x, int y) { item_->activate(x, y); }
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) { item_->secondaryActivate(x, y); }
void StatusNotifierItemAdaptor::ContextMenu(int x, int y) { item_->contextMenu(x, y); }
void StatusNotifierItemAdaptor::Scroll(int delta, const QString& orientation) { item_->scroll(delta, orientation); }

}  // namespace tv
