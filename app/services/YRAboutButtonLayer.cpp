/*
 * Turns a mini-icon index into the layer's fill path, scaled from a 24-unit grid to the current
 * bounds. Layout and flip changes both run setIconPath again with the remembered index.
 */
#include "app/services/YRAboutButtonLayer.h"

#include "app/services/YRMiniIconsPaths.h"

YRAboutButtonLayer::YRAboutButtonLayer() {
  setAnchorPoint(QPointF(0, 0));
  setGeometryFlipped(true);
  setBackgroundColor(QColor());
}

void YRAboutButtonLayer::setIconPath(int32_t index) {
  iconPath_ = index;
  std::optional<YRBezierPath> path = YRMiniIconsPaths::bezierPathFor(index);
  if (!path) return;
  const double w = bounds().width(), h = bounds().height();
  // At 32 by 32 both factors are 32 / 24, about 1.33. The mirrored case also needs the width.
  if (isHorizontalFlipped_)
    path->flipHorizontalXBy(w / 24.0, h / 24.0, float(w));
  else
    path->transformScaleXBy(w / 24.0, h / 24.0);
  const std::optional<tv::BezierPath> closed = path->CGPath();
  setPath(closed ? *closed : tv::BezierPath());
}

void YRAboutButtonLayer::setPathColor(const QColor& color) {
  pathColor_ = color;
  setFillColor(color);
}

void YRAboutButtonLayer::setIsHorizontalFlipped(bool flipped) {
  isHorizontalFlipped_ = flipped;
  setIconPath(iconPath_);
}

void YRAboutButtonLayer::layoutSublayers() { setIconPath(iconPath_); }
