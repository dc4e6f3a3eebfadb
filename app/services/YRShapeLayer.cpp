/*
 * Setting bounds stores them before the layout hook runs; drawing fills the background first, then
 * the path, and restores the painter's state.
 */
#include "app/services/YRShapeLayer.h"

#include "common/kit/YRView.h"

#include <QPainter>

YRShapeLayer::YRShapeLayer() : fillColor_(Qt::black), contentsScale_(YRView::layerContentScale()) {}

void YRShapeLayer::setBounds(const QRectF& bounds) {
  bounds_ = bounds;
  layoutSublayers();
}

void YRShapeLayer::draw(QPainter& painter) const {
  painter.save();
  if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0) painter.fillRect(bounds_, backgroundColor_);
  if (!path_.isEmpty() && fillColor_.isValid()) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (geometryFlipped_) {
      // With a height of 20, y becomes 20 - y, so path y 0 lands on the bottom edge.
      painter.translate(0, bounds_.height());
      painter.scale(1, -1);
    }
    QPainterPath shape = path_.qtPath();
    shape.setFillRule(Qt::WindingFill);  // the layer's rule, whatever the path asks
    painter.fillPath(shape, fillColor_);
  }
  painter.restore();
}
