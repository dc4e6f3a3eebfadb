/*
 * Turns a colour number and a frame into a disc, and asks for repaints through the display
 * handler. setLedcolor picks the fill and a shape number, updateShape makes that number current,
 * and draw paints from the stored state alone. The shape number decides on repaints but not on the
 * outline, which is a circle for each colour.
 */
#include "app/services/MHComplicationLedLayer.h"

#include "common/kit/YRView.h"
#include "platform/gui/Color.h"

#include <QPainter>
#include <QPainterPath>

MHComplicationLedLayer::MHComplicationLedLayer() {
  contentsScale_ = YRView::layerContentScale();
  strokeColor_ = QColor::fromRgbF(0, 0, 0, 0.1f);
}

void MHComplicationLedLayer::setFrame(const QRectF& frame) {
  frame_ = frame;
  updateShape();
}

void MHComplicationLedLayer::updateShape() {
  currentShape_ = ledShape_;
  circleShape();
  setNeedsDisplay();
}

QRectF MHComplicationLedLayer::circleShape() {
  updateContentScale();
  return QRectF(frame_.topLeft(), QSizeF(frame_.width(), frame_.width()));
}

void MHComplicationLedLayer::updateContentScale() {
  const double scale = YRView::layerContentScale();
  if (contentsScale_ != scale) contentsScale_ = scale;
}

// While differentiateWithoutColor_ is 0, each colour gets shape 0; otherwise colour 2 gets shape
// 2.
void MHComplicationLedLayer::setLedShape(qint64 shape) { ledShape_ = differentiateWithoutColor_ != 0 ? shape : 0; }

void MHComplicationLedLayer::setLedcolor(qint64 color) {
  ledcolor_ = color;
  if (color >= 0 && color <= 2) {
    setLedShape(color);
    fillColor_ = color == 0 ? tv::systemColors::green()
                 : color == 1 ? tv::systemColors::orange()
                              : tv::systemColors::red();
    // A new fill shows as a shape layer's would, whether or not the shape changes.
    setNeedsDisplay();
  }
  if (currentShape_ != ledShape_) updateShape();
}

void MHComplicationLedLayer::setDifferentiateWithoutColor(qint64 value) {
  differentiateWithoutColor_ = value;
  // Applies the stored colour again so that the shape number follows the new setting; colour 3
  // leaves shape and fill as they were.
  setLedcolor(ledcolor_);
}

void MHComplicationLedLayer::setNeedsDisplay() {
  ++displayCount_;
  if (onDisplay_) onDisplay_();
}

void MHComplicationLedLayer::draw(QPainter& painter, double viewHeight) const {
  // In a view 30 high, a frame at y 0 and 20 wide gets its top at 30 - 0 - 20 = 10, so the disc
  // touches the bottom edge.
  QRectF square(frame_.topLeft(), QSizeF(frame_.width(), frame_.width()));
  if (square.isEmpty()) return;
  // y-up to Qt: the square's top edge is its origin plus its side.
  square.moveTop(viewHeight - square.y() - square.height());
  // The outline is centred on the circle's edge, as a shape layer strokes.
  QPainterPath path;
  path.addEllipse(square);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (fillColor_.isValid()) painter.fillPath(path, fillColor_);
  QPen pen(strokeColor_);
  pen.setWidthF(lineWidth_);
  painter.strokePath(path, pen);
  painter.restore();
}
