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

#include <cstdlib>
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

// A property of the window that holds 32-bit values (window ids, atoms).
QList<quint32> words(QWidget* window, const char* name, xcb_atom_t type) {
  QList<quint32> out;
  xcb_connection_t* c = connection();
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->windowHandle()->winId()), atom(name), type, 0, 64), nullptr);
  if (reply && reply->format == 32) {
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
    out = QList<quint32>(v, v + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return out;
}

bool isMapped(quint32 id) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), id), nullptr);
  const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
  free(reply);
  return mapped;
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

// An alert belongs to no window of ours. Qt made it transient for its own
// unmapped client-leader window, and GNOME's window manager warned of an
// invalid WM_TRANSIENT_FOR at each one ("No terminal is installed", the
// settings file's windows): it names no parent now, and says it is a dialog.
TEST(AlertsX11, AnAlertNamesNoWindowThatIsNotShownAsItsParent) {
  if (tvtest::x11Display().isEmpty() || !connection()) GTEST_SKIP() << "no X server (Xvfb) here to show an alert on";
  tv::AlertPresenter::setRecording(false);
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing ? "a second alert" : "the first alert");
    tv::AlertPresenter::show({"No terminal is installed", "", {}, -1, tv::Alert::Icon::Application});
    QPointer<QMessageBox> box = shownBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(tvtest::waitFor([&] { return box->windowHandle() && box->windowHandle()->isExposed(); }));
    for (quint32 parent : words(box, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW))
      EXPECT_TRUE(isMapped(parent)) << "WM_TRANSIENT_FOR names window " << parent << ", which is not shown";
    const QList<quint32> types = words(box, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    box->close();
    ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
  }
}

#else

TEST(AlertsX11, ClosedFromItsTitleBarItIsTheUsersAnswer) { GTEST_SKIP() << "built without xcb"; }
TEST(AlertsX11, AnAlertNamesNoWindowThatIsNotShownAsItsParent) { GTEST_SKIP() << "built without xcb"; }

#endif
