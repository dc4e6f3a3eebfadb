// An alert shown without waiting, on a real X server (Xvfb, started by the
// test main): closed from its title bar, as a window manager closes it, it
// is the user's answer. Without an X server the test skips.
#include "platform/desktop/Alert.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <optional>
#include <vector>

#if TV_HAVE_XCB
#include <xcb/xcb.h>

#include "platform/gui/X11.h"

namespace {

xcb_connection_t* connection() { return tv::x11::connection(); }

xcb_atom_t atom(const char* name) { return tv::x11::atom(connection(), name); }

// What a window manager sends when the user closes a window from its title bar.
void closeAsTheWindowManagerDoes(QWidget* window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = xcb_window_t(window->winId());
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection(), 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection());
}

QMessageBox* shownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

}  // namespace

TEST(AlertsX11, ClosedFromItsTitleBarItIsTheUsersAnswer) {
  if (tvtest::x11Display().isEmpty() || !connection()) GTEST_SKIP() << "no X server (Xvfb) here to show an alert on";
  tv::AlertPresenter::setRecording(false);
  QObject owner;
  std::vector<std::optional<int>> told;
  tv::AlertPresenter::show({"Kept", "", {"OK", "Later"}, 1, tv::Alert::Icon::Application}, &owner,
                           [&](std::optional<int> answer) { told.push_back(answer); });
  QPointer<QMessageBox> box = shownBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(tvtest::waitFor([&] { return box->windowHandle() && box->windowHandle()->isExposed(); }));
  closeAsTheWindowManagerDoes(box);
  ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
  EXPECT_EQ(told, std::vector<std::optional<int>>{1});
}

#else

TEST(AlertsX11, ClosedFromItsTitleBarItIsTheUsersAnswer) { GTEST_SKIP() << "built without xcb"; }

#endif
