/*
 * Shows a menu bar text and fits the view's width to it after each change, by a rule chosen
 * through textUnitType_. Height and origin are kept.
 */
#include "common/kit/VKMMenuBarText.h"

#include "platform/gui/View.h"

#include <cmath>

VKMMenuBarText::VKMMenuBarText(QWidget* parent) : tv::TextField(parent) { makeLabel(); }

VKMMenuBarText::VKMMenuBarText(const QRectF& frame, QWidget* parent) : VKMMenuBarText(parent) { setFrame(frame); }

void VKMMenuBarText::setTextString(const QString& text) {
  textString_ = text;
  // A null string is stored but leaves the shown text and the width untouched.
  if (text.isNull()) return;
  setStringValue(text);
  updateViewSize();
}

void VKMMenuBarText::updateViewSize() {
  const QRectF f = frame();
  const qsizetype length = textString_.size();  // UTF-16 code units
  double width = f.width();
  switch (textUnitType_) {
    case 0:
      if (length == 3)
        width = 28;
      else if (length == 4)
        width = 34;
      break;
    case 1: {
      width = length == 7 ? 52 : 44;
      const QSizeF fitting = sizeThatFits(QSizeF(1000, 22));
      // The fixed width is a minimum: five characters start at 44, and a fitting width of 50
      // raises that to 52.
      if (fitting.width() > width) width = fitting.width() + 2;
      break;
    }
    case 4:
      width = sizeOfLabelString();
      break;
    case 5:
      width = length < 3 ? 18 : 26;
      break;
    default:
      break;
  }
  resizeView(this, QSizeF(width, f.height()));
}

float VKMMenuBarText::sizeOfLabelString() const {
  if (text().isEmpty()) return 4;
  // Rounds up after adding 4 of padding, so a text 30.2 wide gives 35.
  return std::ceil(float(attributedStringWidth()) + 4.0f);
}

void VKMMenuBarText::resizeView(QWidget* view, const QSizeF& size) {
  if (!view) return;
  const QRectF f = tv::View::frameOf(view);
  if (f.size() == size) return;
  tv::View::setFrameOf(view, QRectF(f.topLeft(), size));
}
