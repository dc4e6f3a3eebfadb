#pragma once
// Where a tray's item probably is while the tray has not told: trays report a
// position only with a click (the pointer's), so a panel opened another way (a
// hot key, a second start) needs the place a click would have given.
#include <QPoint>
#include <QRect>

namespace tv::TrayPlace {

// The point a click on one of our tray items would most likely report, in Qt's
// global coordinates: the far end of the tray host's own window (the panel, or
// the tray plug-in's window) on X11; else of the panel the primary screen's
// usable area leaves out; else the primary screen's top right corner, where a
// status area sits on a desktop without panels.
QPoint guess();

// The tray host's own window on X11 (the largest mapped window of the process
// owning the tray's watcher, as TrayHostWatch last told: LXQt's panel, Xfce's
// tray plug-in), in X11 pixels of the root window; empty without one.
QRect hostWindow();

// The point in a tray area a click would come from: the middle of a square item
// at the area's right end (a horizontal area) or bottom end (a vertical one),
// where trays put their items.
QPoint pointIn(const QRect& area);

// The panel a screen's usable area leaves out: the strip along the edge where
// the two differ most (empty when they do not differ).
QRect panelArea(const QRect& screen, const QRect& available);

// The place a tray's click hangs the item's panel from. A click on a panel
// stays where it is. A click off every panel, on a screen with one, came from
// a tray's pop-up (Plasma's hidden items, which sits mid-screen and closes as
// the panel opens): the panel hangs from the tray's end (`trayEnd`, the
// guess below) where that lies on a panel of the screen, else from the panel
// the usable area leaves out, across from the click.
QPoint ontoPanel(const QPoint& click, const QPoint& trayEnd, const QRect& screen, const QRect& available);
// The same with the screen that holds the click and the guess.
QPoint ontoPanel(const QPoint& click);

// Whether a point lies on a panel: on the screen, outside its usable area.
bool isOnPanel(const QPoint& point, const QRect& screen, const QRect& available);
// The same with the screen that holds the point (false off every screen).
bool isOnPanel(const QPoint& point);

}  // namespace tv::TrayPlace
