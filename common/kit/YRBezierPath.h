#pragma once
// The system's own path class: one-side rounded rectangles, a triangle,
// quadratic curves, two transforms, the closed-path conversion, the list of a
// path's points and four ways to smooth a polyline through its points.
// Coordinates are y-up points, angles in degrees.
#include "platform/gui/BezierPath.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class YRBezierPath : public tv::BezierPath {
 public:
  YRBezierPath() = default;
  explicit YRBezierPath(const tv::BezierPath& path) : tv::BezierPath(path) {}

  static YRBezierPath bezierPathWithRoundedRectCornerRadius(const QRectF& rect, float radius);
  // Right corners rounded, left corners square; the path is left open.
  static YRBezierPath bezierPathWithRoundedRectCornerRightSideRadius(const QRectF& rect, float radius);
  // Left corners rounded, right corners square; the path is left open.
  static YRBezierPath bezierPathWithRoundedRectCornerLeftSideRadius(const QRectF& rect, float radius);
  // An upward triangle of the rectangle's size; its origin is ignored.
  static YRBezierPath bezierPathWithTriangleInRect(const QRectF& rect);
  // Appends a closed rectangle whose bottom and top corners take their own radius.
  static void appendBezierPathWithRoundedRectangle(tv::BezierPath& path, const QRectF& rect, float bottomRadius,
                                                   float topRadius);

  // YES selects even-odd filling, NO non-zero filling.
  void yrUsesEvenOddFillRule(bool evenOdd);
  void quadCurveToPoint(const QPointF& end, const QPointF& control);
  void transformScaleXBy(double sx, double sy);
  // Maps every point (x, y) to (-sx x + w, sy y).
  void flipHorizontalXBy(double sx, double sy, float width);

  // The same elements with the last subpath closed when it was left open;
  // empty for an empty path.
  std::optional<tv::BezierPath> CGPath() const;
  QList<QPointF> points() const;

  YRBezierPath smoothedPath(int granularity) const;
  YRBezierPath interpolateCGPointsWithHermite() const;
  std::optional<YRBezierPath> interpolateCGPointsWithHermiteClosed(bool closed) const;
  std::optional<YRBezierPath> interpolateCGPointsWithCatmullRomClosed(bool closed, float alpha) const;
  YRBezierPath interpolateCGPointsWithOneMore() const;
};
