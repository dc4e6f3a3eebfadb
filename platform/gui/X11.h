#pragma once
// The X11 connection Qt uses, and the lookups the window hints, the tray's
// place, the panel's colour, the outside-click monitor and the hot keys
// share. Built only with xcb.
#if TV_HAVE_XCB
#include <QImage>
#include <QList>
#include <QRect>
#include <xcb/xcb.h>

namespace tv::x11 {

// Qt's connection, or null off X11.
xcb_connection_t* connection();

// The atom of that name, XCB_ATOM_NONE on an error. With `onlyIfExists` the
// server makes none that no client made yet.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

// The first screen's root window.
xcb_window_t rootWindow(xcb_connection_t* c);

// The first screen's size in X11 pixels; empty without a screen.
QSize screenSize(xcb_connection_t* c);

// The children of each window, bottom to top, one level down, asked for all
// at once.
QList<xcb_window_t> childrenOf(xcb_connection_t* c, const QList<xcb_window_t>& parents);

// A window as the tray's place and the panel's colour see it.
struct WindowState {
  QRect rect;             // on the root window; empty where it could not be read
  bool viewable = false;  // mapped, and its parents too
  bool drawn = false;     // an input-output window: it shows pixels
  bool popUp = false;     // override-redirect: a menu or a tool tip
};
// Each window's state, asked for all at once.
QList<WindowState> windowStates(xcb_connection_t* c, xcb_window_t root, const QList<xcb_window_t>& windows);

// Each window's _NET_WM_PID, 0 where it has none, asked for all at once.
QList<quint32> windowPids(xcb_connection_t* c, const QList<xcb_window_t>& windows);

// What the first screen shows in a rectangle of it (X11 pixels), a
// compositor's result included, as RGB32; the part off the screen is left
// out. Null where nothing can be read (a depth other than 24 bits in 32).
QImage grabScreen(xcb_connection_t* c, const QRect& rect);

}  // namespace tv::x11
#endif
