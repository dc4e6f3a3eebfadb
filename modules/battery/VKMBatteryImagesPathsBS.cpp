/*
 * Draws the battery glyph's parts as vector outlines in points and rasterises them. The outlines
 * are mainly short lists of lines, rounded corners and curves that contour() walks, working out
 * where a corner bends from the direction it arrives with, so the order and sense of the steps
 * shape the result. An index picks a path in bezierPathFor and its canvas in rectForBezierPath;
 * the two must be changed together, since an index missing from one silently gets its default.
 * render() then fills one or two paths, later ones over earlier ones.
 */
#include "modules/battery/VKMBatteryImagesPathsBS.h"

#include "platform/gui/Painter.h"

#include <QImage>
#include <QTransform>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// One step of a contour: a straight line, a rounded corner to the point, or a
// curve with its two control points.
struct Step {
  // Round stores only its end point: contour() derives both control points from the corner it
  // picks. Only Curve reads c1 and c2.
  enum Kind { Line, Round, Curve } kind;
  QPointF to;
  QPointF c1{};
  QPointF c2{};
};

Step L(double x, double y) { return {Step::Line, {x, y}}; }
Step R(double x, double y) { return {Step::Round, {x, y}}; }
// The end point comes first here and the two control points after it, the same order
// YRBezierPath::curveTo is called with.
Step C(double x, double y, double c1x, double c1y, double c2x, double c2y) {
  return {Step::Curve, {x, y}, {c1x, c1y}, {c2x, c2y}};
}

constexpr double kCorner = 0.55;  // control points at 0.55 of the radius, as a circle's quarter

// A zero vector stays zero instead of dividing by zero; in cornerFor it scores both corners 0, and
// the tie goes to the horizontal one.
QPointF unit(const QPointF& v) {
  const double n = std::hypot(v.x(), v.y());
  return n > 0 ? v / n : QPointF();
}

// The corner a rounded step from `a` to `b` turns around: of the two corners
// of the box the two points span, the one that best continues the direction
// the contour arrives with (a tip, where none does, takes the one that does
// not fold back).
QPointF cornerFor(const QPointF& a, const QPointF& b, const QPointF& incoming) {
  const QPointF horizontalFirst(b.x(), a.y());
  const QPointF verticalFirst(a.x(), b.y());
  // Points level with or straight above each other span no box, and one corner falls on `a`
  // itself. The other is then `b`, so the rounded step becomes a straight one, as from (8.95,
  // 8.71) to (8.93, 8.71) in the vertical charged glyph.
  if (horizontalFirst == a) return verticalFirst;
  if (verticalFirst == a) return horizontalFirst;
  const QPointF in = unit(incoming);
  const auto score = [&](const QPointF& c) {
    const QPointF d = unit(c - a);
    return d.x() * in.x() + d.y() * in.y();
  };
  // From (20, 12) to (23, 9), arriving rightwards, the corner (23, 12) scores 1 and (20, 9) scores
  // 0, so the curve bulges outwards. At a tip such as (2, 2) to (0, 4), arriving downwards, (0, 2)
  // scores 0 against -1 for (2, 4).
  return score(verticalFirst) > score(horizontalFirst) ? verticalFirst : horizontalFirst;
}

// Appends a closed contour starting at `start`.
void contour(YRBezierPath& path, QPointF start, std::initializer_list<Step> steps) {
  const std::vector<Step> s(steps);
  // The direction the contour arrives at its start with: the closing side.
  const auto arrival = [&](const QPointF& from, const QPointF& to) { return to - from; };
  QPointF incoming = s.empty() ? QPointF() : arrival(s.back().to, start);
  // When the last step already lands on the start, the closing side has no length and no
  // direction, so the point before it is used. This is only a first guess, which the first pass
  // replaces.
  if (!s.empty() && s.back().to == start && s.size() >= 2) incoming = arrival(s[s.size() - 2].to, start);
  // Two passes: the second starts with the direction the first ended with,
  // so a contour that begins right after a corner continues it.
  for (int pass = 0; pass < 2; ++pass) {
    QPointF at = start;
    QPointF dir = incoming;
    // The first pass only tracks directions; nothing reaches the path until the second, otherwise
    // the contour would be added twice.
    const bool draw = pass == 1;
    if (draw) path.moveTo(start);
    for (const Step& step : s) {
      switch (step.kind) {
        case Step::Line:
          if (draw) path.lineTo(step.to);
          dir = step.to - at;
          break;
        case Step::Round: {
          const QPointF c = cornerFor(at, step.to, dir);
          // For (20, 12) to (23, 9) around (23, 12) the control points are (21.65, 12) and (23,
          // 10.65), so the curve leaves along one side of the box and arrives along the other.
          if (draw) path.curveTo(step.to, at + kCorner * (c - at), step.to + kCorner * (c - step.to));
          dir = step.to - c;
          break;
        }
        case Step::Curve:
          if (draw) path.curveTo(step.to, step.c1, step.c2);
          // A cubic curve ends heading from its second control point to its end, which is the
          // direction a following rounded step has to continue.
          dir = step.to - step.c2;
          break;
      }
      at = step.to;
    }
    // A contour that stops short of its start is closed by a straight side, so that side's
    // direction counts rather than the last step's. The nub of the charging glyph stops at (24, 4)
    // and closes upwards to (24, 8).
    if (at != start) dir = start - at;
    incoming = dir;
  }
  path.closePath();
}

// Under this rule an area is filled when an odd number of outlines surround it, whichever way they
// run, so a shape placed inside another cuts a hole.
YRBezierPath evenOdd(YRBezierPath p) {
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// The horizontal nub, 1 point right of the body.
void classicNub(YRBezierPath& p) { contour(p, {24, 8}, {R(25.5, 6), R(24, 4), L(24, 8)}); }

// The vertical body: nub, outer and inner outline (a wall under even-odd).
void verticalBody(YRBezierPath& p) {
  contour(p, {7.67, 17}, {R(6.34, 18), R(5, 17), L(7.67, 17)});
  contour(p, {8.07, 16}, {R(10.57, 13.5), L(10.57, 2.5), R(8.07, 0), L(4.5, 0), R(2, 2.5), L(2, 13.5), R(4.5, 16)});
  contour(p, {7.86, 15.14},
          {L(4.71, 15.14), R(2.86, 13.29), L(2.86, 2.71), R(4.71, 0.86), L(7.86, 0.86), R(9.71, 2.71), L(9.71, 13.29),
           R(7.86, 15.14)});
}

// A rounded bar from `a` to `b`, `width` wide, with round ends.
void roundStroke(YRBezierPath& p, QPointF a, QPointF b, double width) {
  // The bar is built lying along the x axis from the origin, reaching half a width past both ends,
  // then turned and moved into place. QTransform applies the call made last first, so translate
  // must stay before rotateRadians. Equal end points give a circle.
  const QPointF d = b - a;
  const double length = std::hypot(d.x(), d.y());
  YRBezierPath bar;
  bar.appendRoundedRect(QRectF(-width / 2, -width / 2, length + width, width), width / 2, width / 2);
  QTransform t;
  t.translate(a.x(), a.y());
  t.rotateRadians(std::atan2(d.y(), d.x()));
  bar.transform(t);
  p.appendPath(bar);
}

// A warning triangle with rounded corners on `base` (y), from x0 to x1, apex at `apex`.
void warningTriangle(YRBezierPath& p, double x0, double x1, double base, QPointF apex, double radius) {
  const QPointF left(x0, base), right(x1, base);
  // Corners cut at `radius` along each side and joined by a curve through the corner.
  const auto towards = [](QPointF from, QPointF to, double r) { return from + r * unit(to - from); };
  // The distance is not clamped, so `radius` must stay below half the shortest side or the cuts
  // overlap. With 0.8 the classic triangle starts at (7.94, 1.98) instead of its corner (7.14,
  // 1.98). Both control points sit on the corner, which keeps the curve close to it.
  p.moveTo(towards(left, right, radius));
  p.lineTo(towards(right, left, radius));
  p.curveTo(towards(right, apex, radius), right, right);
  p.lineTo(towards(apex, right, radius));
  p.curveTo(towards(apex, left, radius), apex, apex);
  p.lineTo(towards(left, apex, radius));
  p.curveTo(towards(left, right, radius), left, left);
  p.closePath();
}

}  // namespace

// Filling this draws nothing, so an unknown index yields a transparent 23 x 14 point image rather
// than an error.
YRBezierPath VKMBatteryImagesPathsBS::bezierPathGeneric() { return YRBezierPath(); }

YRBezierPath VKMBatteryImagesPathsBS::bezierPathFor(int index) {
  switch (index) {
    case 0: return bezierPathClassicChargedAndPlugged();
    case 1: return bezierPathClassicCharging();
    case 2: return bezierPathClassicDeadCropped();
    case 3: return bezierPathClassicEmpty();
    case 4: return bezierPathClassicNone();
    case 5: return ClassicLevelCapBL();
    case 6: return ClassicLevelCapBM();
    case 7: return ClassicLevelCapBR();
    case 8: return bezierVerticalChargedAndPlugged();
    case 9: return bezierVerticalCharging();
    case 10: return bezierVerticalDeadCropped();
    case 11: return bezierVerticalEmpty();
    case 12: return bezierVerticalNone();
    case 13: return VerticalLevelCapBT();
    case 14: return VerticalLevelCapBM();
    case 15: return VerticalLevelCapBB();
    case 16: return bezierPathClassicChargedAndPluggedFront();
    case 17: return bezierPathClassicChargingFront();
    default: return bezierPathGeneric();
  }
}

// Indices 0 to 4 get 26 points because the nub reaches x = 25.5. The foregrounds 16 and 17 take
// the last size, which is enough as they end at x = 21 and about 15.
QRectF VKMBatteryImagesPathsBS::rectForBezierPath(int index) {
  if (index >= 0 && index <= 4) return {0, 0, 26, 14};
  if (index >= 5 && index <= 7) return {0, 0, 2, 14};
  if (index >= 8 && index <= 11) return {0, 0, 12, 20};
  if (index == 12) return {0, 0, 10, 18};
  if (index >= 13 && index <= 15) return {0, 0, 12, 1};
  return {0, 0, 23, 14};
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicEmpty() {
  YRBezierPath p;
  contour(p, {20, 12}, {R(23, 9), L(23, 3), R(20, 0), L(3, 0), R(0, 3), L(0, 9), R(3, 12)});
  // The inner outline runs the other way: the non-zero rule leaves a 1-point wall.
  contour(p, {20, 11},
          {L(3, 11), R(1.01, 9.15), L(1, 9), L(1, 3), R(2.85, 1.01), L(3, 1), L(20, 1), R(21.99, 2.85), L(22, 3), L(22, 9),
           R(20, 11)});
  classicNub(p);
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicChargedAndPlugged() {
  YRBezierPath p;
  contour(p, {8.5, 12},
          {L(8.5, 11), L(3, 11), R(1.01, 9.15), L(1, 9), L(1, 3), R(2.85, 1.01), L(3, 1), L(9.5, 1), L(9.5, 0), L(3, 0),
           R(0, 3), L(0, 9), R(3, 12)});
  contour(p, {20, 12},
          {R(23, 9), L(23, 3), R(20, 0), L(13.5, 0), L(13.5, 1), L(20, 1), R(21.99, 2.85), L(22, 3), L(22, 9), R(20, 11),
           L(14.5, 11), L(14.5, 12)});
  classicNub(p);
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicChargedAndPluggedFront() {
  YRBezierPath p;
  // Begins and ends in the middle of a rounded prong top, so the direction at the start is known
  // only after the first pass of contour(): the guess is diagonal, the true one is rightwards.
  contour(p, {12.75, 12.5},
          {R(13.5, 11.75), L(13.5, 10), L(15, 10), R(15.5, 9.5), L(15.5, 8.77), C(12.5, 4.11, 15.44, 6.47, 14.5, 4.58),
           L(12.5, 0), L(10.5, 0), L(10.5, 4.11), C(7.5, 8.77, 8.5, 4.57, 7.56, 6.47), L(7.5, 9.5), R(8, 10), L(9.5, 10),
           L(9.5, 11.75), R(10.25, 12.5), R(11, 11.75), L(11, 10), L(12, 10), L(12, 11.75), R(12.75, 12.5)});
  // The charge to the left and right of the middle shape, kept 1 point away from it and from the
  // inside of the wall.
  contour(p, {6.5, 10},
          {L(6.5, 8.28), C(9.29, 3.41, 6.55, 6.08, 7.41, 4.21), L(9.5, 3.33), L(9.5, 2), L(3, 2), R(2, 3), L(2, 9),
           R(3, 10)});
  contour(p, {20, 10},
          {R(21, 9), L(21, 3), R(20, 2), L(13.5, 2), L(13.5, 3.33), C(16.5, 8.25, 15.52, 4.06, 16.43, 5.98),
           L(16.5, 10)});
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicCharging() {
  YRBezierPath p;
  contour(p, {15, 12},
          {L(20, 12), R(23, 9), L(23, 3), R(20, 0), L(11.56, 0), L(12.04, 1), L(20, 1), R(21.99, 2.85), L(22, 3), L(22, 9),
           R(20, 11), L(14.52, 11)});
  contour(p, {24, 8}, {R(25.5, 6), R(24.12, 4), L(24, 4)});
  contour(p, {3, 11},
          {R(1.01, 9.14), L(1, 9), L(1, 3), R(2.85, 1), L(3, 1), L(8.04, 1), L(7.5, 0), L(3, 0), R(0, 3), L(0, 9),
           R(3, 12), L(11, 12), L(10.46, 11)});
  return evenOdd(p);
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicChargingFront() {
  YRBezierPath p;
  // Slanted edges work with rounded steps too: arriving at (7.57, 5.85) down and to the left, the
  // step to (7.63, 5.15) turns around (7.57, 5.15), because the downward part is the larger.
  contour(p, {12.42, 11.76},
          {L(7.57, 5.85), R(7.63, 5.15), R(7.95, 5.04), L(11.09, 5.04), L(9.27, 0.72), R(9.54, 0.07), R(10.12, 0.2),
           L(15.13, 6.15), R(15.07, 6.85), R(14.74, 6.97), L(11.5, 6.97), L(13.26, 11.25), R(12.99, 11.91),
           R(12.42, 11.76)});
  return evenOdd(p);
}

// The warning alone, without the battery's outline (the vertical one keeps it).
YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicDeadCropped() {
  YRBezierPath p;
  warningTriangle(p, 7.14, 15.85, 1.98, {11.5, 10.16}, 0.8);
  // The bar and the dot lie wholly inside the triangle, so the even-odd rule leaves them as holes;
  // moved outside it they would be filled instead.
  p.appendRoundedRect(QRectF(11, 5, 1, 3), 0.5, 0.5);
  p.appendOval(QRectF(11, 3, 1, 1));
  return evenOdd(p);
}

YRBezierPath VKMBatteryImagesPathsBS::bezierPathClassicNone() {
  YRBezierPath p;
  // roundStroke reaches half a width past its end points, so they are pulled in by 0.625 to keep
  // the cross within 7.31 to 15.69 and 1.88 to 10.19.
  const double w = 1.25, inset = w / 2;
  roundStroke(p, {7.31 + inset, 1.88 + inset}, {15.69 - inset, 10.19 - inset}, w);
  roundStroke(p, {7.31 + inset, 10.19 - inset}, {15.69 - inset, 1.88 + inset}, w);
  return p;
}

// The three classic caps share the height 2 to 10, 1 point inside the wall of the empty battery,
// so they join without a step; only the outer ends are rounded.
YRBezierPath VKMBatteryImagesPathsBS::ClassicLevelCapBL() {
  YRBezierPath p;
  contour(p, {2, 10}, {L(2, 2), R(0, 4), L(0, 8), R(2, 10)});
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::ClassicLevelCapBM() {
  YRBezierPath p;
  p.appendRect(QRectF(0, 2, 2, 8));
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::ClassicLevelCapBR() {
  YRBezierPath p;
  contour(p, {0, 10}, {R(2, 8), L(2, 4), R(0, 2), L(0, 10)});
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::bezierVerticalEmpty() {
  YRBezierPath p;
  verticalBody(p);
  return evenOdd(p);
}

// Only the charge, in two pieces with a bolt-shaped gap between them; the body is not part of this
// path.
YRBezierPath VKMBatteryImagesPathsBS::bezierVerticalChargedAndPlugged() {
  YRBezierPath p;
  contour(p, {8.95, 7.47},
          {L(8.95, 2.75), R(7.95, 1.75), L(4.85, 1.75), R(3.85, 2.75), L(3.85, 7.24), R(4.06, 7.19), L(6.29, 7.19),
           L(5.14, 4.46), R(5.41, 3.81), R(5.99, 3.95), L(8.95, 7.47)});
  contour(p, {7.95, 14.25},
          {R(8.94, 13.37), L(8.95, 13.25), L(8.95, 8.71), R(8.93, 8.71), L(6.61, 8.71), L(7.72, 11.41), R(7.45, 12.06),
           R(6.87, 11.91), L(3.85, 8.23), L(3.85, 13.25), R(4.85, 14.25), L(7.95, 14.25)});
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::bezierVerticalCharging() {
  YRBezierPath p;
  contour(p, {6.62, 11.94},
          {L(3.42, 8.04), R(3.49, 7.34), R(3.81, 7.23), L(6.04, 7.23), L(4.89, 4.49), R(5.16, 3.84), R(5.74, 3.98),
           L(9.06, 7.92), R(9, 8.63), R(8.68, 8.74), L(6.36, 8.74), L(7.47, 11.44), R(7.2, 12.09), R(6.62, 11.94)});
  return evenOdd(p);
}

YRBezierPath VKMBatteryImagesPathsBS::bezierVerticalDeadCropped() {
  YRBezierPath p;
  verticalBody(p);
  // Counting outlines inwards, the hollow of the body has two around it, the triangle three and
  // its mark four, so the triangle is filled and the mark is open.
  warningTriangle(p, 3.83, 8.67, 6, {6.25, 10.55}, 0.6);
  p.appendRect(QRectF(5.97, 7.67, 0.55, 1.66));
  p.appendRect(QRectF(5.97, 6.56, 0.55, 0.55));
  return evenOdd(p);
}

YRBezierPath VKMBatteryImagesPathsBS::bezierVerticalNone() {
  YRBezierPath p;
  verticalBody(p);
  const double w = 1.0, inset = w / 2;
  roundStroke(p, {3.71 + inset, 5.5 + inset}, {8.79 - inset, 10.54 - inset}, w);
  roundStroke(p, {3.71 + inset, 10.54 - inset}, {8.79 - inset, 5.5 + inset}, w);
  return evenOdd(p);
}

// The vertical caps are 1 point high and 5.1 wide at their widest, matching the middle piece's
// 3.75 to 8.85; this one narrows upwards and VerticalLevelCapBB downwards.
YRBezierPath VKMBatteryImagesPathsBS::VerticalLevelCapBT() {
  YRBezierPath p;
  contour(p, {4.75, 1}, {L(7.85, 1), R(8.85, 0), L(3.75, 0), R(4.75, 1)});
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::VerticalLevelCapBM() {
  YRBezierPath p;
  p.appendRect(QRectF(3.75, 0, 5.1, 1));
  return p;
}

YRBezierPath VKMBatteryImagesPathsBS::VerticalLevelCapBB() {
  YRBezierPath p;
  contour(p, {3.75, 1}, {L(8.85, 1), R(7.85, 0), L(4.75, 0), R(3.75, 1)});
  return p;
}

namespace {

tv::Image render(const QRectF& canvas, const std::initializer_list<std::pair<YRBezierPath, QColor>>& layers) {
  const int w = static_cast<int>(canvas.width() * 2);
  const int h = static_cast<int>(canvas.height() * 2);
  QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
  bitmap.fill(Qt::transparent);
  {
    // The inner block ends the painter before the bitmap is handed on. Drawing is scaled by 2 to
    // match the bitmap: a 26 x 14 canvas becomes 52 x 28 pixels, passed on with scale 2.
    tv::Painter painter(&bitmap, h);
    painter.qt().setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    for (const auto& [path, color] : layers) painter.fill(path, color);
  }
  return tv::Image::fromBitmap(bitmap, 2.0);
}

}  // namespace

tv::Image VKMBatteryImagesPathsBS::iconImageForBezierPath(int index, const QColor& color) {
  return render(rectForBezierPath(index), {{bezierPathFor(index), color}});
}

tv::Image VKMBatteryImagesPathsBS::iconImageForBezierPath(int index) { return iconImageForBezierPath(index, Qt::black); }

tv::Image VKMBatteryImagesPathsBS::iconImageForBackgroundBezierPath(int background, int foreground,
                                                                     const QColor& color) {
  QColor faint = color;
  // Replaces the colour's own alpha rather than multiplying it, while the foreground keeps the
  // alpha it was given.
  faint.setAlphaF(0.4f);
  return render(rectForBezierPath(background), {{bezierPathFor(background), faint}, {bezierPathFor(foreground), color}});
}

tv::Image VKMBatteryImagesPathsBS::iconImageForBackgroundBezierPath(int background, int foreground) {
  return iconImageForBackgroundBezierPath(background, foreground, Qt::black);
}
