#pragma once
// Screen pixels and points. What others tell of a place on screen (a tray's
// click, the X server's windows) is in the display's pixels; the application's
// windows and Qt's global coordinates are in points, each screen at its own
// scale. Qt keeps a screen's top left corner where the display has it and
// scales its size, so points of two screens side by side need not meet.
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

namespace tv::ScreenPixels {

// A screen: where the display has it, in pixels, and where Qt has it, in points.
struct Screen {
  QRect pixels;
  QRectF points;
};

// The point a pixel stands for: mapped from the screen whose pixels hold it
// into that screen's points. A pixel off every screen maps by the nearest one,
// so a tray's point just past an edge keeps its screen's scale. Unchanged
// without screens.
QPointF toPoints(const QPointF& pixel, const QList<Screen>& screens);
// Rectangles, by the screen holding their centre (the nearest one off every
// screen): the points a rectangle of pixels covers, and the other way.
QRectF toPoints(const QRectF& pixels, const QList<Screen>& screens);
QRectF toPixels(const QRectF& points, const QList<Screen>& screens);

// The application's screens. On Wayland Qt's screens are in the compositor's
// own coordinates, which are what a Wayland tray tells: there pixels and points
// are the same.
QList<Screen> screens();
QPoint toPoints(const QPoint& pixel);
QRect toPoints(const QRect& pixels);
QRect toPixels(const QRect& points);

}  // namespace tv::ScreenPixels
