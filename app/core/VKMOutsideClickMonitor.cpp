#include "app/core/VKMOutsideClickMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "platform/gui/Session.h"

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

const char kCoverName[] = "VKMOutsideClickCover";

std::optional<VKMOutsideClickMonitor::Kind> gKindOverride;

// One rectangle of the cover: an override-redirect window that shows nothing
// and takes the presses over it. (In GNOME's Wayland session one over a whole
// screen got none; each of these leaves the panel free.)
class CoverWindow : public QWidget {
 public:
  explicit CoverWindow(VKMOutsideClickMonitor::Handler pressed)
      : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                             Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
        pressed_(std::move(pressed)) {
    setObjectName(QLatin1String(kCoverName));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (!(e->button() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) return;
    // The handler may end the monitor, and this window with it.
    VKMOutsideClickMonitor::Handler handler = pressed_;
    const QPoint at = e->globalPosition().toPoint();
    QTimer::singleShot(0, qApp, [handler, at] { handler(at); });
  }

 private:
  VKMOutsideClickMonitor::Handler pressed_;
};

}  // namespace

void VKMOutsideClickMonitor::setKindOverride(Kind kind) {
  gKindOverride = kind == Kind::None ? std::nullopt : std::optional<Kind>(kind);
}

VKMOutsideClickMonitor::Kind VKMOutsideClickMonitor::kindHere() {
  if (gKindOverride) return *gKindOverride;
  // Xwayland hears presses only over X windows: ours, laid over the screens.
  if (tv::session::isXwayland()) return Kind::Cover;
#if TV_HAVE_XCB_XINPUT
  xcb_connection_t* c = connection();
  if (c && xinputOpcode(c) != 0) return Kind::RawPresses;
#endif
  return Kind::None;
}

VKMOutsideClickMonitor::VKMOutsideClickMonitor(Handler handler, QWidget* panel)
    : handler_(std::move(handler)), kind_(kindHere()) {
  if (kind_ == Kind::Cover) {
    // Our windows coming, going, moving or resizing change what it covers.
    qApp->installEventFilter(this);
    for (QScreen* screen : QGuiApplication::screens()) followScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
      followScreen(screen);
      scheduleCover();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &VKMOutsideClickMonitor::scheduleCover);
    setPanel(panel);
    return;
  }
#if TV_HAVE_XCB_XINPUT
  if (kind_ != Kind::RawPresses) return;
  if (gMonitors++ == 0) selectRawPresses(connection(), true);
  selected_ = true;
  QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

VKMOutsideClickMonitor::~VKMOutsideClickMonitor() {
  for (const QPointer<QWidget>& w : std::as_const(cover_)) {
    if (!w) continue;
    w->hide();
    // It may be the window whose press ends the monitor.
    w->deleteLater();
  }
#if TV_HAVE_XCB_XINPUT
  if (!selected_) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  if (--gMonitors > 0) return;
  if (xcb_connection_t* c = connection()) selectRawPresses(c, false);
#endif
}

void VKMOutsideClickMonitor::followScreen(QScreen* screen) {
  // A desktop panel that comes, goes or moves changes the usable area alone.
  connect(screen, &QScreen::geometryChanged, this, &VKMOutsideClickMonitor::scheduleCover);
  connect(screen, &QScreen::availableGeometryChanged, this, &VKMOutsideClickMonitor::scheduleCover);
}

void VKMOutsideClickMonitor::setPanel(QWidget* panel) {
  if (panel_ == panel) return;
  panel_ = panel;
  if (kind_ == Kind::Cover) updateCover();
}

bool VKMOutsideClickMonitor::isCover(const QWidget* window) {
  return window && window->objectName() == QLatin1String(kCoverName);
}

QList<QWidget*> VKMOutsideClickMonitor::coverWindows() const {
  QList<QWidget*> out;
  for (const QPointer<QWidget>& w : cover_)
    if (w) out.append(w);
  return out;
}

bool VKMOutsideClickMonitor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !isCover(w)) scheduleCover();
      }
      break;
    default:
      break;
  }
  return false;
}

void VKMOutsideClickMonitor::scheduleCover() {
  if (coverPending_) return;
  coverPending_ = true;
  // Once the burst of a showing or a fitting is in.
  QTimer::singleShot(0, this, [this] { updateCover(); });
}

QList<QRect> VKMOutsideClickMonitor::coverOf(const QScreen* screen, const QWidget* panel) {
  if (!screen || !panel || !panel->isVisible()) return {};
  // The desktop's own panels stay free: a tray there tells of clicks on our
  // items itself, and a double click on another of them must reach it.
  const QRect usable = screen->availableGeometry().isEmpty() ? screen->geometry() : screen->availableGeometry();
  QRegion region(usable.intersected(screen->geometry()));
  // Our own windows are no outside (the panel, the strip, an alert it
  // raised); menus and tool tips lie above the cover anyway.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen) || isCover(w)) continue;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
    region -= w->frameGeometry();
  }
  return QList<QRect>(region.begin(), region.end());
}

void VKMOutsideClickMonitor::updateCover() {
  coverPending_ = false;
  // Each screen's rectangles are its own: Qt maps a window by the scale of
  // the one screen it lies on, so none may reach over two.
  QList<QPair<QPointer<QScreen>, QRect>> pieces;
  for (QScreen* screen : QGuiApplication::screens())
    for (const QRect& rect : coverOf(screen, panel_)) pieces.append({screen, rect});
  cover_.removeAll(nullptr);
  if (pieces == pieces_ && cover_.size() >= pieces.size()) return;
  pieces_ = pieces;
  covered_ = QRegion();
  while (cover_.size() < pieces.size()) cover_.append(new CoverWindow(handler_));
  for (qsizetype i = 0; i < cover_.size(); ++i) {
    QWidget* w = cover_[i];
    if (i >= pieces.size()) {
      w->hide();
      continue;
    }
    const auto& [screen, rect] = pieces[i];
    covered_ += rect;
    if (screen && w->screen() != screen) {
      // Moved to another screen: placed anew by that screen's scale.
      w->hide();
      w->setScreen(screen);
    }
    w->setGeometry(rect);
    if (!w->isVisible()) w->show();
  }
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
