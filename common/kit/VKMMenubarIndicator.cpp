/*
 * Paints one glyph by picking a path from direction and shape and filling it once or twice.
 * drawRect chooses the arrow, the matching draw method builds its path if the cache is empty, and
 * drawGlyph fills it with the colours glyphFills returns. Each setter here stores its value and
 * asks for a repaint, but only the shape setter drops the cached paths, because colours and levels
 * don't alter the geometry.
 */
#include "common/kit/VKMMenubarIndicator.h"

VKMMenubarIndicator::VKMMenubarIndicator(QWidget* parent) : tv::View(parent) {}

VKMMenubarIndicator::VKMMenubarIndicator(const QRectF& frame, QWidget* parent) : VKMMenubarIndicator(parent) {
  setFrame(frame);
}

void VKMMenubarIndicator::setIndicatorShape(int shape) {
  indicatorShape_ = shape;
  // The draw methods build a path only when its cache is empty, so a kept path would go on showing
  // the former shape.
  upArrowBezier_.reset();
  downArrowBezier_.reset();
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setIsUsingColoredArrow(int mode) {
  isUsingColoredArrow_ = mode;
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setUpDownIconColor(const QColor& color) {
  upDownIconColor_ = color;
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setUpArrowColor(const QColor& color) {
  upArrowColor_ = color;
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setDownArrowColor(const QColor& color) {
  downArrowColor_ = color;
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setUploadColorPower(float power) {
  uploadColorPower_ = power;
  setNeedsDisplay(true);
}

void VKMMenubarIndicator::setDownloadColorPower(float power) {
  downloadColorPower_ = power;
  setNeedsDisplay(true);
}

// Spans x 1 to 7, which centres it in the 8-point width the arrows use.
tv::BezierPath VKMMenubarIndicator::circleShape() { return tv::BezierPath::oval(QRectF(1, 0, 6, 6)); }

tv::BezierPath VKMMenubarIndicator::squareShape() { return tv::BezierPath::roundedRect(QRectF(1, 0, 6, 6), 1, 1); }

namespace {
tv::BezierPath polygon(std::initializer_list<QPointF> points) {
  tv::BezierPath path;
  bool first = true;
  for (const QPointF& p : points) {
    if (first)
      path.moveTo(p);
    else
      path.lineTo(p);
    first = false;
  }
  path.closePath();
  return path;
}

// The glyph of `shape`: `arrow` for the arrow, else the dot or the square.
tv::BezierPath glyph(int shape, std::initializer_list<QPointF> arrow) {
  tv::BezierPath path;
  switch (shape) {
    case 0:
      path = polygon(arrow);
      break;
    case 1:
      path = VKMMenubarIndicator::circleShape();
      break;
    case 2:
      path = VKMMenubarIndicator::squareShape();
      break;
    // An unknown shape leaves the path empty, so filling it paints nothing.
    default:
      break;
  }
  path.setWindingRule(tv::BezierPath::WindingRule::EvenOdd);
  return path;
}
}  // namespace

// With y growing upward, the shaft spans y 0 to 2 and the head narrows from 8 points wide at y 2
// to its tip at (4, 6). Shapes 1 and 2 ignore these points, so both directions then look alike.
tv::BezierPath VKMMenubarIndicator::getUpArrow() const {
  return glyph(indicatorShape_, {{2, 2}, {2, 0}, {6, 0}, {6, 2}, {8, 2}, {4, 6}, {0, 2}, {2, 2}});
}

// The up arrow mirrored by taking 6 - y for each point: the tip (4, 6) becomes (4, 0).
tv::BezierPath VKMMenubarIndicator::getDownArrow() const {
  return glyph(indicatorShape_, {{2, 4}, {2, 6}, {6, 6}, {6, 4}, {8, 4}, {4, 0}, {0, 4}, {2, 4}});
}

void VKMMenubarIndicator::drawRect(tv::Painter& painter, const QRectF&) {
  if (arrowDirection_ == 1)
    drawUpArrow(painter);
  else if (arrowDirection_ == 0)
    drawDownArrow(painter);
}

void VKMMenubarIndicator::drawUpArrow(tv::Painter& painter) {
  if (!upArrowBezier_) upArrowBezier_ = getUpArrow();
  drawGlyph(painter, *upArrowBezier_, upArrowColor_, uploadColorPower_);
}

void VKMMenubarIndicator::drawDownArrow(tv::Painter& painter) {
  if (!downArrowBezier_) downArrowBezier_ = getDownArrow();
  drawGlyph(painter, *downArrowBezier_, downArrowColor_, downloadColorPower_);
}

// In mode 2 with power 0.5, the base goes down at alpha 0.3 and the arrow colour over it at 0.5.
// An invalid colour is passed on unchanged.
std::pair<QColor, QColor> VKMMenubarIndicator::glyphFills(int mode, const QColor& base, const QColor& arrowColor,
                                                           float power) {
  auto withAlpha = [](QColor c, double alpha) {
    if (c.isValid()) c.setAlphaF(float(alpha));
    return c;
  };
  if (mode == 0) return {base, QColor()};
  const QColor dimmed = withAlpha(base, 0.3);
  switch (mode) {
    case 1:
      return {dimmed, arrowColor};
    case 2:
      return {dimmed, withAlpha(arrowColor, double(power))};
    case 3:
      return {dimmed, withAlpha(base, double(power))};
    // Other modes fill twice with the dimmed base, which ordinary blending brings to about 0.51
    // opacity (1 - 0.7 x 0.7).
    default:
      return {dimmed, dimmed};
  }
}

void VKMMenubarIndicator::drawGlyph(tv::Painter& painter, const tv::BezierPath& path, const QColor& arrowColor,
                                    float power) {
  const auto [under, over] = glyphFills(isUsingColoredArrow_, upDownIconColor_, arrowColor, power);
  painter.fill(path, under);
  // Invalid in mode 0, and in modes 1 and 2 while no arrow colour is set; the first fill then
  // stands alone.
  if (over.isValid()) painter.fill(path, over);
}
