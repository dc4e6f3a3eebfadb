/*
 * Gives a Qt combo box View's y-up frames and a list of its titles, and copies the button's
 * palette to the drop-down list at each opening, so colours changed since the last one are taken
 * up.
 */
#include "platform/gui/PopUpButton.h"

#include <QAbstractItemView>

#include "platform/gui/View.h"

namespace tv {

PopUpButton::PopUpButton(QWidget* parent) : QComboBox(parent) {}

void PopUpButton::showPopup() {
  QPalette own = palette();
  own.setResolveMask(~QPalette::ResolveMask(0));  // every colour the button's, none the menu's
  view()->setPalette(own);
  QComboBox::showPopup();
}

QRectF PopUpButton::frame() const { return View::frameOf(this); }

void PopUpButton::setFrame(const QRectF& frame) { View::setFrameOf(this, frame); }

QStringList PopUpButton::itemTitles() const {
  QStringList titles;
  for (int i = 0; i < count(); ++i) titles << itemText(i);
  return titles;
}

}  // namespace tv
