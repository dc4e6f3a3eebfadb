/*
 * Asks the X server about windows and pixels over the connection Qt already holds and keeps
 * owning. A caller fetches that connection first and passes it, non-null, to the other functions,
 * which keep no state between calls. The lookups over many windows send their requests as a batch
 * before waiting for the replies, so the wait barely grows with the list. Replies are heap blocks
 * from xcb and are freed here; a failed request gives a null reply, which ends as an empty, zero
 * or skipped result.
 */
#include "platform/gui/X11.h"

#if TV_HAVE_XCB
#include <QGuiApplication>
#include <QtEndian>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>

namespace tv::x11 {

xcb_connection_t* connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Blocks until the server answers. The protocol carries the name's length in 16 bits, hence the
// cast.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return a;
}

// The setup data came with the connection, so this asks the server nothing, and the data is not
// freed. `rem` counts the screens left; at 0 `data` must not be read.
xcb_window_t rootWindow(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

QSize screenSize(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? QSize(it.data->width_in_pixels, it.data->height_in_pixels) : QSize();
}

QList<xcb_window_t> childrenOf(xcb_connection_t* c, const QList<xcb_window_t>& parents) {
  QList<xcb_query_tree_cookie_t> trees;
  for (xcb_window_t w : parents) trees.append(xcb_query_tree(c, w));
  QList<xcb_window_t> out;
  for (const auto& cookie : std::as_const(trees)) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
    // A window can be destroyed before the server reaches its request. It is skipped, so the
    // result cannot be matched to `parents` by index.
    if (!tree) continue;
    const xcb_window_t* list = xcb_query_tree_children(tree);
    // The list points into the reply, so it is copied before the free.
    out.append(QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree)));
    free(tree);
  }
  return out;
}

QList<WindowState> windowStates(xcb_connection_t* c, xcb_window_t root, const QList<xcb_window_t>& windows) {
  QList<xcb_get_window_attributes_cookie_t> attributes;
  QList<xcb_get_geometry_cookie_t> geometry;
  QList<xcb_translate_coordinates_cookie_t> origin;
  for (xcb_window_t w : windows) {
    attributes.append(xcb_get_window_attributes(c, w));
    geometry.append(xcb_get_geometry(c, w));
    // The window's own (0, 0) translated to the root gives its place there; the x and y of the
    // geometry reply are relative to the parent and go unused.
    origin.append(xcb_translate_coordinates(c, w, root, 0, 0));
  }
  QList<WindowState> out;
  for (qsizetype i = 0; i < windows.size(); ++i) {
    WindowState s;
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attributes[i], nullptr);
    xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c, geometry[i], nullptr);
    xcb_translate_coordinates_reply_t* o = xcb_translate_coordinates_reply(c, origin[i], nullptr);
    if (a) {
      s.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
      s.drawn = a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
      s.popUp = a->override_redirect;
    }
    if (r && o) s.rect = QRect(o->dst_x, o->dst_y, r->width, r->height);
    free(a);
    free(r);
    free(o);
    // Appended even when replies are missing, so entry i describes windows[i].
    out.append(s);
  }
  return out;
}

QList<quint32> windowPids(xcb_connection_t* c, const QList<xcb_window_t>& windows) {
  QList<quint32> out(windows.size(), 0);
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID", true);
  // While no client has made the atom, no window can carry the property, so zeros are the full
  // answer.
  if (pidAtom == XCB_ATOM_NONE) return out;
  QList<xcb_get_property_cookie_t> pids;
  for (xcb_window_t w : windows) pids.append(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
  for (qsizetype i = 0; i < windows.size(); ++i) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(c, pids[i], nullptr);
    // A missing property, or one of another type, comes back without value bytes and the 0 stays.
    if (p && xcb_get_property_value_length(p) >= 4) out[i] = *static_cast<const uint32_t*>(xcb_get_property_value(p));
    free(p);
  }
  return out;
}

QImage grabScreen(xcb_connection_t* c, const QRect& rect) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem) return {};
  const xcb_screen_t* screen = it.data;
  // The server refuses an image request that reaches past the root window. A 100 by 50 rectangle
  // at x = -10, y = 0 becomes 90 by 50 at x = 0.
  const QRect area = rect.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
  if (area.isEmpty() || screen->root_depth != 24) return {};
  // 32 bits a pixel, red, green and blue in bytes of their own.
  int bits = 0;
  // Depth and storage differ: pixels of depth 24 may take 24 or 32 bits, and this list says which.
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen->root_depth) bits = f.data->bits_per_pixel;
  const xcb_visualtype_t* visual = nullptr;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) {
        visual = v.data;
        break;
      }
  if (bits != 32 || !visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
      visual->blue_mask != 0xff)
    return {};
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(area.x()),
                                        int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                          nullptr);
  if (!reply) return {};
  QImage out;
  const int stride = area.width() * 4;
  // Rows of 32-bit pixels carry no padding: 90 by 50 needs 360 * 50 = 18000 bytes. A shorter reply
  // leaves `out` null.
  if (xcb_get_image_data_length(reply) >= stride * area.height()) {
    out = QImage(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    // Pixels arrive in the server's byte order, so they are swapped only when the two ends differ.
    const bool swap = (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
    for (int y = 0; y < area.height(); ++y) {
      auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
      std::memcpy(row, data + size_t(y) * size_t(stride), size_t(stride));
      // Swapping comes before masking, so that the byte cleared is the unused top one and not a
      // colour. It is then set to 0xff, as Format_RGB32 expects.
      for (int x = 0; x < area.width(); ++x) row[x] = 0xff000000u | ((swap ? qbswap(row[x]) : row[x]) & 0xffffffu);
    }
  }
  free(reply);
  return out;
}

}  // namespace tv::x11
#endif
