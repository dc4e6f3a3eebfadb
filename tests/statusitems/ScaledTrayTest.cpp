// On a scaled screen the panel and the menu open under a tray's click. Run at
// the screen's own scale, and by ctest again at 200 % on a 1600 x 1000 screen
// (Scaled200.*).
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMWindow.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayHost.h"
#include "tests/host/HostSupport.h"
#include "tests/status/FakeTray.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <cmath>

namespace {

const QString kDemo = QStringLiteral("com.brantholm.vkmDemo");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemIface = QStringLiteral("org.kde.StatusNotifierItem");

class ScaledTray : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    presenter = new tv::SniPresenter;
    presenter->setTrayHost(tvtest::wideTray());
    tv::StatusBar::systemStatusBar()->setPresenter(presenter);
  }
  void TearDown() override {
    app.reset();
    tv::StatusBar::systemStatusBar()->setPresenter(new tv::HeadlessPresenter);
    watcher.reset();
    HostTest::TearDown();
  }
  std::unique_ptr<tvtest::FakeWatcher> watcher;
  tvtest::FakeHost host;
  tv::SniPresenter* presenter = nullptr;
  std::unique_ptr<HostApplication> app;
};

// Plasma's tray tells a click in the screen's pixels, LXQt's in its own points
// (scaled as ours): either way the panel opens under the click.
TEST_F(ScaledTray, ThePanelAndTheMenuOpenUnderTheClickInPixelsOrPoints) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const qreal ratio = screen->devicePixelRatio();
  const QRect points = screen->geometry();
  ASSERT_EQ(points.topLeft(), QPoint(0, 0));
  // Where the tray is clicked, in pixels: three eighths across (a panel there
  // fits to its right), 40 pixels down.
  const int x = int(points.width() * ratio * 3 / 8), y = 40;

  makeAppBundle();
  addDemo(frameworksPlugIns(), QStringLiteral("vkmDemo"));
  setModuleStatus({{kDemo, qint64(1)}});
  app = std::make_unique<HostApplication>();
  app->start({});
  VKMMenubarItemController* item = app->mainController()->comboController()->comboForIdentifier(kDemo);
  ASSERT_TRUE(item);
  for (const bool pixels : {true, false}) {
    SCOPED_TRACE(pixels ? "a tray that tells pixels" : "a tray that tells points");
    tv::TrayHost tray = tvtest::wideTray();
    tray.placesInPixels = pixels;
    presenter->setTrayHost(tray);
    tv::StatusNotifierItem* sni = presenter->notifierItem(item->menubarStatusItem());
    ASSERT_TRUE(sni);
    const QString service = sni->serviceName();
    ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(service); }));
    // What the tray tells for that click.
    const auto told = [&](int px, int py) {
      return pixels ? QVariantList{px, py} : QVariantList{qRound(px / ratio), qRound(py / ratio)};
    };

    host.call(service, kItemPath, kItemIface, "Activate", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([&] { return item->window() && item->window()->isVisible(); }));
    // The panel's left edge 2 points left of the click, its top 1 point under
    // it: in pixels, within a few of the click whatever the scale.
    const QRect g = item->window()->geometry();
    SCOPED_TRACE(QStringLiteral("ratio %1, panel at %2,%3 points").arg(ratio).arg(g.left()).arg(g.top()).toStdString());
    EXPECT_NEAR(g.left() * ratio, x, 12);
    EXPECT_LE(g.left() * ratio, x);
    EXPECT_NEAR(g.top() * ratio, y, 12);
    EXPECT_GT(g.top() * ratio, y);
    host.call(service, kItemPath, kItemIface, "Activate", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([&] { return !item->windowController(); }));

    // The context menu pops up at the click.
    host.call(service, kItemPath, kItemIface, "ContextMenu", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NEAR(popup->geometry().left() * ratio, x, 2 * ratio);
    EXPECT_NEAR(popup->geometry().top() * ratio, y, 2 * ratio);
    popup->close();

    // A middle click elsewhere on the panel tells the item's place, in points.
    const int x2 = x + int(40 * ratio);
    host.call(service, kItemPath, kItemIface, "SecondaryActivate", told(x2, y));
    tv::StatusItem* status = item->menubarStatusItem();
    ASSERT_TRUE(tvtest::waitFor([&] { return std::abs(status->anchorPoint().x() * ratio - x2) <= ratio; }));
    EXPECT_NEAR(status->anchorPoint().y() * ratio, y, ratio);
  }
}

}  // namespace
