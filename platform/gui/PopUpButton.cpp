#include "platform/gui/PopUpButton.h"

#include "platform/gui/View.h"

namespace tv {

PopUpButton::PopUpButton(QWidget* parent) : QComboBox(parent) {}

QRectF PopUpButton::frame() const { return View::frameOf(this); }

void PopUpButton::setFrame(const QRectF& frame) { View::setFrameOf(this, frame); }

QStringList PopUpButton::itemTitles() const {
  QStringList titles;
  for (int i = 0; i < count(); ++i) titles << itemText(i);
  return titles;
}

}  // namespace tv
