#include "platform/gui/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

namespace tv::ScreenPixels {

namespace {

// How far a point lies outside a rectangle (0 inside it).
double distance(const QPointF& p, const QRectF& r) {
  const double dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0.0;
  const double dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0.0;
  return std::hypot(dx, dy);
}

// The screen holding `p` in the rectangles `side` picks, else the nearest one.
template <typename Side>
const Screen* screenFor(const QPointF& p, const QList<Screen>& screens, Side side) {
  const Screen* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const Screen& s : screens) {
    const QRectF r = side(s);
    if (r.isEmpty()) continue;
    // Half-open, as pixels are: a screen's right edge is its neighbour's left.
    if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return &s;
    const double d = distance(p, r);
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  return nearest;
}

// Maps `r` from one side of its screen (the one holding its centre, else the
// nearest) to the other; `from` and `to` pick the sides.
template <typename From, typename To>
QRectF mapRect(const QRectF& r, const QList<Screen>& screens, From from, To to) {
  const Screen* s = screenFor(r.center(), screens, from);
  if (!s) return r;
  const QRectF a = from(*s), b = to(*s);
  const double sx = b.width() / a.width(), sy = b.height() / a.height();
  return QRectF(b.left() + (r.left() - a.left()) * sx, b.top() + (r.top() - a.top()) * sy, r.width() * sx,
                r.height() * sy);
}

QRectF pixelsOf(const Screen& s) { return QRectF(s.pixels); }
QRectF pointsOf(const Screen& s) { return s.points; }

}  // namespace

QPointF toPoints(const QPointF& pixel, const QList<Screen>& screens) {
  return mapRect(QRectF(pixel, QSizeF(0, 0)), screens, pixelsOf, pointsOf).topLeft();
}

QRectF toPoints(const QRectF& pixels, const QList<Screen>& screens) {
  return mapRect(pixels, screens, pixelsOf, pointsOf);
}

QRectF toPixels(const QRectF& points, const QList<Screen>& screens) {
  return mapRect(points, screens, pointsOf, pixelsOf);
}

QList<Screen> screens() {
  QList<Screen> out;
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    const qreal ratio = wayland ? 1.0 : screen->devicePixelRatio();
    out.append(Screen{QRect(g.topLeft(), (QSizeF(g.size()) * ratio).toSize()), QRectF(g)});
  }
  return out;
}

QPoint toPoints(const QPoint& pixel) { return toPoints(QPointF(pixel), screens()).toPoint(); }

QRect toPoints(const QRect& pixels) { return toPoints(QRectF(pixels), screens()).toRect(); }

QRect toPixels(const QRect& points) { return toPixels(QRectF(points), screens()).toAlignedRect(); }

}  // namespace tv::ScreenPixels
