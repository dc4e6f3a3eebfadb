/*
 * Sets a label's text and its width in one step, taking the width from the number of characters
 * and not from font metrics.
 */
#include "modules/bluetooth/VKMBTMenubarText.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMBTMenubarText)

VKMBTMenubarText::VKMBTMenubarText(QWidget* parent) : tv::TextField(parent) {
  makeLabel();
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  tv::View::setFrameOf(this, QRectF(0, 0, 0, 16));
}

double VKMBTMenubarText::widthForText(const QString& text, double current) {
  switch (text.size()) {
    case 0: return 0;
    case 2: return 22;
    case 3: return 28;
    case 4: return 34;
    // A single character such as "-" lands here too; before any listed length has been set, the
    // width kept is the initial 0.
    default: return current;
  }
}

void VKMBTMenubarText::setTextString(const QString& text) {
  // Only null stops here: an empty, non-null string goes on and shrinks the label to width 0.
  if (text.isNull()) return;
  textString_ = text;
  setStringValue(text);
  const QRectF f = tv::View::frameOf(this);
  tv::View::setFrameSizeOf(this, QSizeF(widthForText(text, f.width()), f.height()));
}
