// Global hot keys on a real X server (Xvfb, started by the test main): grabs
// reach the centre through XTEST presses (xdotool), once per press, with
// NumLock on, after unregistering, shared between identifiers and after a
// keyboard-layout switch. Without an X server or the tools the tests skip.
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"
#include "tests/hotkeys/HotKeysSupport.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QWindow>
#include <QProcess>
#include <QStandardPaths>

#if TV_HAVE_XCB_KEYSYMS
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#endif

namespace {

using namespace tv::shortcut;

using hktest::shortcutValue;
using hktest::Target;


bool run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  return p.waitForFinished(tvtest::kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool press(const QString& keys) { return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

class HotKeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tvtest::x11Display().isEmpty() || QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "no X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool missing";
    ASSERT_TRUE(center().isGrabbing());
  }
  void TearDown() override {
    for (tv::HotKey* hotKey : center().allHotKeys()) center().unregisterHotKey(hotKey);
    tvtest::spin(50);
  }
  static tv::HotKeyCenter& center() { return tv::HotKeyCenter::sharedCenter(); }
  tv::HotKey* add(const QString& id, const QVariantMap& value) {
    auto* hotKey = new tv::HotKey(id, value, &target, "act:");
    center().registerHotKey(hotKey);
    return hotKey;
  }
  // Presses `keys` and waits for `count` firings in all, then a little more
  // for any that should not come.
  void pressAndSettle(const QString& keys, int count) {
    ASSERT_TRUE(press(keys));
    tvtest::waitFor([&] { return target.fired.size() >= count; });
    tvtest::spin(200);
  }
  Target target;
};

TEST_F(HotKeysX11, FiresOncePerPressAndNotAfterUnregistering) {
  tv::HotKey* k = add("test.k", shortcutValue("k", 'k', kControl | kOption));
  pressAndSettle("ctrl+alt+k", 1);
  EXPECT_EQ(target.fired, QStringList{"test.k"});
  // Other modifiers or none are not the shortcut.
  pressAndSettle("ctrl+k", 1);
  pressAndSettle("k", 1);
  EXPECT_EQ(target.fired.size(), 1);

  center().unregisterHotKey(k);
  pressAndSettle("ctrl+alt+k", 1);
  EXPECT_EQ(target.fired.size(), 1);
}

#if TV_HAVE_XCB_KEYSYMS
xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}
xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

TEST_F(HotKeysX11, AutoRepeatPairFiresNothing) {
  add("test.k", shortcutValue("k", 'k', kControl | kOption));
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection());
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'k');
  ASSERT_NE(codes, nullptr);
  const xcb_keycode_t code = codes[0];
  free(codes);
  xcb_key_symbols_free(symbols);

  const auto feed = [&](uint8_t type, xcb_timestamp_t time) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = time;
    event.root = event.event = rootWindow();
    event.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2;  // NumLock on as well
    return center().nativeEventFilter("xcb_generic_event_t", &event, nullptr);
  };
  EXPECT_TRUE(feed(XCB_KEY_PRESS, 1000));
  EXPECT_EQ(target.fired.size(), 1);
  // The key held: the server sends a release and a press with one timestamp.
  feed(XCB_KEY_RELEASE, 1500);
  EXPECT_TRUE(feed(XCB_KEY_PRESS, 1500));
  feed(XCB_KEY_RELEASE, 1530);
  EXPECT_TRUE(feed(XCB_KEY_PRESS, 1530));
  EXPECT_EQ(target.fired.size(), 1);
  // Let go, then a new press.
  feed(XCB_KEY_RELEASE, 1600);
  feed(XCB_KEY_PRESS, 2400);
  EXPECT_EQ(target.fired.size(), 2);
  feed(XCB_KEY_RELEASE, 2500);
}

TEST_F(HotKeysX11, FiresWithNumLockOn) {
  add("test.k", shortcutValue("k", 'k', kControl | kOption));
  ASSERT_TRUE(press("Num_Lock"));
  tvtest::spin(100);
  xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), rootWindow()), nullptr);
  ASSERT_NE(pointer, nullptr);
  const bool numLock = pointer->mask & XCB_MOD_MASK_2;
  free(pointer);
  pressAndSettle("ctrl+alt+k", 1);
  press("Num_Lock");
  if (!numLock) GTEST_SKIP() << "NumLock did not lock on this server";
  EXPECT_EQ(target.fired, QStringList{"test.k"});
}
#endif

TEST_F(HotKeysX11, SharedCombinationKeepsItsGrabForTheOther) {
  tv::HotKey* module = add("hotkey.com.x.cpu", shortcutValue("j", 'j', kControl | kShift));
  add("utility", shortcutValue("j", 'j', kControl | kShift));
  pressAndSettle("ctrl+shift+j", 2);
  EXPECT_EQ(target.fired.size(), 2);
  center().unregisterHotKey(module);
  target.fired.clear();
  pressAndSettle("ctrl+shift+j", 1);
  EXPECT_EQ(target.fired, QStringList{"utility"});
}

TEST_F(HotKeysX11, LayoutSwitchMovesTheGrab) {
  if (QStandardPaths::findExecutable("setxkbmap").isEmpty()) GTEST_SKIP() << "setxkbmap missing";
  add("test.z", shortcutValue("z", 'z', kControl | kOption));
  pressAndSettle("ctrl+alt+z", 1);
  ASSERT_EQ(target.fired.size(), 1);
  // The German layout swaps the keys of Y and Z.
  ASSERT_TRUE(run("setxkbmap", {"de"}));
  // The new grab comes once the application has heard of the new layout:
  // until then Z goes to nobody, so it is pressed again until it arrives.
  ASSERT_TRUE(tvtest::waitFor([&] {
    return press("ctrl+alt+z") && tvtest::waitFor([&] { return target.fired.size() >= 2; }, 500);
  }));
  tvtest::spin(200);
  EXPECT_EQ(target.fired.size(), 2);
  pressAndSettle("ctrl+alt+y", 2);
  EXPECT_EQ(target.fired.size(), 2);
  run("setxkbmap", {"us"});
  tvtest::spin(300);
}

TEST_F(HotKeysX11, RecorderTakesTheTypedCombination) {
  tv::ShortcutRecorder recorder;
  recorder.setAllowedModifierFlags(0x9e0000, 0, false);
  recorder.resize(recorder.sizeHint());
  recorder.show();
  ASSERT_TRUE(tvtest::waitFor([&] { return recorder.isVisible() && recorder.windowHandle()->isExposed(); }));
  ASSERT_TRUE(recorder.beginRecording());
  ASSERT_TRUE(press("ctrl+alt+k"));
  ASSERT_TRUE(tvtest::waitFor([&] { return !recorder.isRecording(); }));
  EXPECT_EQ(recorder.objectValue().toMap(), shortcutValue("k", 'k', kControl | kOption));
}

}  // namespace

