#pragma once
// Where a module window goes, as pure functions. Every rectangle here is in
// placement coordinates: the origin at the bottom left of the primary screen
// and y growing upwards, as the views' own frames are, so the rules read as
// the views do ("the panel's top 1 point under the item"). The window converts
// once, at the Qt edge (placementRect / qtRect), and everything in between
// stays testable without a display.
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

namespace VKMWindowPlacement {

// A screen: its whole frame and the part windows may use (without panels).
struct Screen {
  QRectF frame;
  QRectF visibleFrame;
};

// Where the status item is: its rectangle on screen (empty when unknown) and the
// point the user clicked, under (or above) which the panel opens. A tray tells
// only the point (the rectangle is then a guess around it); the strip window
// knows the item's exact rectangle.
struct Anchor {
  QRectF itemFrame;
  std::optional<QPointF> point;
  bool exactFrame = false;
};

// The height given to the menu bar of a screen where no anchor tells better.
constexpr double kMenubarHeight = 25.0;
// A detached window's remembered frame is restored at this width.
constexpr double kRestoredWidth = 270.0;

// Conversion between Qt's global coordinates (y down, origin at the primary
// screen's top left corner as Qt places it) and placement coordinates, given
// the primary screen's Qt geometry.
QRectF placementRect(const QRectF& qtRect, const QRectF& primaryQtGeometry);
QRectF qtRect(const QRectF& placementRect, const QRectF& primaryQtGeometry);
QPointF placementPoint(const QPointF& qtPoint, const QRectF& primaryQtGeometry);

// The screen holding a point (nullopt when none does).
std::optional<Screen> screenContaining(const QList<Screen>& screens, const QPointF& point);

// The drop-down panel's frame: `frame` (its size kept) placed at the anchor on
// `screen`, then kept within the screen's usable area (never under a panel).
// Vertically, with a clicked point in the upper half of the screen the panel's
// top sits 1 point under the point, or under the usable area where a top panel
// reaches lower; in the lower half (a tray at the bottom) its bottom sits 1
// point above the point. Without a point it hangs 1 point under a menu bar of
// `menubarHeight` (or under a top panel that reaches lower). Horizontally, its
// left edge is 2 points left of the item's, unless that would take it within
// 5 points of the screen's right edge: then its right edge meets the item's.
// With only a point (a tray that shows nothing of the item), the point stands
// for the item's left edge (and right edge): the panel's left edge 2 points
// left of it, or its right edge at it.
QRectF dropDownFrame(const Screen& screen, const QRectF& frame, const Anchor& anchor,
                     double menubarHeight = kMenubarHeight);

// `frame` moved (never resized) into `area`; a frame larger than the area keeps
// its top and left edges at the area's.
QRectF keepWithin(const QRectF& frame, const QRectF& area);

// The screen that holds most of `frame`, else `fallback`.
std::optional<Screen> screenHoldingMost(const QList<Screen>& screens, const QRectF& frame,
                                        const std::optional<Screen>& fallback);

// What the window system's constraint gives a frame the window asks for.
// `current` is the window's screen now (its usable area `visible` decides the
// edges the frame is kept within), `screens` every attached screen, `dropDownScreen` the
// screen a mode-0 panel belongs to. Whatever the mode, the result lies within
// the usable area of one screen: the drop-down screen's in mode 0, else the
// screen holding most of the frame.
QRectF constrainFrameRect(const QRectF& proposed, qint64 windowMode, const QList<Screen>& screens,
                          const std::optional<Screen>& current, const std::optional<Screen>& dropDownScreen,
                          const Anchor& anchor);

// Where a window whose remembered frame is `remembered` returns when screens
// change: the remembered origin, when the window's current screen no longer
// meets it and an attached screen does; otherwise nothing.
std::optional<QPointF> restoredOrigin(const QRectF& remembered, const QRectF& currentScreenFrame,
                                      const QList<Screen>& screens);

// A frame mapped proportionally from one screen to another, kept 5 points
// inside the target's right edge.
QRectF moveFrame(const QRectF& frame, const QRectF& fromScreen, const QRectF& toScreen);

// Rectangles as text: "{{x, y}, {width, height}}".
QString stringFromRect(const QRectF& rect);
// Also reads the four numbers however they are bracketed; nullopt for anything
// else, a number too large for a double (infinite) among them.
std::optional<QRectF> rectFromString(const QString& text);
// A restored frame: its width replaced by 270, origin and height kept.
std::optional<QRectF> reAdjustSavedFrameWithCurrentHeight(const QString& text);

// The window's corner radius in a mode: 6 for the drop-down panel, 10 otherwise.
double cornerRadius(qint64 windowMode);

}  // namespace VKMWindowPlacement
