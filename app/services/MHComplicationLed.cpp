/*
 * Keeps a colour number and leaves the drawing to a layer object it owns. The layer is made on
 * demand, by a new colour among others; its display handler then asks the widget to repaint, and
 * paintEvent draws through it. Once the layer is removed nothing is painted until a new one is
 * made.
 */
#include "app/services/MHComplicationLed.h"

#include <QPainter>

MHComplicationLed::MHComplicationLed(QWidget* parent) : tv::View(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

MHComplicationLed::~MHComplicationLed() { removeCustomControlLayer(); }

void MHComplicationLed::setLedcolor(qint64 color) {
  if (color == ledcolor_) return;
  ledcolor_ = color;
  if (ledLayer_) ledLayer_->setLedcolor(color);
  updateIconLayer();
}

void MHComplicationLed::resizeSubLayer() { updateIconLayer(); }

void MHComplicationLed::updateIconLayer() { updateView(); }

void MHComplicationLed::updateView() {
  if (ledLayer_) return;
  // The view's backing layer: it covers the bounds and follows them.
  ledLayer_ = std::make_unique<MHComplicationLedLayer>();
  // Set before the frame, so that the display request setFrame makes already reaches update().
  ledLayer_->setDisplayHandler([this] { update(); });
  ledLayer_->setFrame(bounds());
  if (ledcolor_ != 3) ledLayer_->setLedcolor(ledcolor_);
}

void MHComplicationLed::forceLedColorChange() {
  const qint64 previous = ledcolor_;
  // setLedcolor ignores an equal value, so 3 goes in first: a stored 1 then counts as new and
  // reaches the layer, while a stored 3 sends nothing.
  ledcolor_ = 3;
  setLedcolor(previous);
}

void MHComplicationLed::removeCustomControlLayer() {
  if (!ledLayer_) return;
  ledLayer_->removeCustomControl();
  ledLayer_->setDisplayHandler({});
  ledLayer_.reset();
  update();
}

QRectF MHComplicationLed::targetLedLayerRect() const {
  const QRectF b = bounds();
  // In a view 30 high, y is 30 - 9 - 5 = 16.
  return QRectF(b.x(), b.height() - 9 - 5, b.width(), 9);
}

void MHComplicationLed::setFrame(const QRectF& frame) {
  tv::View::setFrame(frame);
  if (ledLayer_ && ledLayer_->frame() != bounds()) ledLayer_->setFrame(bounds());
}

void MHComplicationLed::paintEvent(QPaintEvent*) {
  if (!ledLayer_) return;
  QPainter painter(this);
  ledLayer_->draw(painter, height());
}
