#pragma once
// The X11 connection Qt uses, and the lookups the window hints, the tray's
// place and the hot keys share. Built only with xcb.
#if TV_HAVE_XCB
#include <QImage>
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

// What the first screen shows in a rectangle of it (X11 pixels), a
// compositor's result included, as RGB32; the part off the screen is left
// out. Null where nothing can be read (a depth other than 24 bits in 32).
QImage grabScreen(xcb_connection_t* c, const QRect& rect);

}  // namespace tv::x11
#endif
