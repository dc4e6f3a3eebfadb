// A tray's clicks on a real X server (Xvfb, 1600x1000, with openbox), the
// tray a stand-in on the test's bus: the combined item shows as squares of
// one item, and a press on the tray is heard (XInput 2) before the tray
// reports its click. ctest runs it at 100 % and at 200 % (At100.*, At200.*;
// the tray tells places in the screen's pixels). Without the server, the
// window manager, xdotool or XInput 2 the tests skip, saying why.
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMOutsideClickMonitor.h"
#include "platform/gui/View.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StatusNotifierItem.h"
#include "tests/status/FakeTray.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>
#include <memory>
#include <optional>

#if TV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace {

// Whether a window manager has taken the screen (EWMH's check window).
bool windowManagerRuns() {
#if TV_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  if (!atom) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool runs = reply && xcb_get_property_value_length(reply) == 4;
  free(reply);
  free(atom);
  return runs;
#else
  return false;
#endif
}

QImage square(qreal ratio) {
  QImage image(QSize(22, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::darkCyan);
  return image;
}

class TrayClicksX11 : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    if (tvtest::x11Display().isEmpty() || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
#if !TV_HAVE_XCB
    GTEST_SKIP() << "built without xcb";
#endif
    if (!tvtest::windowManagerMissing().isEmpty())
      GTEST_SKIP() << "no window manager: " << tvtest::windowManagerMissing().toStdString();
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    if (VKMOutsideClickMonitor::kindHere() != VKMOutsideClickMonitor::Kind::RawPresses)
      GTEST_SKIP() << "the X server reports no raw presses (XInput 2)";
    QScreen* screen = QGuiApplication::primaryScreen();
    ratio = screen->devicePixelRatio();
    if (screen->geometry().width() * ratio < 1300) GTEST_SKIP() << "the screen is narrower than 1300 pixels";
    ASSERT_TRUE(tvtest::waitFor(windowManagerRuns)) << "the window manager never took the screen";

    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    auto* presenter = new tv::SniPresenter;
    // A tray of squares, telling places in the screen's pixels.
    presenter->setTrayHost(tv::TrayHost{QStringLiteral("stand-in"), false, false});
    presenter->setUnreadLimit(10 * tvtest::kPatienceMs);
    tv::StatusBar::systemStatusBar()->setPresenter(presenter);

    // The combined item: as wide as several modules' views, one square each.
    item = std::make_unique<VKMMenubarItemController>();
    item->setBundleIdentifier(QStringLiteral("com.brantholm.combinedwindow"));
    item->setStatusItemContentView(bar.get());
    item->setWindowContentView(panel.get());
    tv::StatusItem* status = item->menubarStatusItem();
    status->setCompactForm({[] { return 2; }, [](int, qreal r) { return square(r); }, {}, {}, {}, {},
                            [](int part) { return part == 0 ? QStringLiteral("cpu") : QStringLiteral("disk"); }});
    ASSERT_TRUE(tvtest::waitFor([&] {
      services.clear();
      for (const tv::StatusNotifierItem* sni : presenter->notifierItems(status))
        if (watcher->registered.contains(sni->serviceName())) services << sni->serviceName();
      return services.size() == 2;
    }));
  }
  void TearDown() override {
    item.reset();
    tv::StatusBar::systemStatusBar()->setPresenter(new tv::HeadlessPresenter);
    watcher.reset();
  }

  // The tray's Activate on a square at a point in the screen's pixels, once
  // the item has taken the click.
  void activate(int part, const QPoint& pixels) {
    QSignalSpy clicked(item->menubarStatusItem(), &tv::StatusItem::clicked);
    host.call(services[part], "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
              {pixels.x(), pixels.y()});
    ASSERT_TRUE(tvtest::waitFor([&] { return clicked.size() == 1; }));
    tvtest::settle();
  }
  // A press and release on the screen at a point in its pixels, once the
  // outside-click rule has heard it.
  void pressOnTheTray(const QPoint& pixels) {
    int heard = 0;
    VKMOutsideClickMonitor counter([&](const QPoint&) { ++heard; });
    QProcess run;
    run.start("xdotool", {"mousemove", QString::number(pixels.x()), QString::number(pixels.y()), "click", "1"});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(tvtest::waitFor([&] { return run.state() == QProcess::NotRunning; }));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(tvtest::waitFor([&] { return heard > 0; }));
    tvtest::settle();
  }
  // The open panel's left and right edges in the screen's pixels; none
  // while no panel shows.
  std::optional<std::pair<int, int>> panelEdges() const {
    QWidget* window = item->window();
    if (!window || !window->isVisible()) return std::nullopt;
    const QRect g = window->geometry();
    return std::pair{qRound(g.left() * ratio), qRound((g.right() + 1) * ratio)};
  }
  bool panelUnder(int x) const {
    const auto edges = panelEdges();
    return edges && edges->first <= x && x <= edges->second;
  }

  qreal ratio = 1;
  std::unique_ptr<tvtest::FakeWatcher> watcher;
  tvtest::FakeHost host;
  QStringList services;
  std::unique_ptr<tv::View> bar = std::make_unique<tv::View>(QRectF(0, 0, 200, 22));
  std::unique_ptr<tv::View> panel = std::make_unique<tv::View>(QRectF(0, 0, 270, 200));
  std::unique_ptr<VKMMenubarItemController> item;
};

std::string described(const std::optional<std::pair<int, int>>& edges) {
  return edges ? "a panel from x " + std::to_string(edges->first) + " to " + std::to_string(edges->second)
               : std::string("no panel");
}

// With a square's panel open, a click on another square (its press heard
// first, then the tray's Activate) moves the panel under that square; a
// click on that square then closes it, and it stays closed. The click on
// another square used to be taken as the close: no panel at all.
TEST_F(TrayClicksX11, AClickOnAnotherSquareMovesThePanelThere) {
  activate(0, QPoint(300, 10));
  ASSERT_TRUE(panelUnder(300)) << "after a click on the first square: " << described(panelEdges());

  pressOnTheTray(QPoint(1100, 10));
  activate(1, QPoint(1100, 10));
  EXPECT_TRUE(panelUnder(1100)) << "after a click on another square: " << described(panelEdges());

  pressOnTheTray(QPoint(1100, 10));
  activate(1, QPoint(1100, 10));
  EXPECT_FALSE(panelEdges()) << "after a click on the square of the panel: " << described(panelEdges());
}

}  // namespace
