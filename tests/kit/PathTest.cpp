/*
 * Checks path construction in two ways: by comparing recorded elements and current points with
 * hand-computed coordinates, and by filling a path into an image and sampling pixels on both sides
 * of an expected edge. The arc tests use the platform path; the kit tests cover the shapes,
 * transforms, conversion and smoothing that YRBezierPath adds. Coordinates are y-up throughout,
 * for pixel samples too, so a larger y is higher in the picture. Each test builds its own paths,
 * so no state passes between them.
 */
#include "common/kit/YRBezierPath.h"
#include "platform/gui/BezierPath.h"
#include "tests/kit/KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::near;
using kittest::painted;
using kittest::pixelAt;
using ET = tv::BezierPath::ElementType;

// A view that fills one path in its own y-up coordinates.
class PathView : public tv::View {
 public:
  // The path is held by value, so the view draws what it was given even if the caller's path
  // changes later.
  PathView(const tv::BezierPath& path, double w, double h) : tv::View(QRectF(0, 0, w, h)), path_(path) {}
  void drawRect(tv::Painter& painter, const QRectF&) override { painter.fill(path_, Qt::black); }
  tv::BezierPath path_;
};

namespace {

// The size is in view coordinates and the scale applies only to the image. Pass the same scale to
// pixelAt, so that a sample point such as (70, 70) names the same place at 1x and 2x.
QImage renderPath(const tv::BezierPath& path, double w = 100, double h = 100, double scale = 1) {
  PathView view(path, w, h);
  return tv::renderToImage(&view, scale);
}

// Compares each axis on its own. A tolerance is needed because end points computed from angles
// rarely come out exact.
bool samePoint(const QPointF& a, const QPointF& b, double eps = 1e-6) {
  return near(a.x(), b.x(), eps) && near(a.y(), b.y(), eps);
}

TEST(BezierPath, ArcsRunCounterClockwiseFromTheirStartInYUpSpace) {
  // A quarter pie from 0 to 90 degrees: the upper right quarter, y up.
  for (const double scale : {1.0, 2.0}) {
    tv::BezierPath pie;
    pie.moveTo(QPointF(50, 50));
    pie.appendArc(QPointF(50, 50), 40, 0, 90);
    // Element 0 is the move to the centre, so element 1 is the connecting line, ending at 50 + 40
    // = 90.
    EXPECT_TRUE(samePoint(pie.elementAt(1).points[0], QPointF(90, 50)));  // a line to the arc's start
    EXPECT_TRUE(samePoint(pie.currentPoint(), QPointF(50, 90)));
    pie.closePath();
    const QImage img = renderPath(pie, 100, 100, scale);
    // 20 right and 20 up of the centre is about 28 away, well inside the radius of 40, so edge
    // smoothing cannot affect the sample.
    EXPECT_TRUE(painted(pixelAt(img, 70, 70, scale)));
    EXPECT_FALSE(painted(pixelAt(img, 70, 30, scale)));  // not the lower right
    EXPECT_FALSE(painted(pixelAt(img, 30, 70, scale)));
  }
  // Clockwise from 0 to 90 sweeps the other three quarters.
  tv::BezierPath rest;
  rest.moveTo(QPointF(50, 50));
  // The last argument reverses the sweep between the same two angles, so the painted and empty
  // samples swap.
  rest.appendArc(QPointF(50, 50), 40, 0, 90, true);
  rest.closePath();
  const QImage img = renderPath(rest);
  EXPECT_FALSE(painted(pixelAt(img, 70, 70)));
  EXPECT_TRUE(painted(pixelAt(img, 70, 30)));
  EXPECT_TRUE(painted(pixelAt(img, 30, 70)));
}

TEST(BezierPath, SweepNormalisation) {
  struct Case {
    double start, end;
    bool clockwise;
    QPointF endPoint;
    int curves;
  };
  const Case cases[] = {
      {0, 360, false, {10, 0}, 4},   // a full circle
      {0, -90, false, {0, -10}, 3},  // counter-clockwise the long way round
      {90, 90, false, {0, 10}, 0},   // nothing but the start
      {270, 360, false, {10, 0}, 1}, {180, 90, true, {0, 10}, 1},
  };
  for (const Case& c : cases) {
    tv::BezierPath p;
    p.appendArc(QPointF(0, 0), 10, c.start, c.end, c.clockwise);
    EXPECT_TRUE(samePoint(p.currentPoint(), c.endPoint, 1e-9)) << c.start << "->" << c.end;
    // An arc on an empty path records its starting point first, hence the minus one. The rest is
    // one curve per quarter turn: 0 to -90 counter-clockwise is a sweep of 270 degrees, so 3
    // curves, and equal angles leave the start alone.
    EXPECT_EQ(p.elementCount() - 1, c.curves) << c.start << "->" << c.end;
  }
}

TEST(BezierPath, TangentArcTouchesBothLines) {
  tv::BezierPath p;
  p.moveTo(QPointF(0, 0));
  // At a right-angled corner the arc meets each line one radius from the corner: 10 - 4 = 6 along
  // the first and 0 + 4 = 4 up the second.
  p.appendArcFromPoint(QPointF(10, 0), QPointF(10, 10), 4);  // a left turn
  EXPECT_TRUE(samePoint(p.elementAt(1).points[0], QPointF(6, 0)));
  EXPECT_TRUE(samePoint(p.currentPoint(), QPointF(10, 4)));
  // The arc bulges towards the corner: its middle is (6 + 4 cos 45, 4 - 4 sin 45).
  const auto& curve = p.elementAt(p.elementCount() - 1);
  EXPECT_EQ(curve.type, ET::CurveTo);

  tv::BezierPath right;
  right.moveTo(QPointF(0, 10));
  right.appendArcFromPoint(QPointF(10, 10), QPointF(10, 0), 4);  // a right turn
  // The second line runs downwards here, so the arc ends at 10 - 4 = 6. A mix-up between left and
  // right turns would show in this case.
  EXPECT_TRUE(samePoint(right.currentPoint(), QPointF(10, 6)));

  tv::BezierPath straight;  // collinear or radius 0: a line to the corner
  straight.moveTo(QPointF(0, 0));
  straight.appendArcFromPoint(QPointF(5, 0), QPointF(9, 0), 3);
  straight.appendArcFromPoint(QPointF(5, 5), QPointF(0, 5), 0);
  // The move and two lines. Neither call may add a curve, since collinear points have no tangent
  // circle and a zero radius has no arc.
  EXPECT_EQ(straight.elementCount(), 3);
  EXPECT_TRUE(samePoint(straight.currentPoint(), QPointF(5, 5)));
}

TEST(PathKit, RoundedRectangles) {
  // Right side a half circle of radius 5, left corners square.
  const YRBezierPath r = YRBezierPath::bezierPathWithRoundedRectCornerRightSideRadius(QRectF(0, 0, 100, 10), 5);
  EXPECT_TRUE(samePoint(r.elementAt(0).points[0], QPointF(0, 0)));
  EXPECT_TRUE(samePoint(r.currentPoint(), QPointF(0, 10)));
  EXPECT_TRUE(r.contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(r.contains(QPointF(99.5, 5)));
  // The upper and lower arcs share the centre (95, 5). This point is about 6.4 from it, beyond the
  // radius of 5, while (99.5, 5) is only 4.5 away.
  EXPECT_FALSE(r.contains(QPointF(99.5, 0.5)));
  EXPECT_NEAR(r.bounds().right(), 100, 1e-6);

  const YRBezierPath l = YRBezierPath::bezierPathWithRoundedRectCornerLeftSideRadius(QRectF(0, 0, 100, 10), 5);
  // With a radius of half the height, the outline starts halfway up the left edge, where the two
  // left arcs meet.
  EXPECT_TRUE(samePoint(l.elementAt(0).points[0], QPointF(0, 5)));
  EXPECT_TRUE(l.contains(QPointF(99.5, 0.5)));
  EXPECT_FALSE(l.contains(QPointF(0.5, 0.5)));

  tv::BezierPath two;
  // The first radius rounds the bottom corners and the second the top ones.
  YRBezierPath::appendBezierPathWithRoundedRectangle(two, QRectF(0, 0, 100, 40), 0, 10);
  EXPECT_TRUE(two.contains(QPointF(0.3, 0.3)));  // square bottom corners
  EXPECT_TRUE(two.contains(QPointF(99.7, 0.3)));
  EXPECT_FALSE(two.contains(QPointF(0.8, 39.2)));  // rounded top corners
  EXPECT_FALSE(two.contains(QPointF(99.2, 39.2)));
  EXPECT_TRUE(two.contains(QPointF(50, 39.5)));
  const QImage img = renderPath(two, 100, 40);
  EXPECT_TRUE(painted(pixelAt(img, 0, 0)));
  // Row 39 is the top row, so the rounded corner leaves it empty while row 0 is filled to its end.
  EXPECT_FALSE(painted(pixelAt(img, 0, 39)));
}

TEST(PathKit, ShapesCurvesAndTransforms) {
  const YRBezierPath a = YRBezierPath::bezierPathWithTriangleInRect(QRectF(10, 10, 20, 20));
  const YRBezierPath b = YRBezierPath::bezierPathWithTriangleInRect(QRectF(0, 0, 20, 20));
  // Only the rectangle's size counts: the one at (10, 10) gives the same points as the one at the
  // origin. The tip is at half the width and the full height, so a caller wanting the triangle
  // elsewhere must move it.
  EXPECT_EQ(a.points(), b.points());
  EXPECT_EQ(a.points().first(), QPointF(10, 20));

  YRBezierPath q;
  q.moveTo(QPointF(0, 0));
  // The end point comes first, then the control point. The curve is stored as a cubic whose
  // controls lie two thirds of the way from each end to (15, 30), which gives (10, 20) and (20,
  // 20).
  q.quadCurveToPoint(QPointF(30, 0), QPointF(15, 30));
  EXPECT_TRUE(samePoint(q.elementAt(1).points[0], QPointF(10, 20)));
  EXPECT_TRUE(samePoint(q.elementAt(1).points[1], QPointF(20, 20)));

  YRBezierPath f;
  f.moveTo(QPointF(5, 3));
  // Mirrors within a width of 20: x becomes 20 - 5 = 15 and y stays.
  f.flipHorizontalXBy(1, 1, 20);
  EXPECT_EQ(f.currentPoint(), QPointF(15, 3));
  // Scales the points already in the path, after the flip: 15 * 2 and 3 * 3.
  f.transformScaleXBy(2, 3);
  EXPECT_EQ(f.currentPoint(), QPointF(30, 9));

  YRBezierPath e;
  e.yrUsesEvenOddFillRule(true);
  EXPECT_EQ(e.windingRule(), tv::BezierPath::WindingRule::EvenOdd);
  e.yrUsesEvenOddFillRule(false);
  EXPECT_EQ(e.windingRule(), tv::BezierPath::WindingRule::NonZero);
}

TEST(PathKit, ConversionAndPoints) {
  // An empty path converts to no value rather than to an empty path.
  EXPECT_FALSE(YRBezierPath().CGPath().has_value());
  YRBezierPath open;
  open.moveTo(QPointF(0, 0));
  open.lineTo(QPointF(1, 0));
  open.lineTo(QPointF(1, 1));
  const auto cg = open.CGPath();
  ASSERT_TRUE(cg.has_value());
  // The source was left open, so the conversion itself adds the closing element.
  EXPECT_EQ(cg->elements().back().type, ET::ClosePath);

  YRBezierPath mixed;
  mixed.moveTo(QPointF(0, 0));
  mixed.lineTo(QPointF(1, 0));
  mixed.curveTo(QPointF(4, 0), QPointF(2, 1), QPointF(3, 1));
  mixed.closePath();
  // The move and the line give one point each, the curve three (two controls and its end), and
  // closing none.
  EXPECT_EQ(mixed.points().size(), 5);
}

TEST(PathKit, SmoothingPassesThroughThePoints) {
  YRBezierPath poly;
  const QList<QPointF> pts{{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}};
  poly.moveTo(pts[0]);
  for (int i = 1; i < pts.size(); ++i) poly.lineTo(pts[i]);
  // A width set on the source, to see that smoothing carries it over.
  poly.setLineWidth(3);

  const YRBezierPath s = poly.smoothedPath(4);
  EXPECT_EQ(s.lineWidth(), 3);
  for (const QPointF& p : pts) EXPECT_TRUE(s.points().contains(p));

  const auto hermite = poly.interpolateCGPointsWithHermiteClosed(false);
  ASSERT_TRUE(hermite.has_value());
  // The move, then one curve for each of the 4 gaps between the 5 points.
  EXPECT_EQ(hermite->elementCount(), 1 + 4);
  EXPECT_TRUE(samePoint(hermite->currentPoint(), QPointF(40, 0)));
  EXPECT_EQ(poly.interpolateCGPointsWithHermiteClosed(true)->elements().back().type, ET::ClosePath);

  const auto cr = poly.interpolateCGPointsWithCatmullRomClosed(false, 0.5f);
  ASSERT_TRUE(cr.has_value());
  EXPECT_EQ(cr->elementCount(), 1 + 2);  // curves 1 .. n-3
  // Each curve needs a neighbour on both sides, so in an open path the first and last points only
  // steer. Drawing starts at the second point and runs through (20, 0) to (30, 5).
  EXPECT_TRUE(samePoint(cr->elementAt(0).points[0], QPointF(10, 5)));

  YRBezierPath few;
  few.moveTo(QPointF(1, 1));
  // A single point is too few to interpolate, and the variants say so differently: this one
  // returns an empty path, the two below no value, and the last keeps the lone point.
  EXPECT_TRUE(few.interpolateCGPointsWithHermite().isEmpty());
  EXPECT_FALSE(few.interpolateCGPointsWithHermiteClosed(true).has_value());
  EXPECT_FALSE(few.interpolateCGPointsWithCatmullRomClosed(true, 0.5f).has_value());
  EXPECT_EQ(few.interpolateCGPointsWithOneMore().elementCount(), 1);
  EXPECT_EQ(poly.interpolateCGPointsWithOneMore().currentPoint(), QPointF(40, 0));
}

}  // namespace
