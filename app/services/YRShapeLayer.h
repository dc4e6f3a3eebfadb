#pragma once
// What a shape layer keeps, for a view that paints it: a path in the layer's
// own coordinates, a fill colour (opaque black until set), the bounds, the
// contents scale and whether its geometry is flipped. Nothing about it is
// ever animated: changes show at the next paint.
#include "platform/gui/BezierPath.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

class YRShapeLayer {
 public:
  YRShapeLayer();
  virtual ~YRShapeLayer() = default;

  QRectF bounds() const { return bounds_; }
  void setBounds(const QRectF& bounds);
  const tv::BezierPath& path() const { return path_; }
  void setPath(const tv::BezierPath& path) { path_ = path; }
  QColor fillColor() const { return fillColor_; }
  void setFillColor(const QColor& color) { fillColor_ = color; }
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
  QPointF anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(const QPointF& point) { anchorPoint_ = point; }
  bool isGeometryFlipped() const { return geometryFlipped_; }
  void setGeometryFlipped(bool flipped) { geometryFlipped_ = flipped; }
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale; }

  // Runs after every change of bounds.
  virtual void layoutSublayers() {}

  // Fills the path (non-zero rule) into `painter`, whose origin is the top
  // left of the layer's bounds in Qt's y-down space: a flipped layer's y-up
  // path is drawn mirrored vertically so that it stands upright.
  void draw(QPainter& painter) const;

 private:
  QRectF bounds_;
  tv::BezierPath path_;
  QColor fillColor_;
  QColor backgroundColor_;
  QPointF anchorPoint_{0.5, 0.5};
  bool geometryFlipped_ = false;
  double contentsScale_ = 1.0;
};
