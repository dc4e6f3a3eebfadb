/*
 * Builds rounded and triangular outlines and derives new curves from existing paths. The smoothing
 * and interpolating methods take their input from points(), which flattens the path by way of
 * CGPath(), and they return a new path without changing their source. The control points of a
 * curve count as points too, so a curved source is fitted through those as well.
 */
#include "common/kit/YRBezierPath.h"

#include <QTransform>
#include <cmath>

using Element = tv::BezierPath::Element;
using ElementType = tv::BezierPath::ElementType;

YRBezierPath YRBezierPath::bezierPathWithRoundedRectCornerRadius(const QRectF& rect, float radius) {
  YRBezierPath p;
  p.appendRoundedRect(rect, radius, radius);
  return p;
}

// `inner` holds the centres of the corner arcs. The path runs from the lower left corner round the
// right side to the upper left one and is left open, so a stroke draws no left edge.
YRBezierPath YRBezierPath::bezierPathWithRoundedRectCornerRightSideRadius(const QRectF& r, float radius) {
  YRBezierPath p;
  const QRectF inner = r.adjusted(radius, radius, -radius, -radius);
  // y-up: QRectF's top() is minY and bottom() is maxY.
  p.moveTo(QPointF(r.left(), r.top()));
  p.appendArc(QPointF(inner.right(), inner.top()), radius, 270, 360);
  p.appendArc(QPointF(inner.right(), inner.bottom()), radius, 0, 90);
  p.lineTo(QPointF(r.left(), r.bottom()));
  return p;
}

// Starts and ends on the left side, where the two arcs meet the straight edge; that edge is not
// drawn, as the path is not closed.
YRBezierPath YRBezierPath::bezierPathWithRoundedRectCornerLeftSideRadius(const QRectF& r, float radius) {
  YRBezierPath p;
  const QRectF inner = r.adjusted(radius, radius, -radius, -radius);
  p.appendArc(QPointF(inner.left(), inner.top()), radius, 180, 270);
  p.lineTo(QPointF(r.right(), r.top()));
  p.lineTo(QPointF(r.right(), r.bottom()));
  p.appendArc(QPointF(inner.left(), inner.bottom()), radius, 90, 180);
  return p;
}

// Only the rect's size counts: the base lies on y 0 from x 0 to the width, with the apex above its
// middle.
YRBezierPath YRBezierPath::bezierPathWithTriangleInRect(const QRectF& rect) {
  YRBezierPath p;
  const double w = rect.width(), h = rect.height();
  p.moveTo(QPointF(w / 2, h));
  p.lineTo(QPointF(w, 0));
  p.lineTo(QPointF(0, 0));
  p.lineTo(QPointF(w / 2, h));
  p.closePath();
  return p;
}

void YRBezierPath::appendBezierPathWithRoundedRectangle(tv::BezierPath& path, const QRectF& r, float bottomRadius,
                                                        float topRadius) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // Starting in the middle of the top edge gives the first corner a straight run to be tangent to.
  // The corners follow as top left, bottom left, bottom right and top right, hence the order of
  // the radii.
  path.moveTo(QPointF(x + w / 2, y + h));
  path.appendArcFromPoint(QPointF(x, y + h), QPointF(x, y), topRadius);
  path.appendArcFromPoint(QPointF(x, y), QPointF(x + w, y), bottomRadius);
  path.appendArcFromPoint(QPointF(x + w, y), QPointF(x + w, y + h), bottomRadius);
  path.appendArcFromPoint(QPointF(x + w, y + h), QPointF(x, y + h), topRadius);
  path.closePath();
}

void YRBezierPath::yrUsesEvenOddFillRule(bool evenOdd) {
  setWindingRule(evenOdd ? WindingRule::EvenOdd : WindingRule::NonZero);
}

// Raises the quadratic curve to a cubic one by placing each control point two thirds of the way
// from an end to `control`. From (0,0) to (6,0) with control (3,3) they are (2,2) and (4,2). On a
// path without a current point, `end` also serves as the start.
void YRBezierPath::quadCurveToPoint(const QPointF& end, const QPointF& control) {
  const QPointF p0 = hasCurrentPoint() ? currentPoint() : end;
  curveTo(end, p0 + (control - p0) * (2.0 / 3.0), end + (control - end) * (2.0 / 3.0));
}

void YRBezierPath::transformScaleXBy(double sx, double sy) { transform(QTransform::fromScale(sx, sy)); }

void YRBezierPath::flipHorizontalXBy(double sx, double sy, float width) {
  // Maps x to width - sx * x: with sx 1 and width 100, x 30 lands on 70. The shift by the width
  // brings the mirrored shape back to positive x.
  transform(QTransform(-sx, 0, 0, sy, double(width), 0));
}

// Copies the path and closes it at the end if lines or curves came after the last close. An empty
// path gives no value, and one made of moves alone is not closed.
std::optional<tv::BezierPath> YRBezierPath::CGPath() const {
  if (isEmpty()) return std::nullopt;
  tv::BezierPath out;
  out.reserve(elementCount() + 1);
  bool open = false;
  for (const Element& e : elements()) {
    switch (e.type) {
      case ElementType::MoveTo:
        out.moveTo(e.points[0]);
        break;
      case ElementType::LineTo:
        out.lineTo(e.points[0]);
        open = true;
        break;
      case ElementType::CurveTo:
        // The element stores its two control points first and the end last, while curveTo takes
        // the end first.
        out.curveTo(e.points[2], e.points[0], e.points[1]);
        open = true;
        break;
      case ElementType::ClosePath:
        out.closePath();
        open = false;
        break;
    }
  }
  if (open) out.closePath();
  return out;
}

QList<QPointF> YRBezierPath::points() const {
  QList<QPointF> out;
  const std::optional<tv::BezierPath> cg = CGPath();
  if (!cg) return out;
  for (const Element& e : cg->elements()) {
    switch (e.type) {
      case ElementType::MoveTo:
      case ElementType::LineTo:
        out.append(e.points[0]);
        break;
      case ElementType::CurveTo:
        out << e.points[0] << e.points[1] << e.points[2];
        break;
      case ElementType::ClosePath:
        break;
    }
  }
  return out;
}

YRBezierPath YRBezierPath::smoothedPath(int granularity) const {
  QList<QPointF> pts = points();
  if (pts.size() < 4) return *this;
  // Each spline piece needs a neighbour on both sides, so the first and last points are doubled.
  // Points A B C D become A A B C D D: A to B stays a straight line, and the loop curves B to C
  // and C to D.
  pts.prepend(pts.first());
  pts.append(pts.last());
  YRBezierPath out;
  out.setLineWidth(lineWidth());
  out.moveTo(pts[0]);
  out.lineTo(pts[1]);
  out.lineTo(pts[2]);
  for (qsizetype i = 4; i < pts.size(); ++i) {
    const QPointF p0 = pts[i - 3], p1 = pts[i - 2], p2 = pts[i - 1], p3 = pts[i];
    // Each piece is drawn as `granularity` short lines: 4 gives points at t 0.25, 0.5 and 0.75,
    // then p2 itself. With 1 or less the piece is a single straight line.
    for (int j = 1; j < granularity; ++j) {
      const double t = double(j) / granularity, tt = t * t, ttt = tt * t;
      out.lineTo(0.5 *
                 (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * tt + (3 * p1 - p0 - 3 * p2 + p3) * ttt));
    }
    out.lineTo(p2);
  }
  out.lineTo(pts.last());
  return out;
}

YRBezierPath YRBezierPath::interpolateCGPointsWithHermite() const {
  return interpolateCGPointsWithHermiteClosed(false).value_or(YRBezierPath());
}

std::optional<YRBezierPath> YRBezierPath::interpolateCGPointsWithHermiteClosed(bool closed) const {
  const QList<QPointF> pts = points();
  const qsizetype n = pts.size();
  if (n < 2) {
    if (closed) return std::nullopt;
    return YRBezierPath();
  }
  const qsizetype curves = closed ? n : n - 1;
  YRBezierPath out;
  for (qsizetype i = 0; i < curves; ++i) {
    const QPointF c = pts[i], e = pts[(i + 1) % n];
    // The indices wrap round for a closed curve. An open one computes the wrapped neighbours too,
    // but the tangents at its two ends don't use them.
    const QPointF prev = pts[i == 0 ? n - 1 : i - 1], next = pts[(i + 2) % n];
    if (i == 0) out.moveTo(c);
    const QPointF tc = (i == 0 && !closed) ? 0.5 * (e - c) : 0.5 * (e - c) + 0.5 * (c - prev);
    const QPointF te = (i == curves - 1 && !closed) ? 0.5 * (e - c) : 0.5 * (next - e) + 0.5 * (e - c);
    // A third of each tangent gives the Bezier control point. For an open path with x 0, 3 and 6
    // on a line, the first piece has tangents 1.5 and 3, so its controls lie at 0.5 and 2.
    out.curveTo(e, c + tc / 3.0, e - te / 3.0);
  }
  if (closed) out.closePath();
  return out;
}

std::optional<YRBezierPath> YRBezierPath::interpolateCGPointsWithCatmullRomClosed(bool closed, float alpha) const {
  const QList<QPointF> pts = points();
  const qsizetype n = pts.size();
  if (n < 4) return std::nullopt;
  // The second modulo is for i = -1, where C++ gives a negative remainder.
  auto at = [&](qsizetype i) { return pts[((i % n) + n) % n]; };
  auto dist = [](const QPointF& a, const QPointF& b) { return float(std::hypot(a.x() - b.x(), a.y() - b.y())); };
  // An open curve needs a point on either side of each piece, so it runs from the second point to
  // the last but one: with five points, i goes from 1 to 2 and the curve passes through points 1,
  // 2 and 3. A closed one wraps and has n pieces.
  const qsizetype first = closed ? 0 : 1;
  const qsizetype last = closed ? n - 1 : n - 3;
  YRBezierPath out;
  for (qsizetype i = first; i <= last; ++i) {
    const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const float d1 = dist(p1, p0), d2 = dist(p2, p1), d3 = dist(p3, p2);
    const float d1a = std::pow(d1, alpha), d2a = std::pow(d2, alpha), d3a = std::pow(d3, alpha);
    const float d1a2 = std::pow(d1, 2 * alpha), d2a2 = std::pow(d2, 2 * alpha), d3a2 = std::pow(d3, 2 * alpha);
    QPointF cp1 = p1, cp2 = p2;
    // When neighbouring points coincide the divisor would be zero, so the control point stays on
    // the curve's own point.
    if (std::abs(d1) >= 1e-5f)
      cp1 = (p2 * d1a2 - p0 * d2a2 + p1 * (2 * d1a2 + 3 * d1a * d2a + d2a2)) / (3 * d1a * (d1a + d2a));
    if (std::abs(d3) >= 1e-5f)
      cp2 = (p1 * d3a2 - p3 * d2a2 + p2 * (2 * d3a2 + 3 * d3a * d2a + d2a2)) / (3 * d3a * (d3a + d2a));
    if (i == first) out.moveTo(p1);
    out.curveTo(p2, cp1, cp2);
  }
  if (closed) out.closePath();
  return out;
}

// The midpoints become the joints and the original points the controls, so neighbouring curves
// share a tangent where they meet. The points (0,0), (4,4) and (8,0) give a line to (2,2), a curve
// to (6,2) with control (4,4), and a line to (8,0).
YRBezierPath YRBezierPath::interpolateCGPointsWithOneMore() const {
  const QList<QPointF> pts = points();
  if (pts.size() < 2) return *this;
  YRBezierPath out;
  out.moveTo(pts.first());
  for (qsizetype i = 1; i < pts.size(); ++i) {
    const QPointF r = pts[i - 1], q = pts[i];
    const QPointF mid = (r + q) / 2.0;
    if (i == 1)
      out.lineTo(mid);
    else
      out.quadCurveToPoint(mid, r);
  }
  out.lineTo(pts.last());
  return out;
}
