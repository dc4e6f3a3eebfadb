#pragma once
// A path with the platform's semantics, in y-up coordinates (points): moves,
// lines, cubic curves and explicit closes are kept as elements, so a path can be
// walked as it was built. Arcs run counter-clockwise for increasing angles, as
// y-up geometry has it, and an arc appended to a path with a current point first
// draws a line to the arc's start. Qt has no tangent arc (arc from point to
// point with a radius); this class has one.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <vector>

namespace tv {

class BezierPath {
 public:
  enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
  enum class WindingRule { NonZero, EvenOdd };
  struct Element {
    ElementType type;
    // MoveTo / LineTo: points[0]; CurveTo: control 1, control 2, end.
    QPointF points[3];
  };

  BezierPath() = default;
  BezierPath(const BezierPath&) = default;
  BezierPath& operator=(const BezierPath&) = default;

  static BezierPath rect(const QRectF& r);
  static BezierPath oval(const QRectF& r);
  static BezierPath roundedRect(const QRectF& r, double xRadius, double yRadius);

  void moveTo(const QPointF& p);
  // Without a current point a line or curve starts a subpath at its end point.
  void lineTo(const QPointF& p);
  void curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2);
  void closePath();
  // Angles in degrees.
  void appendArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise = false);
  // The share `fraction` of a circle that ends at `endAngle` and grows clockwise
  // from it (a ring or pie trimmed to a value): nothing at 0 or less (a plain
  // arc would wrap round to almost the whole circle), the whole circle at 1 or more.
  void appendTrimmedArc(const QPointF& center, double radius, double endAngle, double fraction);
  // The tangent arc: a line from the current point towards `corner`, then an
  // arc of `radius` that turns towards `toward`, ending where it touches the
  // line corner -> toward.
  void appendArcFromPoint(const QPointF& corner, const QPointF& toward, double radius);
  void appendRect(const QRectF& r);
  void appendOval(const QRectF& r);
  void appendRoundedRect(const QRectF& r, double xRadius, double yRadius);
  void appendPath(const BezierPath& other);
  void removeAllPoints();
  void reserve(int elements) { elements_.reserve(elements); }

  void transform(const QTransform& t);

  bool isEmpty() const { return elements_.empty(); }
  int elementCount() const { return int(elements_.size()); }
  const Element& elementAt(int i) const { return elements_[size_t(i)]; }
  const std::vector<Element>& elements() const { return elements_; }
  bool hasCurrentPoint() const { return hasCurrent_; }
  QPointF currentPoint() const { return current_; }

  QRectF bounds() const;
  QRectF controlPointBounds() const;
  bool contains(const QPointF& p) const;

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  WindingRule windingRule() const { return winding_; }
  void setWindingRule(WindingRule rule);
  Qt::PenCapStyle lineCapStyle() const { return cap_; }
  void setLineCapStyle(Qt::PenCapStyle cap) { cap_ = cap; }
  Qt::PenJoinStyle lineJoinStyle() const { return join_; }
  void setLineJoinStyle(Qt::PenJoinStyle join) { join_ = join; }

  // The same path as a QPainterPath (still y-up); cached until the path changes.
  const QPainterPath& qtPath() const;

 private:
  void changed() { dirty_ = true; }

  std::vector<Element> elements_;
  bool hasCurrent_ = false;
  QPointF current_;
  QPointF subpathStart_;
  double lineWidth_ = 1.0;
  WindingRule winding_ = WindingRule::NonZero;
  Qt::PenCapStyle cap_ = Qt::FlatCap;
  Qt::PenJoinStyle join_ = Qt::MiterJoin;
  mutable QPainterPath cache_;
  mutable bool dirty_ = true;
};

}  // namespace tv
