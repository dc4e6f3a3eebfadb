/*
 * Builds vector glyphs and turns them into bitmaps. The glyph methods combine small shape helpers
 * with | (union) and - (cut) in the 46-unit square, and toPath converts the resulting region into
 * a tv::BezierPath. bezierPathForDeviceType maps a type number to a glyph method, and
 * iconImageForBezierPath paints the path it is given into a new image. The functions share no
 * changing state, so the order of calls is free; what matters is the order of unions and cuts
 * inside a glyph.
 */
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <initializer_list>

// Glyphs are composed as regions (unions and differences of simple shapes) and
// then written out as one path whose outer outlines run counter-clockwise and
// whose holes run clockwise, so the non-zero and even-odd rules agree.
namespace {

using Region = QPainterPath;
constexpr double kPi = 3.14159265358979323846;

// With y pointing up, x and y name the lower-left corner. A radius of half the shorter side gives
// a capsule, as in rr(13, 5, 5.5, 28, 2.75).
Region rr(double x, double y, double w, double h, double r) {
  Region p;
  p.addRoundedRect(QRectF(x, y, w, h), r, r);
  return p;
}

// Takes the bounding box, not the centre: ov(5, 5, 36, 36) is a circle of radius 18 around (23,
// 23).
Region ov(double x, double y, double w, double h) {
  Region p;
  p.addEllipse(QRectF(x, y, w, h));
  return p;
}

Region rc(double x, double y, double w, double h) {
  Region p;
  p.addRect(QRectF(x, y, w, h));
  return p;
}

Region poly(std::initializer_list<QPointF> points) {
  Region p;
  p.addPolygon(QPolygonF(QList<QPointF>(points)));
  p.closeSubpath();
  return p;
}

// A ring sector between radii `inner` and `outer`, from angle a0 to a1 in
// degrees, counter-clockwise in y-up space.
Region band(double cx, double cy, double outer, double inner, double a0, double a1) {
  // Each arc becomes 24 chords. For band(23, 22, 19, 15.5, 0, 180) the outer arc runs from (42,
  // 22) over the top to (4, 22).
  QPolygonF pts;
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
    pts << QPointF(cx + outer * std::cos(a), cy + outer * std::sin(a));
  }
  // The inner arc is walked backward so that the outline goes round the sector without crossing
  // itself; in the same example it runs from (7.5, 22) back to (38.5, 22).
  for (int i = steps; i >= 0; --i) {
    const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
    pts << QPointF(cx + inner * std::cos(a), cy + inner * std::sin(a));
  }
  Region p;
  p.addPolygon(pts);
  p.closeSubpath();
  return p;
}

// A straight stroke of `width` with round ends.
Region seg(QPointF a, QPointF b, double width) {
  const QPointF d = b - a;
  const double len = std::hypot(d.x(), d.y());
  // The normal is scaled to half the width: from (23, 7) to (23, 39) at width 3.4 it is (-1.7, 0).
  // Equal end points would divide by zero, so they get a zero normal and the two end circles leave
  // a round dot.
  const QPointF n = len > 0 ? QPointF(-d.y(), d.x()) * (width / 2 / len) : QPointF();
  Region p = poly({a + n, b + n, b - n, a - n});
  const double r = width / 2;
  return p | ov(a.x() - r, a.y() - r, width, width) | ov(b.x() - r, b.y() - r, width, width);
}

// A plus sign as one outline.
Region plus(double cx, double cy, double size, double arm) {
  const double s = size / 2, a = arm / 2;
  return poly({{cx - a, cy - s}, {cx + a, cy - s}, {cx + a, cy - a}, {cx + s, cy - a}, {cx + s, cy + a},
               {cx + a, cy + a}, {cx + a, cy + s}, {cx - a, cy + s}, {cx - a, cy + a}, {cx - s, cy + a},
               {cx - s, cy - a}, {cx - a, cy - a}});
}

// Reflects about the vertical line x = 23. QTransform applies the scale to a point before the
// translation, so x becomes 46 - x (13 turns into 33) and y stays. The reflection also flips the
// direction of each outline, which toPath settles later.
Region mirrored(const Region& r) {
  QTransform t;
  t.translate(46, 0);
  t.scale(-1, 1);
  return t.map(r);
}

// Shoelace formula: positive for a counter-clockwise outline in y-up space, negative for a
// clockwise one, and 0 for an empty polygon. The modulo joins the last point back to the first.
double signedArea(const QPolygonF& poly) {
  double a = 0;
  for (qsizetype i = 0, n = poly.size(); i < n; ++i) {
    const QPointF& p = poly[i];
    const QPointF& q = poly[(i + 1) % n];
    a += p.x() * q.y() - q.x() * p.y();
  }
  return a / 2;
}

// One outline held twice: the elements keep the exact curves for output, while the flattened
// polygon serves the area and containment tests.
struct Subpath {
  QList<QPainterPath::Element> elements;  // move first; curves as three elements
  QPolygonF polygon;
};

// Writes a region as a path: each outline oriented by its nesting depth.
tv::BezierPath toPath(const Region& input) {
  // Simplifying first merges overlapping shapes into outlines that don't cross, which the depth
  // count below relies on: one probe point then stands for its whole outline.
  const Region region = input.simplified();
  QList<Subpath> subs;
  for (int i = 0; i < region.elementCount(); ++i) {
    const QPainterPath::Element e = region.elementAt(i);
    if (e.type == QPainterPath::MoveToElement || subs.isEmpty()) subs.append(Subpath{});
    subs.last().elements.append(e);
  }
  // Polygons are matched to subpaths by index. A subpath left without one keeps an empty polygon
  // and is skipped below.
  const QList<QPolygonF> polys = region.toSubpathPolygons();
  for (qsizetype i = 0; i < subs.size() && i < polys.size(); ++i) subs[i].polygon = polys[i];

  tv::BezierPath out;
  for (qsizetype i = 0; i < subs.size(); ++i) {
    const Subpath& s = subs[i];
    if (s.polygon.size() < 3) continue;
    // Depth is the number of other outlines around this one: even means filled, odd means a hole.
    // In bezierPathForGenericSpeaker the box has depth 0, the 22-unit circle 1 and the dot inside
    // it 2, so the dot is filled again.
    int depth = 0;
    const QPointF probe = s.polygon.first();
    for (qsizetype j = 0; j < subs.size(); ++j)
      if (j != i && subs[j].polygon.size() > 2 && subs[j].polygon.containsPoint(probe, Qt::OddEvenFill)) ++depth;
    const bool wantCounterClockwise = depth % 2 == 0;
    const bool reverse = (signedArea(s.polygon) > 0) != wantCounterClockwise;

    // Segments as (end, control1, control2, isCurve), from the subpath's start.
    struct Segment {
      QPointF end, c1, c2;
      bool curve;
    };
    QList<Segment> segments;
    const QPointF start(s.elements.first().x, s.elements.first().y);
    for (qsizetype k = 1; k < s.elements.size(); ++k) {
      const auto& e = s.elements[k];
      // Qt stores a cubic as three elements: first control point, second control point, end point.
      // The extra step of 2 skips the two that were read ahead.
      if (e.type == QPainterPath::CurveToElement && k + 2 < s.elements.size()) {
        segments.append(Segment{QPointF(s.elements[k + 2].x, s.elements[k + 2].y), QPointF(e.x, e.y),
                                QPointF(s.elements[k + 1].x, s.elements[k + 1].y), true});
        k += 2;
      } else if (e.type == QPainterPath::LineToElement) {
        segments.append(Segment{QPointF(e.x, e.y), QPointF(), QPointF(), false});
      }
    }
    if (!reverse) {
      out.moveTo(start);
      for (const Segment& g : segments) {
        if (g.curve) out.curveTo(g.end, g.c1, g.c2);
        else out.lineTo(g.end);
      }
    } else {
      // To reverse, start at the last end point and walk the segments backward, each ending where
      // its predecessor ended. An outline A, B, C is written as C, B, A, and a curve swaps its
      // control points to keep its shape.
      const QPointF last = segments.isEmpty() ? start : segments.last().end;
      out.moveTo(last);
      for (qsizetype k = segments.size() - 1; k >= 0; --k) {
        const QPointF to = k == 0 ? start : segments[k - 1].end;
        if (segments[k].curve) out.curveTo(to, segments[k].c2, segments[k].c1);
        else out.lineTo(to);
      }
    }
    out.closePath();
  }
  return out;
}

// A stem and two bent strokes that mirror each other about y = 23. The round ends reach 1.7 units
// beyond the listed points.
Region rune() {
  const double w = 3.4;
  return seg({23, 7}, {23, 39}, w) | seg({23, 39}, {31, 31}, w) | seg({31, 31}, {15, 17}, w) |
         seg({23, 7}, {31, 15}, w) | seg({31, 15}, {15, 29}, w);
}

Region headband(double outer, double inner, double from, double to) { return band(23, 22, outer, inner, from, to); }

// The tablet body that types 28 and 29 share: its outline and the active area's.
Region tabletBody() { return rr(1, 6, 44, 34, 3) - rr(11, 9, 31.5, 28, 1.5); }

}  // namespace

tv::BezierPath VKMBluetoothIcons::bezierPathForAirpod() {
  // The left half ends at x = 20, so its mirror image starts at 26 and the two stay separate
  // outlines.
  const Region left = (ov(3, 27, 17, 14) - ov(6, 32, 5, 5)) | rr(13, 5, 5.5, 28, 2.75);
  return toPath(left | mirrored(left));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForEarbuds2() {
  // The two sides sit at different heights, so the right one is drawn out instead of mirrored. The
  // inner tips overlap between x = 22 and 24, which joins both sides into one outline.
  const Region left = (ov(2, 15, 19, 19) - ov(7, 20, 9, 9)) | rr(17, 21, 7, 7, 3);
  const Region right = (ov(25, 11, 19, 19) - ov(30, 16, 9, 9)) | rr(22, 17, 7, 7, 3);
  return toPath(left | right);
}

tv::BezierPath VKMBluetoothIcons::bezierPathForEarbuds3() {
  const Region left = ov(3, 12, 15, 15) | band(11, 28, 10, 7, 90, 200) | ov(15, 17, 6, 6);
  return toPath(left | mirrored(left));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForEarbuds4() {
  return toPath(band(22, 26, 18, 14, 20, 200) | (ov(14, 10, 18, 18) - ov(19, 15, 8, 8)) | seg({18, 12}, {6, 3}, 3.5));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForBeats() {
  Region b;
  b.moveTo(13, 36);
  b.lineTo(13, 9);
  b.lineTo(25, 9);
  b.cubicTo(29.5, 9, 33, 12.8, 33, 17.5);
  b.cubicTo(33, 22.2, 29.5, 26, 25, 26);
  b.lineTo(18, 26);
  b.lineTo(18, 36);
  b.closeSubpath();
  tv::BezierPath path = toPath((ov(1, 1, 44, 44) - ov(5, 5, 36, 36)) | (b - rr(18, 13, 10, 9, 4.5)));
  // toPath orients outlines so that both winding rules fill the same area; this changes the rule
  // stored in the path, not its look.
  path.setWindingRule(tv::BezierPath::WindingRule::EvenOdd);
  return path;
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGenericHeadset() {
  return toPath(headband(19, 15.5, 0, 180) | rr(2, 4, 10, 20, 4) | rr(34, 4, 10, 20, 4));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForHeadset2() {
  return toPath(headband(20, 17, 10, 170) | rr(1, 2, 15, 25, 7) | rr(30, 2, 15, 25, 7));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForHeadset3() {
  return toPath(headband(18, 15, 0, 180) | rr(4, 10, 9, 16, 4) | rr(33, 10, 9, 16, 4) | seg({8, 11}, {22, 3}, 3) |
                ov(21, 0.8, 6, 5));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForHeadset4() {
  // The openings are cut from the cups before the headband is added, so the band stays solid where
  // its ends cross them.
  const Region cups = (rr(2, 8, 12, 20, 5) - rr(5, 12, 6, 12, 3)) | (rr(32, 8, 12, 20, 5) - rr(35, 12, 6, 12, 3));
  return toPath(headband(20, 16, 0, 180) | cups | seg({6, 9}, {3, 2}, 3) | seg({3, 2}, {14, 2}, 3));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGenericSpeaker() {
  // The dot must be added after the cuts: it lies wholly inside the 22-unit circle and would
  // vanish with it.
  return toPath((rr(8, 1, 30, 44, 4) - ov(12, 5, 22, 22) - ov(18.5, 31, 9, 9)) | ov(18, 11, 10, 10));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForSpeaker2() {
  return toPath(rr(2, 10, 42, 26, 13) - plus(14, 23, 10, 3) - rr(27, 21.5, 10, 3, 1.5));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForSpeaker3() {
  return toPath(rr(9, 1, 28, 36, 9) | (rr(9, 39, 28, 6, 3) - rr(13, 40.5, 20, 3, 1.5)));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGenericMouse() {
  return toPath(rr(11, 2, 24, 42, 12) - ov(21, 33, 4, 4));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForMouse2() {
  // The slots stop short of the body's edge, so the body stays in one piece, and narrow gaps keep
  // them apart from the wheel hole: one slot ends at y = 30.7 and the hole starts at 31.
  return toPath(rr(10, 2, 26, 42, 13) - rc(12, 26, 22, 1.2) - rc(22.4, 27.2, 1.2, 3.5) - rc(22.4, 38.5, 1.2, 3) -
                rr(21, 31, 4, 7, 2));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForMouse3() {
  Region body;
  body.moveTo(14, 2);
  body.cubicTo(26, 1, 36, 3, 38, 10);
  body.cubicTo(40, 18, 40, 32, 34, 40);
  body.cubicTo(28, 45.5, 16, 45, 12, 40);
  body.cubicTo(6, 28, 6, 8, 14, 2);
  body.closeSubpath();
  tv::BezierPath path = toPath(body - rr(21, 29, 4, 8, 2));
  path.setWindingRule(tv::BezierPath::WindingRule::EvenOdd);
  return path;
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGenericGamepad() {
  const Region body = rr(1, 8, 44, 28, 13) | ov(3, 4, 14, 16) | ov(29, 4, 14, 16);
  const Region buttons = ov(32, 26, 4, 4) | ov(36, 22, 4, 4) | ov(28, 22, 4, 4) | ov(32, 18, 4, 4);
  // Each small round control is cut as a ring, a 6-unit circle less a 2.4-unit one, which leaves a
  // filled dot in the middle.
  return toPath(body - plus(11, 24, 9, 3) - buttons - (ov(15, 10, 6, 6) - ov(16.8, 11.8, 2.4, 2.4)) -
                (ov(25, 10, 6, 6) - ov(26.8, 11.8, 2.4, 2.4)));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGamepad2() {
  const Region buttons = ov(33, 25, 4, 4) | ov(37, 21, 4, 4) | ov(29, 21, 4, 4) | ov(33, 17, 4, 4);
  return toPath(rr(2, 12, 42, 22, 6) - plus(12, 23, 10, 3) - buttons - rr(19, 28, 8, 2, 1));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForGenericKeyboard() {
  Region keys;
  // Keys are 3 units wide at a pitch of 4, and the middle row is shifted right by 1. Its last key
  // ends at 3.5 + 36 + 1 + 3 = 43.5, inside the body's right edge at 45.2.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 10; ++col) keys |= rc(3.5 + col * 4.0 + (row % 2) * 1.0, 27 - row * 5.0, 3, 3);
  keys |= rc(11, 12, 24, 3);
  return toPath(rr(0.8, 9, 44.4, 26, 3) - keys);
}

tv::BezierPath VKMBluetoothIcons::bezierPathForKeyboard2() {
  Region keys;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) keys |= rr(7 + col * 8.5, 29 - row * 6.5, 6.5, 5, 1);
  keys |= rr(11, 10, 24, 4.5, 1);
  return toPath(rr(4, 7, 38, 31, 4) - keys);
}

tv::BezierPath VKMBluetoothIcons::bezierPathForiPhone1() {
  return toPath((rr(12, 1, 22, 44, 5) - rr(14, 3, 18, 40, 3.5)) | rr(19, 40, 8, 3, 1.5));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForiPhone2() {
  return toPath(rr(12, 1, 22, 44, 4) - rc(14, 8, 18, 30) - ov(21, 2.5, 4, 4) - rr(20, 40.5, 6, 1.4, 0.7));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForiPad1() { return toPath(rr(4, 2, 38, 42, 4) - rr(6.5, 4.5, 33, 37, 2.5)); }

tv::BezierPath VKMBluetoothIcons::bezierPathForiPad2() {
  return toPath(rr(4, 2, 38, 42, 4) - rc(7, 8, 32, 32) - ov(21.5, 3.5, 3, 3));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForWatch1() {
  // Minus binds tighter than |, so the parentheses matter: without them the opening would be cut
  // from the last small shape alone and the face would stay solid.
  return toPath((rr(12, 11, 22, 24, 6) | rr(15, 33, 16, 12, 2) | rr(15, 1, 16, 12, 2) | rr(32.5, 20, 3.5, 6, 1)) -
                rr(14.5, 13.5, 17, 19, 4));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForWatch2() {
  return toPath((ov(10, 3, 34, 40) - ov(15, 8, 24, 30)) | rr(6, 11, 10, 24, 3) | rr(3, 24, 4, 5, 1) |
                rr(3, 16, 4, 4, 1));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForTrackpad1() {
  // A single outline has no holes to orient, so this one skips toPath.
  return tv::BezierPath::roundedRect(QRectF(2.5, 6.27, 42.0, 34.73), 4.0, 4.0);
}

tv::BezierPath VKMBluetoothIcons::bezierPathForTrackpad2() {
  return toPath(rr(2.5, 6, 41, 34, 4) - rc(4.5, 14, 37, 1.2) - rc(22.4, 8, 1.2, 6));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForDrawingTablet1() {
  // The frame goes in after tabletBody has cut the active area; added earlier, it would be removed
  // with it.
  return toPath((tabletBody() - rr(3.5, 28, 5, 4, 1) - rr(3.5, 21, 5, 4, 1) - rr(3.5, 14, 5, 4, 1)) |
                (rr(13, 11, 27.5, 24, 1) - rr(14.5, 12.5, 24.5, 21, 0.5)));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForDrawingTablet2() {
  return toPath(tabletBody() | seg({16, 13}, {36, 32}, 3) | poly({{13, 10}, {15.5, 14}, {17, 12.5}}));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForDrawingTablet3() {
  return toPath((rr(1, 8, 34, 32, 3) - rr(9, 11, 23, 26, 2) - ov(3, 22, 4, 4)) | rr(38, 10, 5, 32, 2) |
                poly({{38, 10.5}, {43, 10.5}, {40.5, 4}}));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForMicrophone() {
  const Region capsule = rr(16, 20, 14, 25, 7) - rc(18.5, 36, 9, 1.2) - rc(18.5, 32, 9, 1.2) - rc(18.5, 28, 9, 1.2);
  // Angles 180 to 360 give the lower half of the ring. Its lowest part spans y = 16 to 18.5, so
  // the post, which ends at 17, joins it, and the post's lower end joins the foot.
  return toPath(capsule | band(23, 28, 12, 9.5, 180, 360) | rc(21.8, 5, 2.4, 12) | rr(12, 2, 22, 4, 2));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForAirpodPro() {
  const Region left = ov(3, 22, 17, 16) | ov(14, 30, 8, 8) | rr(11, 12, 5.5, 14, 2.75);
  return toPath((left - ov(6, 27, 5, 5)) | mirrored(left - ov(6, 27, 5, 5)));
}

tv::BezierPath VKMBluetoothIcons::bezierPathForLapTop() {
  return toPath((rr(3, 5, 40, 32, 3) - ov(22, 33.5, 2, 2) - ov(18, 16, 10, 10)) | rr(1, 3, 44, 2.5, 1.2));
}

// The rune lies wholly inside the oval and becomes a hole; the two triangles it encloses stay
// filled.
tv::BezierPath VKMBluetoothIcons::bezierPathForGeneric() { return toPath(ov(6, 1, 34, 44) - rune()); }

tv::BezierPath VKMBluetoothIcons::bezierPathForStatusBarIcon() { return toPath(rune()); }

tv::BezierPath VKMBluetoothIcons::bezierPathForDeviceType(int type) {
  using Method = tv::BezierPath (*)();
  // The position in the table is the type number less one: type 28 calls entry 27,
  // bezierPathForDrawingTablet1. Reordering entries changes what existing type numbers show, and a
  // new type needs kLastType raised along with its entry.
  static constexpr Method kMethods[kLastType] = {
      bezierPathForAirpod,          bezierPathForEarbuds2,      bezierPathForEarbuds3,
      bezierPathForEarbuds4,        bezierPathForBeats,         bezierPathForGenericHeadset,
      bezierPathForHeadset2,        bezierPathForHeadset3,      bezierPathForHeadset4,
      bezierPathForGenericSpeaker,  bezierPathForSpeaker2,      bezierPathForSpeaker3,
      bezierPathForGenericMouse,    bezierPathForMouse2,        bezierPathForMouse3,
      bezierPathForGenericGamepad,  bezierPathForGamepad2,      bezierPathForGenericKeyboard,
      bezierPathForKeyboard2,       bezierPathForiPhone1,       bezierPathForiPhone2,
      bezierPathForiPad1,           bezierPathForiPad2,         bezierPathForWatch1,
      bezierPathForWatch2,          bezierPathForTrackpad1,     bezierPathForTrackpad2,
      bezierPathForDrawingTablet1,  bezierPathForDrawingTablet2, bezierPathForDrawingTablet3,
      bezierPathForMicrophone,      bezierPathForAirpodPro,     bezierPathForLapTop,
  };
  tv::BezierPath path;
  if (type >= 1 && type <= kLastType) path = kMethods[type - 1]();
  // An out-of-range type leaves the path empty, so this one test covers both that case and a glyph
  // that comes out empty.
  if (path.isEmpty()) path = bezierPathForGeneric();
  return path;
}

tv::Image VKMBluetoothIcons::iconForDeviceType(int type) {
  const tv::BezierPath path = bezierPathForDeviceType(type);
  return iconImageForBezierPath(&path);
}

tv::Image VKMBluetoothIcons::iconForModuleStatusBar() {
  const tv::BezierPath path = bezierPathForStatusBarIcon();
  return iconImageForBezierPath(&path);
}

tv::Image VKMBluetoothIcons::iconImageForBezierPath(const tv::BezierPath* path) {
  QImage bitmap(kImagePixels, kImagePixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and for a null or empty path nothing else is drawn.
  bitmap.fill(Qt::transparent);
  if (path && !path->isEmpty()) {
    // The painter lives only in this block, so it has finished with the bitmap before the image is
    // made from it.
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // y up from the lower-left corner; the scale is the single-precision 3.6.
    painter.translate(0, kImagePixels);
    // A design point (x, y) lands on pixel (3.6x, 184 - 3.6y): (0, 0) is the lower-left corner and
    // (23, 23) goes to (82.8, 101.2).
    painter.scale(1, -1);
    const double scale = double(3.6f);
    painter.scale(scale, scale);
    painter.fillPath(path->qtPath(), Qt::black);
  }
  return tv::Image::fromBitmap(bitmap, 1.0);
}
