/*
 * Computes window frames from plain rectangles and keeps no state between calls. A proposed frame
 * enters constrainFrameRect, which sends a mode 0 panel to dropDownFrame and other frames to the
 * screen they overlap most; both routes finish in keepWithin. Since y grows upwards here while
 * QRectF is written for y downwards, top() and moveTop() deal with a rectangle's lower edge, and
 * its upper edge is y plus height.
 */
#include "app/core/VKMWindowPlacement.h"

#include <QRegularExpression>
#include <cmath>
#include <algorithm>

namespace VKMWindowPlacement {

// On a primary screen 1080 high at 0, a Qt rectangle at y 30 and 200 high lands at 1080 - 230 =
// 850. The same flip applied again gives 30, which is why qtRect has the same formula.
QRectF placementRect(const QRectF& r, const QRectF& primary) {
  const double bottom = primary.y() + primary.height();
  return QRectF(r.x(), bottom - (r.y() + r.height()), r.width(), r.height());
}

QRectF qtRect(const QRectF& r, const QRectF& primary) {
  const double bottom = primary.y() + primary.height();
  return QRectF(r.x(), bottom - (r.y() + r.height()), r.width(), r.height());
}

QPointF placementPoint(const QPointF& p, const QRectF& primary) {
  return QPointF(p.x(), primary.y() + primary.height() - p.y());
}

// A point on an edge shared by two screens goes to the one listed first.
std::optional<Screen> screenContaining(const QList<Screen>& screens, const QPointF& point) {
  for (const Screen& s : screens) {
    const QRectF& f = s.frame;
    // Edges count as inside: the strip's anchor lies on its bottom edge.
    if (point.x() >= f.left() && point.x() <= f.right() && point.y() >= f.top() && point.y() <= f.bottom()) return s;
  }
  return std::nullopt;
}

// An empty area leaves the frame alone. Oversized frames are handled apart because std::clamp
// needs its lower bound not above its upper one. In an area 1055 high from 0, a frame 1200 high
// gets y -145: its upper edge stays in reach and the excess hangs below.
QRectF keepWithin(const QRectF& frame, const QRectF& area) {
  if (area.isEmpty()) return frame;
  QRectF r = frame;
  // y grows upwards: the area's top edge is y + height.
  const double areaTop = area.y() + area.height();
  if (r.width() >= area.width())
    r.moveLeft(area.x());
  else
    r.moveLeft(std::clamp(r.x(), area.x(), area.x() + area.width() - r.width()));
  if (r.height() >= area.height())
    r.moveTop(areaTop - r.height());
  else
    r.moveTop(std::clamp(r.y(), area.y(), areaTop - r.height()));
  return r;
}

std::optional<Screen> screenHoldingMost(const QList<Screen>& screens, const QRectF& frame,
                                        const std::optional<Screen>& fallback) {
  std::optional<Screen> best;
  double bestArea = 0;
  for (const Screen& s : screens) {
    const QRectF i = s.frame.intersected(frame);
    const double area = i.width() * i.height();
    // Strictly greater, so a tie keeps the earlier screen and a frame touching no screen gets the
    // fallback, which may itself be empty.
    if (area > bestArea) {
      bestArea = area;
      best = s;
    }
  }
  return best ? best : fallback;
}

// Only the size of `frame` matters, as both coordinates are replaced. On a 1920 by 1080 screen
// usable up to 1055, a click at (1000, 1070) puts a 270 by 300 panel at y 1055 - 300 - 1 = 754 and
// x 998. A click at x 1700 would reach 1970, past 1915, so the panel's right edge meets the point
// and x is 1430.
QRectF dropDownFrame(const Screen& screen, const QRectF& frame, const Anchor& anchor, double menubarHeight) {
  QRectF r = frame;
  const QRectF& s = screen.frame;
  const QRectF& v = screen.visibleFrame.isEmpty() ? s : screen.visibleFrame;
  const double screenTop = s.y() + s.height();
  const double usableTop = v.y() + v.height();
  if (anchor.point) {
    const QPointF a = *anchor.point;
    if (a.y() >= s.y() + s.height() / 2)
      r.moveTop(std::min(a.y(), usableTop) - r.height() - 1);
    else
      r.moveTop(std::max(a.y(), v.y()) + 1);
  } else {
    r.moveTop(std::min(screenTop - menubarHeight, usableTop) - r.height() - 1);
  }
  // Where a tray tells nothing of the item but the pointer, the pointer
  // stands for its left edge.
  const QRectF item =
      anchor.point && !anchor.exactFrame ? QRectF(anchor.point->x(), anchor.point->y(), 0, 0) : anchor.itemFrame;
  if (s.x() + s.width() - 5 > item.x() + r.width())
    r.moveLeft(item.x() - 2);
  else
    r.moveLeft(item.x() + item.width() - r.width());
  return keepWithin(r, v);
}

QRectF constrainFrameRect(const QRectF& f, qint64 mode, const QList<Screen>& screens,
                          const std::optional<Screen>& current, const std::optional<Screen>& dropDownScreen,
                          const Anchor& anchor) {
  QRectF r = f;
  const QRectF v = current ? current->visibleFrame : QRectF();
  if (mode != 2) {
    const double top = r.y() + f.height();
    if (top < v.y())
      r.moveTop(v.y() - f.height());
    else if (top > v.y() + v.height())
      r.moveTop(v.y() + v.height() - f.height());
    // Only with a single screen: with several, a frame beyond this one may rightly lie on another.
    if (mode != 0 && screens.size() == 1) {
      const double right = r.x() + f.width();
      if (right < v.x())
        r.moveLeft(v.x() - f.width());
      else if (right > v.x() + v.width())
        r.moveLeft(v.x() + v.width() - f.width());
      // The steps above leave a stray frame just touching the area's edge, which does not count as
      // intersecting. A 270 by 300 frame in a 1920 by 1055 area then goes to (825, 377.5).
      if (!r.intersects(v)) {
        // Centred in the usable area's size; its origin is deliberately not added.
        r.moveLeft((v.width() - r.width()) * 0.5);
        r.moveTop((v.height() - r.height()) * 0.5);
      }
    }
  }
  // A drop-down screen of zero height counts as none, and the panel falls through to the general
  // rule.
  if (mode == 0 && dropDownScreen && dropDownScreen->frame.height() != 0)
    return dropDownFrame(*dropDownScreen, r, anchor);
  // Whatever the rules above left, no window ends up off screen or under a panel.
  const std::optional<Screen> holder = screenHoldingMost(screens, r, current);
  if (!holder) return r;
  return keepWithin(r, holder->visibleFrame.isEmpty() ? holder->frame : holder->visibleFrame);
}

// Any overlap with the current screen means the window stays put. The returned topLeft() is the
// lower left corner in these coordinates.
std::optional<QPointF> restoredOrigin(const QRectF& remembered, const QRectF& current, const QList<Screen>& screens) {
  if (remembered.intersects(current)) return std::nullopt;
  for (const Screen& s : screens)
    if (s.frame.intersects(remembered)) return remembered.topLeft();
  return std::nullopt;
}

// Maps the upper edge rather than the origin, so the window keeps its relative distance from the
// top although its size is unchanged. Going from 1920 by 1080 at 0 to 1280 by 720 at x 1920, a
// 270-wide frame at x 1600 would end near 3257, past 3200, so x becomes 2925. A source side of
// zero maps to the target's origin.
QRectF moveFrame(const QRectF& frame, const QRectF& from, const QRectF& to) {
  const float relX = from.width() != 0 ? float((frame.x() - from.x()) / from.width()) : 0.0f;
  const float frameTop = float(frame.y() + frame.height());
  const float relTop = from.height() != 0 ? float((frameTop - from.y()) / from.height()) : 0.0f;
  float x = float(to.x()) + relX * float(to.width());
  const float newTop = float(to.y()) + relTop * float(to.height());
  const float w = float(frame.width());
  const float h = float(frame.height());
  if (x + w > float(to.x() + to.width())) x = float(to.x() + to.width()) - w - 5.0f;
  return QRectF(x, newTop - h, w, h);
}

QString stringFromRect(const QRectF& r) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(QString::number(r.x(), 'g', 15), QString::number(r.y(), 'g', 15), QString::number(r.width(), 'g', 15),
           QString::number(r.height(), 'g', 15));
}

std::optional<QRectF> rectFromString(const QString& text) {
  static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
  static const QRegularExpression allowed(QStringLiteral("^[\\s{},0-9eE.+-]*$"));
  // Refuses stray letters before the search, which would otherwise pick numbers out of unrelated
  // text.
  if (!allowed.match(text).hasMatch()) return std::nullopt;
  QList<double> values;
  auto it = number.globalMatch(text);
  while (it.hasNext()) {
    // A number too large for a double reads as infinite: no frame can hold it.
    const double value = it.next().captured(0).toDouble();
    if (!std::isfinite(value)) return std::nullopt;
    values.append(value);
  }
  if (values.size() != 4) return std::nullopt;
  return QRectF(values[0], values[1], values[2], values[3]);
}

// The left edge stays and the right edge moves: "{{40, 500}, {300, 420}}" comes back 270 wide,
// ending at 310 instead of 340.
std::optional<QRectF> reAdjustSavedFrameWithCurrentHeight(const QString& text) {
  std::optional<QRectF> r = rectFromString(text);
  if (r) r->setWidth(kRestoredWidth);
  return r;
}

double cornerRadius(qint64 mode) { return mode == 0 ? 6.0 : 10.0; }

}  // namespace VKMWindowPlacement
