/*
 * Serves as both label and editable field, with the read-only state choosing between its own
 * drawing and QLineEdit's. The appearance setters store their value and call applyChrome, which
 * carries the stored state over to the Qt frame flag, focus policy and palette. A label paints the
 * string from displayedString, which caches the last elided text, and passes mouse events on.
 */
#include "platform/gui/TextField.h"

#include "platform/gui/View.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tv {
namespace {
// Painting, eliding and sizing all use this inset; if they differed, text given its fitting size
// could still be cut.
constexpr double kInset = 2.0;
}

// Brings the QLineEdit base in line with the member defaults, which a new field would otherwise
// not show.
TextField::TextField(QWidget* parent) : QLineEdit(parent) { applyChrome(); }

TextField::TextField(const QRectF& frame, QWidget* parent) : TextField(parent) { setFrame(frame); }

TextField* TextField::labelWithString(const QString& text, QWidget* parent) {
  auto* label = new TextField(parent);
  label->makeLabel();
  label->setStringValue(text);
  return label;
}

// The read-only state is set first because applyChrome derives the focus policy from it.
void TextField::makeLabel() {
  setReadOnly(true);
  bordered_ = bezeled_ = drawsBackground_ = false;
  applyChrome();
}

QRectF TextField::frame() const { return View::frameOf(this); }

void TextField::setFrame(const QRectF& frame) { View::setFrameOf(this, frame); }

// Equal text returns early, since setText would move the cursor and drop the selection and undo
// history.
void TextField::setStringValue(const QString& value) {
  if (value == text()) return;
  setText(value);
  update();
}

void TextField::setTextColor(const QColor& color) {
  textColor_ = color;
  applyChrome();
  update();
}

void TextField::setBackgroundColor(const QColor& color) {
  backgroundColor_ = color;
  applyChrome();
  update();
}

void TextField::setEditable(bool editable) {
  setReadOnly(!editable);
  applyChrome();
  update();
}

void TextField::setBordered(bool bordered) {
  bordered_ = bordered;
  applyChrome();
}

void TextField::setBezeled(bool bezeled) {
  bezeled_ = bezeled;
  applyChrome();
}

void TextField::setDrawsBackground(bool draws) {
  drawsBackground_ = draws;
  applyChrome();
}

// Safe to repeat: everything is derived from the stored members and the read-only state. The
// qualified setFrame is the base's on/off switch, not the overload that takes a rectangle.
void TextField::applyChrome() {
  QLineEdit::setFrame(bezeled_ || bordered_);
  setFocusPolicy(isReadOnly() ? Qt::NoFocus : Qt::StrongFocus);
  QPalette pal = palette();
  if (textColor_.isValid()) pal.setColor(QPalette::Text, textColor_);
  // The fallback is read from a fresh QPalette, the application's, because this field's own Base
  // may be the transparent colour set by an earlier call.
  pal.setColor(QPalette::Base, drawsBackground_
                                   ? (backgroundColor_.isValid() ? backgroundColor_ : QPalette().color(QPalette::Base))
                                   : QColor(Qt::transparent));
  // setPalette delivers PaletteChange before it returns; the flag keeps changeEvent from calling
  // back into this method without end.
  applyingChrome_ = true;
  setPalette(pal);
  applyingChrome_ = false;
  setAttribute(Qt::WA_TranslucentBackground, !drawsBackground_);
  update();
}

void TextField::changeEvent(QEvent* event) {
  // The field's background is the application's at the time it was set: take
  // it again when that changes (the desktop turned dark).
  if (event->type() == QEvent::PaletteChange && !applyingChrome_) applyChrome();
  QLineEdit::changeEvent(event);
}

void TextField::setLineBreakMode(LineBreakMode mode) {
  if (mode == lineBreakMode_) return;
  lineBreakMode_ = mode;
  // The cache check in displayedString does not compare the mode, so a change has to invalidate it
  // here.
  elidedValid_ = false;
  update();
}

// An empty field yields its placeholder, which is elided by the same rules.
QString TextField::displayedString() const {
  const QString source = text().isEmpty() ? placeholderText() : text();
  if (lineBreakMode_ == LineBreakMode::Clipping || source.isEmpty()) return source;
  if (elidedValid_ && elidedWidth_ == width() && elidedSource_ == source && elidedFont_ == font()) return elided_;
  Qt::TextElideMode mode = Qt::ElideRight;
  if (lineBreakMode_ == LineBreakMode::TruncatingHead) mode = Qt::ElideLeft;
  if (lineBreakMode_ == LineBreakMode::TruncatingMiddle) mode = Qt::ElideMiddle;
  // The room inside the insets the text is drawn in.
  const double room = std::max(0.0, double(width()) - 2 * kInset);
  // A field 100 wide leaves 96 for the text.
  elided_ = QFontMetricsF(font(), this).elidedText(source, mode, room);
  elidedSource_ = source;
  elidedWidth_ = width();
  elidedFont_ = font();
  elidedValid_ = true;
  return elided_;
}

// The placeholder is not measured: an empty field needs 0.
double TextField::attributedStringWidth() const {
  if (text().isEmpty()) return 0;
  return QFontMetricsF(font()).horizontalAdvance(text());
}

// For text 40.3 wide, a label needs 40.3 + 4 = 44.3, rounded up to 45; a border or bezel adds 4
// more, giving 49. The bound's width is not used, and a bound height of 0 or less sets no cap.
QSizeF TextField::sizeThatFits(const QSizeF& bound) const {
  const QFontMetricsF fm(font());
  const double chrome = (bezeled_ || bordered_) ? 2 * kInset : 0;
  // One line: the bound does not wrap the text, it only caps the height.
  const double w = std::ceil(attributedStringWidth() + 2 * kInset + chrome);
  const double h = std::ceil(fm.height() + chrome);
  return QSizeF(w, bound.height() > 0 ? std::min(h, bound.height()) : h);
}

void TextField::paintEvent(QPaintEvent* event) {
  if (!isReadOnly()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter p(this);
  const QRectF r = rect();
  if (drawsBackground_) p.fillRect(r, palette().color(QPalette::Base));
  if (bordered_ || bezeled_) {
    p.setPen(QColor(0, 0, 0, 90));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QString shown = displayedString();
  // Background and border are already drawn by now, so an empty label still shows them.
  if (shown.isEmpty()) return;
  QColor ink = textColor_.isValid() ? textColor_ : palette().color(QPalette::Text);
  // The placeholder is drawn at half the ink's own opacity, so a translucent text colour gets
  // fainter still.
  if (text().isEmpty()) ink.setAlphaF(ink.alphaF() * 0.5f);
  p.setFont(font());
  p.setPen(ink);
  // Only the horizontal part of the alignment is used.
  const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
  // Like the platform's labels, the line hangs from the top of the frame.
  p.drawText(r.adjusted(kInset, 1, -kInset, 0), int(h | Qt::AlignTop) | Qt::TextSingleLine, shown);
}

// A label takes no clicks: they reach the view behind it.
void TextField::mousePressEvent(QMouseEvent* event) {
  if (isReadOnly()) {
    // An ignored mouse event is offered by Qt to the parent widget.
    event->ignore();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void TextField::mouseReleaseEvent(QMouseEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TextField::mouseMoveEvent(QMouseEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  QLineEdit::mouseMoveEvent(event);
}

void TextField::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

// Without this a label would open QLineEdit's editing menu.
void TextField::contextMenuEvent(QContextMenuEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  QLineEdit::contextMenuEvent(event);
}

}  // namespace tv
