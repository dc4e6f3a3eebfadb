/*
 * Builds a vector path as a list of move, line, curve and close elements, and hands it to Qt as a
 * QPainterPath. Arcs, ovals and rounded corners are reduced to cubic curves as they are appended,
 * so the list holds nothing but those four kinds. The current point and the start of the subpath
 * are tracked beside the list, because lines, arcs and closing depend on them. Edits end in
 * changed(), and bounds, hit tests and drawing go through qtPath(), which rebuilds its cached path
 * when that is marked dirty.
 */
#include "platform/gui/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace tv {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kKappa = 0.5522847498307936;  // cubic approximation of a quarter circle

double radians(double degrees) { return degrees * kPi / 180.0; }
double length(const QPointF& p) { return std::hypot(p.x(), p.y()); }
}  // namespace

BezierPath BezierPath::rect(const QRectF& r) {
  BezierPath p;
  p.appendRect(r);
  return p;
}

BezierPath BezierPath::oval(const QRectF& r) {
  BezierPath p;
  p.appendOval(r);
  return p;
}

BezierPath BezierPath::roundedRect(const QRectF& r, double xRadius, double yRadius) {
  BezierPath p;
  p.appendRoundedRect(r, xRadius, yRadius);
  return p;
}

void BezierPath::moveTo(const QPointF& p) {
  elements_.push_back({ElementType::MoveTo, {p, {}, {}}});
  current_ = subpathStart_ = p;
  hasCurrent_ = true;
  changed();
}

// Without a current point there is nothing to draw from, so the point begins a subpath instead.
// curveTo does the same with its end point and drops the controls.
void BezierPath::lineTo(const QPointF& p) {
  if (!hasCurrent_) {
    moveTo(p);
    return;
  }
  elements_.push_back({ElementType::LineTo, {p, {}, {}}});
  current_ = p;
  changed();
}

void BezierPath::curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2) {
  if (!hasCurrent_) {
    moveTo(end);
    return;
  }
  elements_.push_back({ElementType::CurveTo, {control1, control2, end}});
  current_ = end;
  changed();
}

void BezierPath::closePath() {
  if (!hasCurrent_) return;
  elements_.push_back({ElementType::ClosePath, {{}, {}, {}}});
  // The current point returns to the subpath's start and stays valid, so a following lineTo or arc
  // continues from there without a moveTo.
  current_ = subpathStart_;
  changed();
}

// Angles are in degrees, counter-clockwise in y-up coordinates. An existing current point is
// joined to the arc's start by a straight line; otherwise the arc starts a subpath.
void BezierPath::appendArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise) {
  double sweep = 0;
  if (startAngle != endAngle) {
    if (clockwise) {
      sweep = std::fmod(startAngle - endAngle, 360.0);
      // Brings the sweep into (0, 360], so angles a whole turn apart (0 and 360) give a full
      // circle, while equal angles give none. Counter-clockwise from 350 to 10, the branch below
      // gets -340 and makes it 20.
      if (sweep <= 0) sweep += 360.0;
      sweep = -sweep;
    } else {
      sweep = std::fmod(endAngle - startAngle, 360.0);
      if (sweep <= 0) sweep += 360.0;
    }
  }
  const double a0 = radians(startAngle);
  const QPointF start(center.x() + radius * std::cos(a0), center.y() + radius * std::sin(a0));
  if (hasCurrent_)
    BezierPath::lineTo(start);
  else
    moveTo(start);
  if (sweep == 0 || radius == 0) return;

  // One cubic for each quarter turn at most: 90 degrees take one, 91 take two, 360 take four. The
  // small subtraction keeps rounding just above a multiple of 90 from adding a segment.
  const int segments = std::max(1, int(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
  const double step = radians(sweep) / segments;
  // The control points' distance along the tangents, as a share of the radius; about 0.5523 for a
  // quarter circle, matching kKappa. It is negative for a clockwise step, which turns the tangents
  // round as well.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  double a = a0;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const QPointF p1(center.x() + radius * (ca - k * sa), center.y() + radius * (sa + k * ca));
    const QPointF p2(center.x() + radius * (cb + k * sb), center.y() + radius * (sb - k * cb));
    const QPointF p3(center.x() + radius * cb, center.y() + radius * sb);
    BezierPath::curveTo(p3, p1, p2);
    a = b;
  }
}

// The end stays fixed and the start moves back by the fraction of a turn: 0.25 ending at 90 starts
// at 0. From 1 upward the start lies 360 degrees before the end, which appendArc takes as a full
// circle.
void BezierPath::appendTrimmedArc(const QPointF& center, double radius, double endAngle, double fraction) {
  if (!(fraction > 0)) return;  // also NaN
  appendArc(center, radius, endAngle - std::min(fraction, 1.0) * 360.0, endAngle);
}

// Rounds the corner between the current point and `toward`, with an arc tangent to both legs. The
// path ends where the arc meets the second leg, not at `toward`; the caller draws the rest.
void BezierPath::appendArcFromPoint(const QPointF& corner, const QPointF& toward, double radius) {
  if (!hasCurrent_) {
    moveTo(corner);
    return;
  }
  const QPointF p0 = current_;
  const QPointF d1 = p0 - corner;
  const QPointF d2 = toward - corner;
  const double l1 = length(d1), l2 = length(d2);
  const double cross =
      (corner.x() - p0.x()) * (toward.y() - corner.y()) - (corner.y() - p0.y()) * (toward.x() - corner.x());
  // Legs of no length cannot be normalised, and legs in line have no corner to round: the half
  // angle's tangent or the bisector's length below would be zero. The cross product is compared
  // relative to the leg lengths, so the test does not depend on scale.
  if (radius <= 0 || l1 == 0 || l2 == 0 || std::abs(cross) < 1e-12 * l1 * l2) {
    BezierPath::lineTo(corner);
    return;
  }
  const QPointF v1 = d1 / l1, v2 = d2 / l2;
  const double cosTheta = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
  const double half = std::acos(cosTheta) / 2.0;
  // From (0,0) round (10,0) toward (10,10) with radius 2, the half angle is 45 degrees, the
  // tangent points are (8,0) and (10,2), and the centre is (8,2). The arc then runs from -90 to 0
  // degrees.
  const double along = radius / std::tan(half);
  const QPointF t1 = corner + v1 * along;
  const QPointF t2 = corner + v2 * along;
  QPointF bisector = v1 + v2;
  bisector /= length(bisector);
  const QPointF center = corner + bisector * (radius / std::sin(half));
  const double a1 = std::atan2(t1.y() - center.y(), t1.x() - center.x()) * 180.0 / kPi;
  const double a2 = std::atan2(t2.y() - center.y(), t2.x() - center.x()) * 180.0 / kPi;
  // A left turn (counter-clockwise in y-up) bends the arc counter-clockwise.
  appendArc(center, radius, a1, a2, cross < 0);
}

void BezierPath::appendRect(const QRectF& r) {
  moveTo(QPointF(r.left(), r.top()));
  lineTo(QPointF(r.right(), r.top()));
  lineTo(QPointF(r.right(), r.bottom()));
  lineTo(QPointF(r.left(), r.bottom()));
  closePath();
}

// Runs counter-clockwise in y-up from the rightmost point, the same way round as appendRect does
// for a rectangle of positive size. Under the non-zero rule such shapes nested in one path
// therefore add up; a hole needs the even-odd rule.
void BezierPath::appendOval(const QRectF& r) {
  const double cx = r.center().x(), cy = r.center().y();
  const double rx = r.width() / 2, ry = r.height() / 2;
  const double kx = rx * kKappa, ky = ry * kKappa;
  moveTo(QPointF(cx + rx, cy));
  curveTo(QPointF(cx, cy + ry), QPointF(cx + rx, cy + ky), QPointF(cx + kx, cy + ry));
  curveTo(QPointF(cx - rx, cy), QPointF(cx - kx, cy + ry), QPointF(cx - rx, cy + ky));
  curveTo(QPointF(cx, cy - ry), QPointF(cx - rx, cy - ky), QPointF(cx - kx, cy - ry));
  curveTo(QPointF(cx + rx, cy), QPointF(cx + kx, cy - ry), QPointF(cx + rx, cy - ky));
  closePath();
}

void BezierPath::appendRoundedRect(const QRectF& r0, double xRadius, double yRadius) {
  // A negative width or height would give the clamps below an upper bound under their lower one,
  // which std::clamp does not allow.
  const QRectF r = r0.normalized();
  // Each radius is limited to half its side on its own: 30 by 30 on a 100 by 40 rectangle becomes
  // 30 by 20.
  const double xr = std::clamp(xRadius, 0.0, r.width() / 2);
  const double yr = std::clamp(yRadius, 0.0, r.height() / 2);
  if (xr <= 0 || yr <= 0) {
    appendRect(r);
    return;
  }
  // y-up: QRectF's top() is the smaller y, the bottom edge here.
  const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
  const double kx = xr * kKappa, ky = yr * kKappa;
  moveTo(QPointF(x0 + xr, y0));
  lineTo(QPointF(x1 - xr, y0));
  curveTo(QPointF(x1, y0 + yr), QPointF(x1 - xr + kx, y0), QPointF(x1, y0 + yr - ky));
  lineTo(QPointF(x1, y1 - yr));
  curveTo(QPointF(x1 - xr, y1), QPointF(x1, y1 - yr + ky), QPointF(x1 - xr + kx, y1));
  lineTo(QPointF(x0 + xr, y1));
  curveTo(QPointF(x0, y1 - yr), QPointF(x0 + xr - kx, y1), QPointF(x0, y1 - yr + ky));
  lineTo(QPointF(x0, y0 + yr));
  curveTo(QPointF(x0 + xr, y0), QPointF(x0, y0 + yr - ky), QPointF(x0 + xr - kx, y0));
  closePath();
}

// Copies the elements but not the other path's winding rule; this path's rule applies to the
// whole.
void BezierPath::appendPath(const BezierPath& other) {
  for (const Element& e : other.elements_) {
    switch (e.type) {
      case ElementType::MoveTo:
        moveTo(e.points[0]);
        break;
      case ElementType::LineTo:
        BezierPath::lineTo(e.points[0]);
        break;
      case ElementType::CurveTo:
        // Elements store the controls before the end point, while curveTo takes the end first.
        BezierPath::curveTo(e.points[2], e.points[0], e.points[1]);
        break;
      case ElementType::ClosePath:
        closePath();
        break;
    }
  }
}

void BezierPath::removeAllPoints() {
  elements_.clear();
  hasCurrent_ = false;
  current_ = subpathStart_ = QPointF();
  changed();
}

void BezierPath::transform(const QTransform& t) {
  for (Element& e : elements_) {
    const int n = e.type == ElementType::CurveTo ? 3 : (e.type == ElementType::ClosePath ? 0 : 1);
    for (int i = 0; i < n; ++i) e.points[i] = t.map(e.points[i]);
  }
  // The tracked points move with the elements, so whatever is appended next joins on in the
  // transformed coordinates.
  current_ = t.map(current_);
  subpathStart_ = t.map(subpathStart_);
  changed();
}

void BezierPath::setWindingRule(WindingRule rule) {
  winding_ = rule;
  // The cached path carries the fill rule too, so a new rule needs a rebuild although no point
  // moved.
  changed();
}

QRectF BezierPath::bounds() const { return qtPath().boundingRect(); }
// Encloses the control points as well, so it can be larger than bounds(), which fits the curve
// itself.
QRectF BezierPath::controlPointBounds() const { return qtPath().controlPointRect(); }
bool BezierPath::contains(const QPointF& p) const { return qtPath().contains(p); }

// The reference is to the cache itself, so its contents change with the first call after an edit;
// copy it to keep a shape.
const QPainterPath& BezierPath::qtPath() const {
  if (!dirty_) return cache_;
  cache_.clear();
  cache_.setFillRule(winding_ == WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const Element& e : elements_) {
    switch (e.type) {
      case ElementType::MoveTo:
        cache_.moveTo(e.points[0]);
        break;
      case ElementType::LineTo:
        cache_.lineTo(e.points[0]);
        break;
      case ElementType::CurveTo:
        cache_.cubicTo(e.points[0], e.points[1], e.points[2]);
        break;
      case ElementType::ClosePath:
        cache_.closeSubpath();
        break;
    }
  }
  dirty_ = false;
  return cache_;
}

}  // namespace tv
