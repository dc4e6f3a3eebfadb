#include "platform/gui/WindowHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QtMath>
#include <QList>
#include <QWidget>
#include <QWindow>

#if TV_HAVE_XCB
#include <cstdlib>

#include "platform/gui/X11.h"
#endif

namespace tv::WindowHints {

#if TV_HAVE_XCB
namespace {
using x11::atom;
using x11::connection;
using x11::rootWindow;

// The X11 window now: Qt makes a new one behind the widget's back when a
// shown window's stacking flags change, and only the QWindow knows.
xcb_window_t nativeId(QWidget* window) {
  return xcb_window_t(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
}

// A property of the window that holds a list of atoms, as it stands.
QList<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  QList<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) atoms.append(data[i]);
  }
  free(reply);
  return atoms;
}

bool isMapped(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
  free(reply);
  return mapped;
}

// Sends an EWMH client message about a mapped window to the window manager.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[4]) {
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (int i = 0; i < 4; ++i) event.data.data32[i] = data[i];
  xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}

// The desktop the window manager shows now, or 0.
uint32_t currentDesktop(xcb_connection_t* c) {
  const xcb_atom_t current = atom(c, "_NET_CURRENT_DESKTOP");
  if (current == XCB_ATOM_NONE) return 0;
  auto cookie = xcb_get_property(c, 0, rootWindow(c), current, XCB_ATOM_CARDINAL, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  uint32_t desktop = 0;
  if (reply && xcb_get_property_value_length(reply) >= 4) desktop = *static_cast<uint32_t*>(xcb_get_property_value(reply));
  free(reply);
  return desktop;
}
}  // namespace
#endif

void setSkipTaskbar(QWidget* window, bool skip) {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c || !window || !window->isWindow()) return;
  const xcb_window_t id = nativeId(window);
  const xcb_atom_t state = atom(c, "_NET_WM_STATE");
  const xcb_atom_t hints[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || hints[0] == XCB_ATOM_NONE || hints[1] == XCB_ATOM_NONE) return;
  // The state as it stands, ours merged in or taken out, others kept.
  QList<xcb_atom_t> atoms = atomList(c, id, state);
  for (xcb_atom_t hint : hints) {
    atoms.removeAll(hint);
    if (skip) atoms.append(hint);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
  // A mapped window asks the window manager: add (1) or remove (0), from an application (1).
  if (isMapped(c, id)) askWindowManager(c, id, state, {skip ? 1u : 0u, hints[0], hints[1], 1u});
  xcb_flush(c);
#else
  Q_UNUSED(window);
  Q_UNUSED(skip);
#endif
}

void markAsDock(QWidget* window) {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c || !window) return;
  const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
  if (type == XCB_ATOM_NONE || dock == XCB_ATOM_NONE) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, nativeId(window), type, XCB_ATOM_ATOM, 32, 1, &dock);
  xcb_flush(c);
#else
  Q_UNUSED(window);
#endif
}

#if TV_HAVE_XCB
namespace {
// Puts the window type `name` first among the window's types, or takes it out.
void putTypeFirst(QWidget* window, const char* name, bool first) {
  xcb_connection_t* c = connection();
  if (!c || !window || !window->windowHandle()) return;
  const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t kind = atom(c, name);
  if (type == XCB_ATOM_NONE || kind == XCB_ATOM_NONE) return;
  const xcb_window_t id = nativeId(window);
  const QList<xcb_atom_t> before = atomList(c, id, type);
  QList<xcb_atom_t> types = before;
  types.removeAll(kind);
  if (first) types.prepend(kind);
  if (types == before) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.constData());
  xcb_flush(c);
}

// Marks the dialog's native window as a dialog as it shows (a show event
// comes before the window is mapped, a new native window's too).
class MarksDialog : public QObject {
 public:
  explicit MarksDialog(QWidget* dialog) : QObject(dialog) { dialog->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent())
      putTypeFirst(static_cast<QWidget*>(watched), "_NET_WM_WINDOW_TYPE_DIALOG", true);
    return false;
  }
};
}  // namespace
#endif

void setUtility(QWidget* window, bool utility) {
#if TV_HAVE_XCB
  putTypeFirst(window, "_NET_WM_WINDOW_TYPE_UTILITY", utility);
#else
  Q_UNUSED(window);
  Q_UNUSED(utility);
#endif
}

void setDialogWithoutParent(QWidget* dialog) {
#if TV_HAVE_XCB
  if (!connection() || !dialog || !dialog->isWindow() || dialog->parentWidget()) return;
  if (dialog->windowHandle() && dialog->windowHandle()->transientParent()) return;
  for (QObject* child : dialog->children())
    if (dynamic_cast<MarksDialog*>(child)) return;
  const Qt::WindowFlags flags = dialog->windowFlags();
  // A plain window is transient for nothing; its type says what it is.
  if ((flags & Qt::WindowType_Mask) != Qt::Window) dialog->setWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Window);
  new MarksDialog(dialog);
#else
  Q_UNUSED(dialog);
#endif
}

void setOnAllDesktops(QWidget* window, bool all) {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c || !window || !window->windowHandle()) return;
  const xcb_window_t id = nativeId(window);
  const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
  if (desktopAtom == XCB_ATOM_NONE) return;
  const uint32_t desktop = all ? 0xFFFFFFFFu : currentDesktop(c);
  if (window->isVisible()) askWindowManager(c, id, desktopAtom, {desktop, 1u, 0u, 0u});
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
  xcb_flush(c);
#else
  Q_UNUSED(window);
  Q_UNUSED(all);
#endif
}

void setBaseSizeToSize(QWidget* window, const QSize& size) {
  if (!window || size.isEmpty()) return;
  window->setBaseSize(size);
  // The widget hands its base size on only to a native window that exists
  // already; a later one (made at the first show, or again when the stacking
  // flags change) keeps the QWindow's.
  if (QWindow* handle = window->windowHandle(); handle && handle->baseSize() != size) handle->setBaseSize(size);
}

#if TV_HAVE_XCB
namespace {
const char kBlurRegion[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
}  // namespace
#endif

bool blurBehindOffered() {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c) return false;
  // No client made the atom: nobody offers it.
  const xcb_atom_t blur = atom(c, kBlurRegion, true);
  if (blur == XCB_ATOM_NONE) return false;
  xcb_list_properties_reply_t* reply = xcb_list_properties_reply(c, xcb_list_properties(c, rootWindow(c)), nullptr);
  bool offered = false;
  if (reply) {
    const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
    for (int i = 0; i < xcb_list_properties_atoms_length(reply) && !offered; ++i) offered = atoms[i] == blur;
  }
  free(reply);
  return offered;
#else
  return false;
#endif
}

void setBlurBehind(QWidget* window, const std::optional<QRegion>& region) {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
  const xcb_window_t id = nativeId(window);
  // A withdrawal makes no atom: where no client made it, no window holds it
  // (and blurBehindOffered keeps its quick answer).
  const xcb_atom_t blur = atom(c, kBlurRegion, !region);
  if (blur == XCB_ATOM_NONE) return;
  if (!region) {
    xcb_delete_property(c, id, blur);
  } else {
    // x, y, width and height of each rectangle, in the window's own pixels.
    const qreal ratio = window->devicePixelRatioF();
    QList<uint32_t> data;
    for (const QRect& r : *region) {
      const QRect pixels(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
                         QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
      data << uint32_t(pixels.x()) << uint32_t(pixels.y()) << uint32_t(pixels.width()) << uint32_t(pixels.height());
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, blur, XCB_ATOM_CARDINAL, 32, uint32_t(data.size()),
                        data.constData());
  }
  xcb_flush(c);
#else
  Q_UNUSED(window);
  Q_UNUSED(region);
#endif
}

std::optional<QList<QRect>> blurBehindRequest(QWidget* window) {
#if TV_HAVE_XCB
  xcb_connection_t* c = connection();
  if (!c || !window || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const xcb_atom_t blur = atom(c, kBlurRegion, true);
  if (blur == XCB_ATOM_NONE) return std::nullopt;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, nativeId(window), blur, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
  std::optional<QList<QRect>> out;
  if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    QList<QRect> rects;
    for (int i = 0; i + 3 < xcb_get_property_value_length(reply) / 4; i += 4)
      rects.append(QRect(int(data[i]), int(data[i + 1]), int(data[i + 2]), int(data[i + 3])));
    out = rects;
  }
  free(reply);
  return out;
#else
  Q_UNUSED(window);
  return std::nullopt;
#endif
}

bool compositorRunning() {
#if TV_HAVE_XCB
  // Decided once: a compositor that comes or goes later changes nothing here.
  static const bool running = [] {
    xcb_connection_t* c = connection();
    if (!c) return true;
    const xcb_atom_t cm = atom(c, "_NET_WM_CM_S0");
    if (cm == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cm), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
  }();
  return running;
#else
  return true;
#endif
}

}  // namespace tv::WindowHints
