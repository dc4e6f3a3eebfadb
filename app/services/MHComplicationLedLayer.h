#pragma once
// The state and drawing of the status LED's disc: a circle filled with the
// system green, orange or red (or nothing) with a faint outline. It stands in
// for the shape layer backing the LED view and keeps that layer's state; the
// view paints it and is told when the disc needs drawing again.
#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;

class MHComplicationLedLayer {
 public:
  MHComplicationLedLayer();

  // The layer's frame in its view (y-up); setting it redraws the shape.
  QRectF frame() const { return frame_; }
  void setFrame(const QRectF& frame);

  void updateShape();
  // The circle's rectangle: a square as wide as the layer at its origin.
  QRectF circleShape();
  void updateContentScale();
  void setLedShape(qint64 shape);
  void setLedcolor(qint64 color);
  void setDifferentiateWithoutColor(qint64 value);
  void removeCustomControl() {}

  qint64 ledcolor() const { return ledcolor_; }
  qint64 ledShape() const { return ledShape_; }
  qint64 currentShape() const { return currentShape_; }
  qint64 differentiateWithoutColor() const { return differentiateWithoutColor_; }
  QColor fillColor() const { return fillColor_; }
  QColor strokeColor() const { return strokeColor_; }
  double lineWidth() const { return lineWidth_; }
  double contentsScale() const { return contentsScale_; }

  // Called whenever what the layer shows changed; the view repaints.
  void setDisplayHandler(std::function<void()> handler) { onDisplay_ = std::move(handler); }
  // How often the layer asked to be drawn again (its content changed).
  int displayCount() const { return displayCount_; }

  // Paints the disc; `painter` is in the view's Qt coordinates and the view is
  // `viewHeight` points high (the layer's frame is y-up).
  void draw(QPainter& painter, double viewHeight) const;

 private:
  void setNeedsDisplay();

  QRectF frame_;
  qint64 ledcolor_ = 3;
  qint64 ledShape_ = 0;
  qint64 currentShape_ = 3;  // differs from every shape: the first colour draws
  qint64 differentiateWithoutColor_ = 0;
  QColor fillColor_;  // invalid: clear
  QColor strokeColor_;
  double lineWidth_ = 0.5;
  double contentsScale_ = 1.0;
  int displayCount_ = 0;
  std::function<void()> onDisplay_;
};
