// Panels and the strip on a real X server (Xvfb, started by the test main):
// they stay out of taskbars and pagers, across a change of native window; the
// application-style window keeps its entry. Without an X server the tests skip.
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMOutsideClickMonitor.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowContentView.h"
#include "app/core/VKMWindowController.h"
#include "app/services/MHPreferenceContentView.h"
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "platform/core/Clock.h"
#include "platform/gui/WindowHints.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StripPresenter.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <optional>

#if TV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#endif
#if TV_HAVE_XCB_XINPUT
#include <xcb/xinput.h>
#endif

namespace {

// The names of the window's _NET_WM_STATE atoms.
QStringList netWmState(QWidget* window) {
  QStringList names;
#if TV_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window) return names;
  xcb_intern_atom_reply_t* state = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 13, "_NET_WM_STATE"), nullptr);
  if (!state) return names;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->windowHandle()->winId()), state->atom, XCB_ATOM_ATOM, 0, 64),
      nullptr);
  free(state);
  if (reply) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
      xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
      if (name)
        names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
      free(name);
    }
  }
  free(reply);
#else
  Q_UNUSED(window);
#endif
  return names;
}

#if TV_HAVE_XCB
// A window property of the window's native window, as 32-bit words.
QList<quint32> words(QWidget* window, const char* name, xcb_atom_t type) {
  QList<quint32> out;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window || !window->windowHandle()) return out;
  xcb_intern_atom_reply_t* property =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
  if (!property) return out;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->windowHandle()->winId()), property->atom, type, 0, 64), nullptr);
  free(property);
  if (reply && reply->format == 32) {
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
    out = QList<quint32>(v, v + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return out;
}

QString atomName(xcb_atom_t a) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(x11->connection(), xcb_get_atom_name(x11->connection(), a), nullptr);
  QString out = name ? QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)) : QString();
  free(name);
  return out;
}

bool isMapped(quint32 id) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(x11->connection(), xcb_get_window_attributes(x11->connection(), id), nullptr);
  const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  free(reply);
  return mapped;
}
#endif

bool skipsTaskbar(QWidget* window) {
  const QStringList state = netWmState(window);
  return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
         state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
}

// The window's WM_NORMAL_HINTS as 18 words (ICCCM), empty when it has none.
QList<quint32> normalHints(QWidget* window) {
  QList<quint32> words;
#if TV_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window) return words;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, xcb_window_t(window->windowHandle()->winId()), XCB_ATOM_WM_NORMAL_HINTS,
                       XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  if (reply && xcb_get_property_value_length(reply) == 18 * 4) {
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
    words = QList<quint32>(v, v + 18);
  }
  free(reply);
#else
  Q_UNUSED(window);
#endif
  return words;
}

// The item draws a red block `width` points wide.
void drawRedBlock(tv::StatusItem& item, int width) {
  item.setRenderer([width](qreal ratio) {
    QImage image(QSize(width, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    image.setDevicePixelRatio(ratio);
    return image;
  });
}

class WindowsX11 : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    if (tvtest::x11Display().isEmpty() || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
#if !TV_HAVE_XCB
    GTEST_SKIP() << "built without xcb";
#endif
  }
};

// Panels are utility windows that stay out of taskbars and pagers, and name
// no parent: as transient windows without one (Qt::Tool) they named Qt's
// unmapped client-leader window, and GNOME's window manager warned of an
// invalid WM_TRANSIENT_FOR at every opening. The application-style window
// is a normal one with a taskbar entry.
TEST_F(WindowsX11, PanelsAndTheStripSkipTheTaskbarTheApplicationWindowDoesNot) {
  VKMWindowController controller;
  ASSERT_TRUE(controller.initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
  VKMWindow* window = controller.window();
  ASSERT_TRUE(window);
  auto isPanel = [&](bool panel) -> ::testing::AssertionResult {
#if TV_HAVE_XCB
    for (quint32 parent : words(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW))
      if (!isMapped(parent)) return ::testing::AssertionFailure() << "WM_TRANSIENT_FOR names a window not shown";
    QStringList types;
    for (quint32 type : words(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)) types << atomName(type);
    const QString utility = QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY");
    if (panel ? types.value(0) != utility : types.contains(utility))
      return ::testing::AssertionFailure() << "types " << types.join(u' ').toStdString();
#endif
    if (skipsTaskbar(window) != panel)
      return ::testing::AssertionFailure() << "state " << netWmState(window).join(' ').toStdString();
    return ::testing::AssertionSuccess();
  };
  window->setWindowMode(0);
  window->openWindow();
  tvtest::settle();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(isPanel(true));
  // Mode changes while shown, and pinning, make a new native window or keep it.
  const struct {
    qint64 mode;
    bool floating;
  } cases[] = {{2, false}, {1, false}, {1, true}, {2, false}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " floating " << c.floating);
    window->setIsFloating(c.floating);
    window->setWindowMode(c.mode);
    tvtest::settle();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(isPanel(c.mode != 2));
  }
  // Closed and opened again: the window manager forgot the state meanwhile.
  window->closeWindow();
  window->setWindowMode(0);
  window->openWindow();
  tvtest::settle();
  EXPECT_TRUE(isPanel(true));
  controller.cleanHouse();

  tv::StatusItem item(30);
  drawRedBlock(item, 30);
  tv::StripPresenter strip;
  strip.addItem(&item);
  tvtest::settle();
  ASSERT_TRUE(strip.window()->isVisible());
  EXPECT_TRUE(skipsTaskbar(strip.window()));
}

// The shared colour panel belongs to the window of the well that opens it:
// without a parent window it named Qt's unmapped client-leader window.
TEST_F(WindowsX11, TheColourPanelNamesTheWindowOfItsWell) {
#if TV_HAVE_XCB
  QWidget owner;
  owner.resize(200, 100);
  auto* well = new KPColorWell(QRectF(10, 10, 67, 24), &owner);
  well->initcontrol();
  owner.show();
  tvtest::settle();
  well->handleMouseUpInButtonRect();
  QColorDialog* panel = KPColorWell::sharedColorPanel();
  ASSERT_TRUE(tvtest::waitFor([&] { return panel->isVisible(); }));
  tvtest::settle();
  EXPECT_EQ(words(panel, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW),
            QList<quint32>{quint32(owner.windowHandle()->winId())});
  panel->close();
#endif
}

// A window manager that keeps to the size steps Qt asks for (openbox does)
// gives a window its base size plus whole steps. Under a fractional scale a
// step is 2 pixels: an odd size must still be a whole number of steps from the
// base, or the window loses a row and a column.
::testing::AssertionResult getsItsWholeSize(QWidget* window) {
  const QList<quint32> hints = normalHints(window);
  if (hints.size() != 18) return ::testing::AssertionFailure() << "no size hints";
  enum : quint32 { USSize = 2, PSize = 8, MinSize = 16, ResizeInc = 64, BaseSize = 256 };
  const quint32 flags = hints[0];
  if (!(flags & (USSize | PSize))) return ::testing::AssertionFailure() << "no size asked for";
  for (int axis : {0, 1}) {
    const int wanted = int(hints[3 + axis]);
    const int step = (flags & ResizeInc) ? qMax(1, int(hints[9 + axis])) : 1;
    // ICCCM: without a base size the minimum stands in for it.
    const int base = (flags & BaseSize) ? int(qint32(hints[15 + axis])) : (flags & MinSize) ? int(hints[5 + axis]) : 0;
    if (base + (wanted - base) / step * step != wanted)
      return ::testing::AssertionFailure() << (axis ? "height " : "width ") << wanted << ", step " << step
                                           << ", base " << base;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(WindowsX11, TheStripGetsItsWholeSize) {
  tv::StatusItem item(31);
  drawRedBlock(item, 31);
  tv::StripPresenter strip;
  strip.addItem(&item);
  tvtest::settle();
  EXPECT_TRUE(getsItsWholeSize(strip.window()));
  item.setLength(44);  // a new width sends new hints
  tvtest::settle();
  EXPECT_TRUE(getsItsWholeSize(strip.window()));
}

TEST_F(WindowsX11, PanelsGetTheirWholeSize) {
  VKMWindowController controller;
  ASSERT_TRUE(controller.initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
  VKMWindow* window = controller.window();
  ASSERT_TRUE(window);
  window->setWindowMode(0);
  window->setFrame(QRectF(200, 200, 271, 263), false);  // sized before its first showing
  window->openWindow();
  tvtest::settle();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(getsItsWholeSize(window));
  // Resized while shown, and shown again as a new native window (a mode change).
  window->setFrame(QRectF(200, 200, 270, 300), true);
  tvtest::settle();
  EXPECT_TRUE(getsItsWholeSize(window));
  window->setWindowMode(1);
  tvtest::settle();
  EXPECT_TRUE(getsItsWholeSize(window));
  controller.cleanHouse();
}

// The keys the X server holds down now, by keycode.
QList<int> keysHeld() {
  QList<int> held;
#if TV_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return held;
  xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!keymap) return held;
  for (int code = 8; code < 256; ++code)
    if (keymap->keys[code / 8] & (1 << (code % 8))) held << code;
  free(keymap);
#endif
  return held;
}

// Escape sent to the preferences window by a tool, as accessibility tools and
// `xdotool key --window` send it (the press through XTEST while the window
// has the focus, the release to the window), closes it and leaves no key
// held in the X server, whose repeats would close every window of ours the
// moment it took the focus; a panel opened afterwards stays open.
TEST_F(WindowsX11, EscapeSentToThePreferencesLeavesNoKeyHeld) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(keysHeld().isEmpty());
  QMainWindow preferences;
  auto* content = new MHPreferenceContentView;
  content->resize(300, 200);
  preferences.setCentralWidget(content);
  preferences.show();
  preferences.activateWindow();
  content->setFocus();
  ASSERT_TRUE(tvtest::waitFor([&] { return QGuiApplication::focusWindow() == preferences.windowHandle(); }));

  QProcess xdotool;
  xdotool.start("xdotool", {"key", "--window", QString::number(preferences.winId()), "Escape"});
  ASSERT_TRUE(xdotool.waitForStarted());
  ASSERT_TRUE(tvtest::waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  ASSERT_TRUE(tvtest::waitFor([&] { return !preferences.isVisible(); }));
  EXPECT_TRUE(keysHeld().isEmpty()) << "held: " << keysHeld().size();

  VKMWindowController controller;
  ASSERT_TRUE(controller.initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
  VKMWindow* panel = controller.window();
  panel->setWindowMode(1);
  panel->openWindow();
  ASSERT_TRUE(tvtest::waitFor([&] { return QGuiApplication::focusWindow() == panel->windowHandle(); }));
  // A held key repeats after the server's delay (660 ms by default).
  tvtest::spin(1500);
  EXPECT_TRUE(panel->isVisible());
  controller.cleanHouse();
  if (!keysHeld().isEmpty()) QProcess::execute("xdotool", {"keyup", "Escape"});
}

// `xdotool ARGS...` run to its end.
void xdotool(const QStringList& arguments) {
  QProcess run;
  run.start("xdotool", arguments);
  ASSERT_TRUE(run.waitForStarted());
  ASSERT_TRUE(tvtest::waitFor([&] { return run.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// A click at a point of the screen, as a user's on another application.
void clickAt(const QPoint& point) {
  xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

// Every item keeps a monitor of presses while its panel is open (and after a
// change of its window mode): one of them going must leave the others
// hearing. It took the display's selection of presses with it, and the
// next panel stayed open after clicks on the desktop.
TEST_F(WindowsX11, EachOutsideClickMonitorHearsPressesWhileItLives) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  if (!VKMOutsideClickMonitor::isAvailable()) GTEST_SKIP() << "no XInput 2";
  int first = 0, second = 0;
  auto older = std::make_unique<VKMOutsideClickMonitor>([&](const QPoint&) { ++first; });
  VKMOutsideClickMonitor newer([&](const QPoint&) { ++second; });
  clickAt(QPoint(640, 600));
  ASSERT_TRUE(tvtest::waitFor([&] { return first == 1 && second == 1; }, 10000));
  older.reset();
  clickAt(QPoint(600, 500));
  EXPECT_TRUE(tvtest::waitFor([&] { return second == 2; }, 10000));
}

// Whether the display sends this client the raw button presses of every
// pointer (the outside-click monitor's selection on the root window).
bool hearsEveryPress() {
#if TV_HAVE_XCB_XINPUT
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_input_xi_get_selected_events_reply_t* reply =
      xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, root), nullptr);
  bool hears = false;
  if (reply)
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply); it.rem; xcb_input_event_mask_next(&it))
      if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0 &&
          (xcb_input_event_mask_mask(it.data)[0] & XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS))
        hears = true;
  free(reply);
  return hears;
#else
  return false;
#endif
}

// Every press of the display reaches an item that watches for outside
// clicks: a fresh item, and one whose mode changed, hear none until a panel
// opens. Items used to listen from their creation on.
TEST_F(WindowsX11, NoPressReachesAnItemWhosePanelIsClosed) {
#if !TV_HAVE_XCB_XINPUT
  GTEST_SKIP() << "built without XInput 2";
#endif
  if (!VKMOutsideClickMonitor::isAvailable()) GTEST_SKIP() << "no XInput 2";
  sitest::HeadlessItem h;
  EXPECT_FALSE(hearsEveryPress()) << "a fresh item";
  h.item->setWindowMode(1);
  h.item->setWindowMode(0);
  EXPECT_FALSE(hearsEveryPress()) << "after a mode change";
  h.presenter->click(h.item->menubarStatusItem(), QPoint(400, 22));
  ASSERT_TRUE(h.item->window() && h.item->window()->isVisible());
  EXPECT_TRUE(hearsEveryPress()) << "with its panel open";
  h.item->closeWindow();
  EXPECT_FALSE(hearsEveryPress()) << "once its panel closed";
}

// A tray reports a click over D-Bus, and the panel may open before the
// press of that click reaches the outside-click rule: that press, on the
// item, leaves the panel open; a press there later, or elsewhere, closes it.
TEST_F(WindowsX11, ThePressThatOpenedThePanelDoesNotCloseIt) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  if (!VKMOutsideClickMonitor::isAvailable()) GTEST_SKIP() << "no XInput 2";
  sitest::HeadlessItem h;
  tv::ManualClock& clock = h.clock;
  tv::HeadlessPresenter* presenter = h.presenter;
  VKMMenubarItemController& item = *h.item;
  {
    // Told when a press has been handed to the monitors (this one is asked
    // first: the newest filter runs first).
    int presses = 0;
    auto pressed = [&](const QPoint& at) {
      const int before = presses;
      clickAt(at);
      ASSERT_TRUE(tvtest::waitFor([&] { return presses > before; }, 10000));
      tvtest::settle();
    };
    // The headless item lies above the point its click gives, as in the strip.
    const QPoint under(400, 22), onItem(400, 11);
    presenter->click(item.menubarStatusItem(), under);
    ASSERT_TRUE(item.window() && item.window()->isVisible());
    VKMOutsideClickMonitor counter([&](const QPoint&) { ++presses; });
    pressed(onItem);
    EXPECT_TRUE(item.window() && item.window()->isVisible()) << "closed by the press that opened it";

    clock.advance(1.0);
    pressed(onItem);
    EXPECT_FALSE(item.window() && item.window()->isVisible()) << "a later press on the item";

    clock.advance(1.0);  // a click just after an outside close is that close's
    presenter->click(item.menubarStatusItem(), under);
    ASSERT_TRUE(item.window() && item.window()->isVisible());
    pressed(QPoint(640, 600));
    EXPECT_FALSE(item.window() && item.window()->isVisible()) << "a press elsewhere";
  }
}

#if TV_HAVE_XCB
// Marks the root window as KWin's blur effect does while it is loaded, or
// takes the mark off.
void offerBlur(bool offered) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
  xcb_intern_atom_reply_t* blur = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  ASSERT_TRUE(blur);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  if (offered)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, blur->atom, XCB_ATOM_CARDINAL, 32, 0, nullptr);
  else
    xcb_delete_property(c, root, blur->atom);
  free(blur);
  xcb_flush(c);
}
#endif

// A see-through panel asks for the blur behind its outline where the
// compositor offers it, again on each new native window; an opaque panel, or
// one where nobody offers it, asks for none, and its tint thickens instead.
TEST_F(WindowsX11, ASeeThroughPanelAsksForTheBlurWhereItIsOffered) {
#if TV_HAVE_XCB
  VKMWindowContentView::setCompositingOverride(1);  // Xvfb has no compositor
  offerBlur(true);
  VKMWindowController controller;
  ASSERT_TRUE(controller.initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName)));
  VKMWindow* window = controller.window();
  VKMWindowContentView* content = window->contentView();
  ASSERT_TRUE(window && content);
  window->setWindowMode(0);
  window->setFrame(QRectF(200, 200, 270, 300), false);
  window->openWindow();
  tvtest::settle();
  ASSERT_TRUE(window->isVisible());
  // The outline's rows: its corners are cut, its middle whole.
  const auto asked = [&] {
    const auto request = tv::WindowHints::blurBehindRequest(window);
    const QSize pixels = window->size() * window->devicePixelRatioF();
    if (!request) return QRegion();
    if (request->isEmpty()) return QRegion(QRect(QPoint(0, 0), pixels));  // the whole window
    QRegion region;
    for (const QRect& r : *request) region += r;
    return region;
  };
  const auto coversTheOutline = [&] {
    const QRegion region = asked();
    const QSize pixels = window->size() * window->devicePixelRatioF();
    return region.contains(QPoint(pixels.width() / 2, pixels.height() / 2)) &&
           region.contains(QPoint(pixels.width() / 2, 0)) && !region.contains(QPoint(0, 0)) &&
           region.boundingRect() == QRect(QPoint(0, 0), pixels);
  };
  EXPECT_TRUE(coversTheOutline());
  EXPECT_TRUE(content->vibrancyView()->isBlurred());
  window->setWindowMode(1);  // a new native window
  tvtest::settle();
  EXPECT_TRUE(coversTheOutline());
  content->setIsWindowTransparency(false);
  EXPECT_TRUE(asked().isEmpty());
  content->setIsWindowTransparency(true);
  EXPECT_TRUE(coversTheOutline());
  window->closeWindow();
  offerBlur(false);
  window->openWindow();
  tvtest::settle();
  EXPECT_TRUE(asked().isEmpty());
  EXPECT_FALSE(content->vibrancyView()->isBlurred());
  controller.cleanHouse();
  VKMWindowContentView::setCompositingOverride(-1);
#endif
}

#if TV_HAVE_XCB
// Sets the root window's _NET_WORKAREA as a window manager does for a
// desktop panel, or takes it off.
void setWorkArea(const std::optional<QRect>& area) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const char name[] = "_NET_WORKAREA";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  ASSERT_TRUE(atom);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  if (area) {
    const quint32 words[] = {quint32(area->x()), quint32(area->y()), quint32(area->width()), quint32(area->height())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 32, 4, words);
  } else {
    xcb_delete_property(c, root, atom->atom);
  }
  free(atom);
  xcb_flush(c);
}
#endif

// A desktop panel that comes or goes while a panel of ours is open changes
// the screen's usable area alone: the outside-click cover leaves the
// desktop's panel free at once (its tray must get its clicks), and covers
// its place again once it went. It followed only the screens' sizes.
TEST_F(WindowsX11, TheCoverFollowsTheDesktopsPanelsAsTheyCome) {
#if TV_HAVE_XCB
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect whole = screen->geometry();
  const QRect withBar = whole.adjusted(0, 30, 0, 0);
  setWorkArea(std::nullopt);
  ASSERT_TRUE(tvtest::waitFor([&] { return screen->availableGeometry() == whole; }));
  VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::Cover);
  sitest::HeadlessItem h;
  h.presenter->click(h.item->menubarStatusItem(), QPoint(400, 60));
  VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::None);
  ASSERT_TRUE(h.item->window() && h.item->window()->isVisible());
  const QRect bar(whole.left(), whole.top(), whole.width(), 30);
  const auto covered = [] {
    QRegion region;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (VKMOutsideClickMonitor::isCover(w) && w->isVisible()) region += w->geometry();
    return region;
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return covered().contains(bar.center()); }));
  setWorkArea(withBar);
  ASSERT_TRUE(tvtest::waitFor([&] { return screen->availableGeometry() == withBar; }));
  EXPECT_TRUE(tvtest::waitFor([&] { return !covered().intersects(bar); })) << "the desktop's panel came";
  setWorkArea(std::nullopt);
  ASSERT_TRUE(tvtest::waitFor([&] { return screen->availableGeometry() == whole; }));
  EXPECT_TRUE(tvtest::waitFor([&] { return covered().contains(bar.center()); })) << "the desktop's panel went";
  h.item->closeWindow();
#endif
}

}  // namespace
