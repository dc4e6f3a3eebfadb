// The whole path with the demo module on its own status item: one
// StatusNotifierItem on the bus, a pixmap as wide as the module's view, Activate
// opening and closing the panel under the point, the context menu; on a scaled
// screen too (ctest runs the scaled test again at 200 % on a 1600 x 1000
// screen, Scaled200.*).
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayHost.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMWindow.h"
#include "tests/host/HostSupport.h"
#include "tests/status/FakeTray.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/status/HeadlessPresenter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <cmath>

namespace {

const QString kDemo = QStringLiteral("com.brantholm.vkmDemo");
const QString kCombined = QStringLiteral("com.brantholm.combinedwindow");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kMenuIface = QStringLiteral("com.canonical.dbusmenu");

// The item's menu as a tray reads it.
tv::DBusMenuLayoutItem menuOf(tvtest::FakeHost& host, const QString& service) {
  const QDBusMessage reply = host.call(service, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()});
  tv::DBusMenuLayoutItem layout;
  if (reply.arguments().size() >= 2) reply.arguments()[1].value<QDBusArgument>() >> layout;
  return layout;
}

// Chooses a menu entry as a tray does; once the item has seen it, true.
bool choose(tvtest::FakeHost& host, const QString& service, int id, tv::MenuItem* item) {
  QSignalSpy chosen(item, &tv::MenuItem::triggered);
  host.call(service, kMenuPath, kMenuIface, "Event",
            {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  return tvtest::waitFor([&] { return chosen.size() == 1; });
}

class DemoTray : public hosttest::HostTest {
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

TEST_F(DemoTray, TheDemoOnItsOwnItem) {
  makeAppBundle();
  addDemo(frameworksPlugIns(), QStringLiteral("vkmDemo"));
  setModuleStatus({{kDemo, qint64(1)}});
  app = std::make_unique<HostApplication>();
  app->start({});
  VKMComboController* combo = app->mainController()->comboController();
  ASSERT_EQ(combo->comboIdentifiers(), QStringList{kDemo});
  VKMMenubarItemController* item = combo->comboForIdentifier(kDemo);
  tv::StatusNotifierItem* sni = presenter->notifierItem(item->menubarStatusItem());
  ASSERT_TRUE(sni);
  const QString service = sni->serviceName();
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(service); }));
  EXPECT_EQ(watcher->registered.size(), 1);

  // The pixmap follows the view's length, 22 pixels high.
  const tv::SniPixmapList pixmaps = host.iconPixmap(service);
  ASSERT_FALSE(pixmaps.isEmpty());
  const int width = item->statusItemContentView()->width();
  EXPECT_GT(width, 0);
  EXPECT_EQ(pixmaps[0].width, width);
  EXPECT_EQ(pixmaps[0].height, 22);

  const QString path = QStringLiteral("/StatusNotifierItem");
  const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
  host.call(service, path, iface, "Activate", {300, 22});
  ASSERT_TRUE(tvtest::waitFor([&] { return item->window() && item->window()->isVisible(); }));
  const QRect g = item->window()->geometry();
  EXPECT_EQ(g.top(), 23);
  // A tray tells only the point: it stands for the item's left edge, the
  // panel's 2 points left of it.
  EXPECT_EQ(g.left(), 298);
  host.call(service, path, iface, "Activate", {300, 22});
  ASSERT_TRUE(tvtest::waitFor([&] { return !item->windowController(); }));

  // The context menu is the panel's: the application menu with the module's
  // utilities where its slot was, and no empty row.
  host.call(service, path, iface, "ContextMenu", {300, 22});
  ASSERT_TRUE(tvtest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(item->prefMenu());
  // Under an entry that shows the panel, for trays that open the menu on a click.
  EXPECT_EQ(popup->actions().size(), item->prefMenu()->numberOfItems() + 2);
  EXPECT_EQ(popup->actions().value(0)->text(), QStringLiteral("Show Demo module"));
  EXPECT_TRUE(popup->actions().value(1)->isSeparator());
  for (const QAction* action : popup->actions()) EXPECT_TRUE(action->isSeparator() || !action->text().isEmpty());
  popup->close();

  // GNOME's tray shows the menu itself on a click: the first entry opens the
  // panel at the item's place, and chosen again leaves it open.
  EXPECT_EQ(host.property(service, "Title").toString(), QStringLiteral("Demo · Tally Vane"));
  const tv::DBusMenuLayoutItem menu = menuOf(host, service);
  ASSERT_GE(menu.children.size(), 2);
  EXPECT_EQ(menu.children[0].properties.value("label").toString(), QStringLiteral("Show Demo module"));
  EXPECT_EQ(menu.children[1].properties.value("type").toString(), QStringLiteral("separator"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(choose(host, service, menu.children[0].id, item->statusMenu()->itemAtIndex(0)));
    ASSERT_TRUE(tvtest::waitFor([&] { return item->window() && item->window()->isVisible(); }));
  }
  EXPECT_EQ(item->window()->geometry().left(), 298);
  item->closeWindow();

  // A new window mode reaches the item and its next window.
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(2), QStringLiteral("vkmApplicationType"));
  tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMWindowModeChange"), qint64(2));
  EXPECT_EQ(item->windowMode(), 2);
  host.call(service, path, iface, "Activate", {300, 22});
  ASSERT_TRUE(tvtest::waitFor([&] { return item->window() && item->window()->isVisible(); }));
  EXPECT_EQ(item->window()->windowMode(), 2);
}

// Plasma's tray tells a click in the screen's pixels, LXQt's in its own points
// (scaled as ours): either way the panel opens under the click.
TEST_F(DemoTray, ThePanelAndTheMenuOpenUnderTheClickInPixelsOrPoints) {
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
  const QString path = QStringLiteral("/StatusNotifierItem");
  const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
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

    host.call(service, path, iface, "Activate", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([&] { return item->window() && item->window()->isVisible(); }));
    // The panel's left edge 2 points left of the click, its top 1 point under
    // it: in pixels, within a few of the click whatever the scale.
    const QRect g = item->window()->geometry();
    SCOPED_TRACE(QStringLiteral("ratio %1, panel at %2,%3 points").arg(ratio).arg(g.left()).arg(g.top()).toStdString());
    EXPECT_NEAR(g.left() * ratio, x, 12);
    EXPECT_LE(g.left() * ratio, x);
    EXPECT_NEAR(g.top() * ratio, y, 12);
    EXPECT_GT(g.top() * ratio, y);
    host.call(service, path, iface, "Activate", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([&] { return !item->windowController(); }));

    // The context menu pops up at the click.
    host.call(service, path, iface, "ContextMenu", told(x, y));
    ASSERT_TRUE(tvtest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NEAR(popup->geometry().left() * ratio, x, 2 * ratio);
    EXPECT_NEAR(popup->geometry().top() * ratio, y, 2 * ratio);
    popup->close();

    // A middle click elsewhere on the panel tells the item's place, in points.
    const int x2 = x + int(40 * ratio);
    host.call(service, path, iface, "SecondaryActivate", told(x2, y));
    tv::StatusItem* status = item->menubarStatusItem();
    ASSERT_TRUE(tvtest::waitFor([&] { return std::abs(status->anchorPoint().x() * ratio - x2) <= ratio; }));
    EXPECT_NEAR(status->anchorPoint().y() * ratio, y, ratio);
  }
}

}  // namespace
