/*
 * Passes two strings on to two optional labels, and on waking gives both the same small font and
 * fixed vertical places. Each setter also stores its string, so the getters answer even without a
 * label.
 */
#include "common/kit/VKMMenuBarDoubleText.h"

#include "platform/gui/Font.h"

VKMMenuBarDoubleText::VKMMenuBarDoubleText(QWidget* parent) : tv::View(parent) {}

VKMMenuBarDoubleText::VKMMenuBarDoubleText(const QRectF& frame, QWidget* parent) : VKMMenuBarDoubleText(parent) {
  setFrame(frame);
}

void VKMMenuBarDoubleText::awakeFromNib() {
  const QFont font = tv::systemFont(tv::fontWeight::Medium, 8);
  for (tv::TextField* field : {textFieldUp_.data(), textFieldDown_.data()})
    if (field) field->setFont(font);
  // The lower line hangs below the view's bottom edge, the menu bar's height
  // holding both lines.
  if (textFieldDown_) {
    // Only the vertical position is fixed here; the horizontal place and the size stay as the
    // interface file set them.
    const QRectF f = textFieldDown_->frame();
    textFieldDown_->setFrame(QRectF(f.x(), -8.5, f.width(), f.height()));
  }
  if (textFieldUp_) {
    const QRectF f = textFieldUp_->frame();
    textFieldUp_->setFrame(QRectF(f.x(), 1.0, f.width(), f.height()));
  }
}

void VKMMenuBarDoubleText::setTextStringUp(const QString& text) {
  textStringUp_ = text;
  if (textFieldUp_) textFieldUp_->setStringValue(text);
}

void VKMMenuBarDoubleText::setTextStringDown(const QString& text) {
  textStringDown_ = text;
  if (textFieldDown_) textFieldDown_->setStringValue(text);
}
