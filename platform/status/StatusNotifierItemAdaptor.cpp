/*
 * Answers the tray's D-Bus calls on behalf of one item. A property read fetches the value from the
 * item, or gives a constant where the item has nothing to offer, and tells the item that it was
 * read. Method calls pass straight to the item and are not noted here as reads. No value is kept
 * here, so an answer shows the item's state at the moment of the read.
 */
#include "platform/status/StatusNotifierItemAdaptor.h"

#include "platform/status/StatusNotifierItem.h"

namespace tv {

namespace {
// Every read is told to the item: so it learns that the tray took it in.
template <class T>
T noted(StatusNotifierItem* item, T value) {
  // The caller has worked out `value` before this runs: for Title, title() comes first and
  // noteRead() second, so nothing noteRead() sets off can change the answer being sent.
  item->noteRead();
  return value;
}
}  // namespace

// The item is also the QObject parent: QtDBus finds adaptors among an object's children, and the
// item deletes this one with itself.
StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {}

// QtDBus answers GetAll by reading the properties in their declared order,
// Category first: the item tells the Id read with the rest from the Id alone.
QString StatusNotifierItemAdaptor::category() const {
  item_->noteRead(StatusNotifierItem::Read::Category);
  return item_->category();
}
// Skips noted(): readId() must still see whether the read just before was Category's, and a plain
// noteRead() first would hide that.
QString StatusNotifierItemAdaptor::id() const { return item_->readId(); }
QString StatusNotifierItemAdaptor::title() const { return noted(item_, item_->title()); }
QString StatusNotifierItemAdaptor::status() const { return noted(item_, item_->status()); }
int StatusNotifierItemAdaptor::windowId() const { return noted(item_, 0); }
QString StatusNotifierItemAdaptor::iconThemePath() const { return noted(item_, QString()); }
QString StatusNotifierItemAdaptor::iconName() const { return noted(item_, QString()); }
SniPixmapList StatusNotifierItemAdaptor::iconPixmap() const { return noted(item_, item_->iconPixmap()); }
QString StatusNotifierItemAdaptor::overlayIconName() const { return noted(item_, QString()); }
SniPixmapList StatusNotifierItemAdaptor::overlayIconPixmap() const { return noted(item_, SniPixmapList()); }
QString StatusNotifierItemAdaptor::attentionIconName() const { return noted(item_, QString()); }
SniPixmapList StatusNotifierItemAdaptor::attentionIconPixmap() const { return noted(item_, SniPixmapList()); }
QString StatusNotifierItemAdaptor::attentionMovieName() const { return noted(item_, QString()); }
SniToolTip StatusNotifierItemAdaptor::toolTip() const { return noted(item_, item_->toolTip()); }
// False tells the host that the item takes Activate, not only a context menu.
bool StatusNotifierItemAdaptor::itemIsMenu() const { return noted(item_, false); }
QDBusObjectPath StatusNotifierItemAdaptor::menu() const { return noted(item_, item_->menuPath()); }
QString StatusNotifierItemAdaptor::xAyatanaLabel() const { return noted(item_, item_->label()); }
QString StatusNotifierItemAdaptor::xAyatanaLabelGuide() const { return noted(item_, QString()); }
// The suffix matters: with a plain 0, T would be int instead of the property's uint.
uint StatusNotifierItemAdaptor::xAyatanaOrderingIndex() const { return noted(item_, 0u); }
QString StatusNotifierItemAdaptor::iconAccessibleDesc() const { return noted(item_, item_->accessibleDescription()); }
QString StatusNotifierItemAdaptor::attentionAccessibleDesc() const {
  return noted(item_, item_->accessibleDescription());
}

void StatusNotifierItemAdaptor::Activate(int x, int y) { item_->activate(x, y); }
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) { item_->secondaryActivate(x, y); }
void StatusNotifierItemAdaptor::ContextMenu(int x, int y) { item_->contextMenu(x, y); }
void StatusNotifierItemAdaptor::Scroll(int delta, const QString& orientation) { item_->scroll(delta, orientation); }

}  // namespace tv
