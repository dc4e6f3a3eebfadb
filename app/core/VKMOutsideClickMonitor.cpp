#include "app/core/VKMOutsideClickMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#if TV_HAVE_XCB_XINPUT
#include <xcb/xinput.h>

#include "platform/gui/X11.h"
#endif

namespace {
#if TV_HAVE_XCB_XINPUT
using tv::x11::connection;

// The extension's opcode, 0 without XInput 2.
uint8_t xinputOpcode(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
  if (!ext || !ext->present) return 0;
  return ext->major_opcode;
}

// Raw presses of the master devices on the root window: every press on the display.
// (Qt keeps its own selection for all devices; masks are per device id.)
// The selection is the connection's, not a monitor's: one panel's monitor
// going must not deafen another's, so it is held while any monitor lives.
int gMonitors = 0;

void selectRawPresses(xcb_connection_t* c, bool on) {
  struct {
    xcb_input_event_mask_t head;
    uint32_t mask;
  } mask{};
  mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
  mask.head.mask_len = 1;
  mask.mask = on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u;
  xcb_input_xi_select_events(c, tv::x11::rootWindow(c), 1, &mask.head);
  xcb_flush(c);
}
#endif
}  // namespace

bool VKMOutsideClickMonitor::isAvailable() {
#if TV_HAVE_XCB_XINPUT
  xcb_connection_t* c = connection();
  return c && xinputOpcode(c) != 0;
#else
  return false;
#endif
}

VKMOutsideClickMonitor::VKMOutsideClickMonitor(Handler handler) : handler_(std::move(handler)) {
#if TV_HAVE_XCB_XINPUT
  if (!isAvailable()) return;
  if (gMonitors++ == 0) selectRawPresses(connection(), true);
  selected_ = true;
  QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

VKMOutsideClickMonitor::~VKMOutsideClickMonitor() {
#if TV_HAVE_XCB_XINPUT
  if (!selected_) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  if (--gMonitors > 0) return;
  if (xcb_connection_t* c = connection()) selectRawPresses(c, false);
#endif
}

bool VKMOutsideClickMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if TV_HAVE_XCB_XINPUT
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
  auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
  static const uint8_t opcode = xinputOpcode(connection());
  if (ge->extension != opcode || ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return false;
  const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
  // Buttons 4 to 7 are the wheel, not clicks.
  if (raw->detail < 1 || raw->detail > 3) return false;
  // Raw events carry no position; the handler runs once Qt has the event in hand.
  Handler handler = handler_;
  QTimer::singleShot(0, qApp, [handler] { handler(QCursor::pos()); });
#else
  Q_UNUSED(eventType);
  Q_UNUSED(message);
#endif
  return false;
}
