// The panel's colour read off a real X server (Xvfb, started by the test
// main): a dock window drawn in a known colour with items over it wins over
// what the settings say, is followed when a settings daemon starts or
// changes its settings, and is not read while a window lies over it.
// Without an X server the tests skip.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>

#include "platform/status/PanelAppearance.h"
#include "platform/status/PanelPixels.h"
#include "tests/support/TestSupport.h"

#if TV_HAVE_XCB
#include <xcb/xcb.h>
#include <cstdlib>

#include "platform/gui/X11.h"

namespace {

xcb_connection_t* connection() { return tv::x11::connection(); }

xcb_atom_t atom(const char* name) { return tv::x11::atom(connection(), name); }

xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

// Waits until the server has done what was asked.
void sync() {
  xcb_connection_t* c = connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A plain window of one colour (the server paints its background).
xcb_window_t window(xcb_window_t parent, const QRect& r, const QColor& colour, bool overrideRedirect = false) {
  xcb_connection_t* c = connection();
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {colour.rgb() & 0xffffffu, overrideRedirect ? 1u : 0u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                    uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  return w;
}

// A panel along the top of the screen: a dock window with four items at its
// right end drawn white, as the items were drawn for a dark panel.
class FakePanel {
 public:
  explicit FakePanel(const QColor& colour) {
    xcb_connection_t* c = connection();
    panel_ = window(root(), QRect(0, 0, 1024, 28), colour);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    for (int i = 0; i < 4; ++i) xcb_map_window(c, window(panel_, QRect(900 + i * 28, 6, 16, 16), Qt::white));
    xcb_map_window(c, panel_);
    sync();
  }
  ~FakePanel() {
    xcb_destroy_window(connection(), panel_);
    sync();
  }
  // The panel restyled: drawn anew in another colour.
  void paint(const QColor& colour) {
    xcb_connection_t* c = connection();
    const uint32_t value = colour.rgb() & 0xffffffu;
    xcb_change_window_attributes(c, panel_, XCB_CW_BACK_PIXEL, &value);
    xcb_clear_area(c, 0, panel_, 0, 0, 0, 0);
    sync();
  }

 private:
  xcb_window_t panel_;
};

const QColor kLight(0xf6, 0xf5, 0xf4), kDark(0x35, 0x35, 0x35);

class PanelPixelsX11 : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    if (tvtest::x11Display().isEmpty() || !connection()) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(tv::PanelPixels::available());
  }
};

// Xfce's panel whose settings say dark (Adwaita in its dark mode) drawn
// light, as a theme the settings cannot see through draws it.
TEST_F(PanelPixelsX11, WhatThePanelDrawsWinsOverItsSettings) {
  QTemporaryDir config;
  tvtest::writeFile(config.filePath("gtk-3.0/settings.ini"),
                    "[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n");
  tvtest::ScopedEnv home("XDG_CONFIG_HOME", config.path());
  ASSERT_TRUE(tv::Appearance::isDarkColor(
      tv::PanelAppearance::xfcePanelColor({}, QString(), tv::PanelAppearance::Folders::fromEnvironment())));

  FakePanel drawn(kLight);
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("panel-6-systray"), false, false});
  EXPECT_TRUE(panel.isDrawnColor());
  EXPECT_EQ(panel.color(), kLight);
  EXPECT_EQ(panel.isDark(), std::optional<bool>(false));
}

// xfsettingsd started while the application runs (it takes the settings
// selection and says so on the root window), then changing a setting.
TEST_F(PanelPixelsX11, ASettingsDaemonStartingOrChangingItsSettingsIsFollowed) {
  FakePanel drawn(kLight);
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("panel-6-systray"), false, false});
  ASSERT_EQ(panel.color(), kLight);
  QSignalSpy changed(&panel, &tv::PanelAppearance::changed);

  drawn.paint(kDark);
  xcb_connection_t* c = connection();
  const xcb_window_t daemon = window(root(), QRect(-10, -10, 1, 1), Qt::black);
  const xcb_atom_t selection = atom("_XSETTINGS_S0");
  xcb_set_selection_owner(c, daemon, selection, XCB_CURRENT_TIME);
  xcb_client_message_event_t manager{};
  manager.response_type = XCB_CLIENT_MESSAGE;
  manager.format = 32;
  manager.window = root();
  manager.type = atom("MANAGER");
  manager.data.data32[0] = XCB_CURRENT_TIME;
  manager.data.data32[1] = selection;
  manager.data.data32[2] = daemon;
  xcb_send_event(c, 0, root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
  sync();
  ASSERT_TRUE(tvtest::waitFor([&] { return panel.color() == kDark; }, 10000));
  EXPECT_EQ(panel.isDark(), std::optional<bool>(true));
  EXPECT_FALSE(changed.isEmpty());

  drawn.paint(kLight);
  const char settings[] = "new settings";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, daemon, atom("_XSETTINGS_SETTINGS"), atom("_XSETTINGS_SETTINGS"), 8,
                      sizeof settings, settings);
  sync();
  ASSERT_TRUE(tvtest::waitFor([&] { return panel.color() == kLight; }, 10000));
  xcb_destroy_window(c, daemon);
  sync();
}

// A menu or a tool tip over the tray is no panel colour.
TEST_F(PanelPixelsX11, NothingIsReadWhileAWindowLiesOverTheTray) {
  FakePanel drawn(kLight);
  tv::PanelPixels pixels;
  ASSERT_EQ(pixels.color(), kLight);
  xcb_connection_t* c = connection();
  const xcb_window_t menu = window(root(), QRect(760, 10, 200, 150), Qt::black, true);
  xcb_map_window(c, menu);
  drawn.paint(kDark);
  EXPECT_FALSE(pixels.readNow());
  EXPECT_EQ(pixels.color(), kLight);
  xcb_unmap_window(c, menu);
  sync();
  EXPECT_TRUE(pixels.readNow());
  EXPECT_EQ(pixels.color(), kDark);
  xcb_destroy_window(c, menu);
  sync();
}

// A tool tip that stays while the pointer rests on an item, over the tray:
// a theme switched meanwhile is read from the panel beside it, and once a
// window over most of the tray goes, the panel is read again within a few
// seconds, not at the next recheck.
TEST_F(PanelPixelsX11, AWindowOverTheTrayHoldsUpNoSwitchForLong) {
  FakePanel drawn(kLight);
  tv::PanelPixels pixels;
  ASSERT_EQ(pixels.color(), kLight);
  xcb_connection_t* c = connection();
  // Over the lower third of the items, and on down the screen.
  const xcb_window_t tip = window(root(), QRect(880, 20, 150, 40), Qt::black, true);
  xcb_map_window(c, tip);
  drawn.paint(kDark);
  pixels.readSoon();
  EXPECT_TRUE(tvtest::waitFor([&] { return pixels.color() == kDark; }, 10000));
  xcb_destroy_window(c, tip);
  sync();

  // A menu over all of the items: nothing is read while it shows.
  const xcb_window_t menu = window(root(), QRect(600, 0, 424, 300), Qt::black, true);
  xcb_map_window(c, menu);
  drawn.paint(kLight);
  pixels.readSoon();
  tvtest::spin(tv::PanelPixels::LaterMs + 500);
  EXPECT_EQ(pixels.color(), kDark);
  xcb_unmap_window(c, menu);
  sync();
  // Well before the next recheck: no event follows a menu's going.
  static_assert(10000 < tv::PanelPixels::RecheckMs);
  EXPECT_TRUE(tvtest::waitFor([&] { return pixels.color() == kLight; }, 10000));
  xcb_destroy_window(c, menu);
  sync();
}

// The tray's own process shows an item's tool tip (Xfce's tray plug-in,
// while the pointer rests on an item): a window of that process larger than
// the plug-in's window in the panel, black, away from the tray.
TEST_F(PanelPixelsX11, TheTraysOwnToolTipIsNoPanel) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QProcess tray;
  tray.start(QStringLiteral(TV_NAME_OWNER), {QStringLiteral("org.kde.StatusNotifierWatcher")});
  ASSERT_TRUE(tray.waitForReadyRead(tvtest::kPatienceMs));
  const auto pid = uint32_t(tray.processId());
  xcb_connection_t* c = connection();
  const auto ownedByTray = [&](xcb_window_t w) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, w);
    return w;
  };
  FakePanel drawn(kLight);
  // The plug-in's window: a part of the panel, its items inside.
  const xcb_window_t plugIn = ownedByTray(window(root(), QRect(880, 0, 144, 28), kLight));
  const xcb_window_t tip = ownedByTray(window(root(), QRect(500, 300, 200, 60), Qt::black, true));
  sync();
  tv::PanelPixels pixels;
  EXPECT_EQ(pixels.color(), kLight);
  xcb_destroy_window(c, tip);
  xcb_destroy_window(c, plugIn);
  sync();
  tray.kill();
  tray.waitForFinished();
}

}  // namespace
#endif
