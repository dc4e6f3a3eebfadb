/*
 * Refills a combo box from a menu model, but only when the visible titles differ from those
 * remembered in a property on the box itself.
 */
#include "platform/gui/PopUpMenu.h"

#include "platform/gui/PopUpButton.h"
#include "platform/menu/Menu.h"

#include <QSignalBlocker>

namespace tv {

void setPopUpMenu(PopUpButton* popup, const Menu* menu) {
  if (!popup) return;
  // What the pop-up shows, a separator as a character no title holds.
  static const QString kSeparator = QStringLiteral("\u0001");
  QStringList titles;
  if (menu)
    for (const MenuItem* item : menu->items())
      if (!item->isHidden()) titles << (item->isSeparatorItem() ? kSeparator : item->title());
  static const char* const kShown = "tvPopUpMenuItems";
  // The count also catches items added or removed directly since the last fill; separators count
  // as items on both sides.
  if (popup->property(kShown).toStringList() == titles && popup->count() == titles.size()) return;
  popup->setProperty(kShown, titles);
  // Read before clear, which empties the current text.
  const QString chosen = popup->currentText();
  const QSignalBlocker block(popup);
  popup->clear();
  for (const QString& title : titles) {
    if (title == kSeparator)
      popup->insertSeparator(popup->count());
    else
      popup->addItem(title);
  }
  // Among duplicate titles the first match is chosen.
  const int keep = chosen.isEmpty() ? -1 : popup->findText(chosen, Qt::MatchExactly);
  popup->setCurrentIndex(keep >= 0 ? keep : (popup->count() > 0 ? 0 : -1));
}

}  // namespace tv
