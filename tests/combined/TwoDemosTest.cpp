// Two demo bundles combined, through the host's start-up: one tray pixmap as
// wide as the layout, refreshed each interval; a drag in the combined window
// and a Shift-drag in the strip reorder them, and both orders outlive the
// application.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScopeGuard>

#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMCombinedStatusItemView.h"
#include "app/core/VKMCombinedWindowView.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMOutsideClickMonitor.h"
#include "app/core/VKMWindow.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/StripPresenter.h"
#include "tests/host/HostSupport.h"
#include "tests/status/FakeTray.h"

namespace {

const QString kDemo = QStringLiteral("com.brantholm.vkmDemo");
const QString kDemo2 = QStringLiteral("com.brantholm.vkmDemo2");
const QString kCombined = vkmhost::kCombinedWindowId;

QStringList stored(const char* key) {
  QStringList out;
  for (const QVariant& v : VKMUserDefaults::getValueFromThePrefDico(QString::fromLatin1(key)).toList())
    out.append(v.toString());
  return out;
}

class TwoDemos : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    tv::Clock::setCurrent(&clock);
    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    sni = new tv::SniPresenter;
    sni->setTrayHost(tvtest::wideTray());
    tv::StatusBar::systemStatusBar()->setPresenter(sni);
  }
  void TearDown() override {
    app.reset();
    tv::StatusBar::systemStatusBar()->setPresenter(new tv::HeadlessPresenter);
    watcher.reset();
    tv::Clock::setCurrent(nullptr);
    HostTest::TearDown();
  }
  // A copy of a bundle of the build's test bundles in the application's plug-in folder.
  void install(const QString& name) {
    tvtest::copyBundle(QStringLiteral(TV_TEST_BUNDLES "/") + name + QStringLiteral(".vkmbundle3"), frameworksPlugIns(),
                       name);
  }
  void launch() {
    app = std::make_unique<HostApplication>();
    app->start({});
    combo = app->mainController()->comboController();
  }
  VKMCombinedStatusItemView* statusView() const {
    return qobject_cast<VKMCombinedStatusItemView*>(combo->combinedStatusItemView());
  }
  QWidget* bar(const QString& id) const {
    return qobject_cast<QWidget*>(statusView()->statusItemViews().value(id).value<QObject*>());
  }
  tv::StatusItem* item() const { return combo->comboForIdentifier(kCombined)->menubarStatusItem(); }

  tv::ManualClock clock;
  std::unique_ptr<tvtest::FakeWatcher> watcher;
  tvtest::FakeHost host;
  tv::SniPresenter* sni = nullptr;
  std::unique_ptr<HostApplication> app;
  VKMComboController* combo = nullptr;
};

TEST_F(TwoDemos, ShareOneItemAndKeepBothOrdersAcrossARestart) {
  makeAppBundle();
  install(QStringLiteral("vkmDemo"));
  install(QStringLiteral("vkmDemo2"));
  setModuleStatus({{kDemo, qint64(0)}, {kDemo2, qint64(0)}});
  launch();
  ASSERT_EQ(combo->comboIdentifiers(), QStringList{kCombined});
  ASSERT_EQ(statusView()->viewOrderArray(), (QStringList{kDemo, kDemo2}));
  const double w1 = tv::View::frameOf(bar(kDemo)).width(), w2 = tv::View::frameOf(bar(kDemo2)).width();
  ASSERT_GT(w1, 0);

  // One item on the tray, its pixmap as wide as the two views and the gap.
  const tv::StatusNotifierItem* notifier = sni->notifierItem(item());
  ASSERT_TRUE(notifier);
  const QString service = notifier->serviceName();
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(service); }));
  EXPECT_EQ(watcher->registered.size(), 1);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.iconPixmap(service).value(0).width == int(w1 + 16 + w2); }));
  host.listen(service);
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(50), vkmhost::kSlideCombinedSpacing);
  tv::NotificationCenter::defaultCenter().post(vkmhost::kUpdateCombinedSpacing, qint64(50));
  ASSERT_TRUE(tvtest::waitFor([&] { return host.iconPixmap(service).value(0).width == int(w1 + 8 + w2); }));

  // Each interval the modules refresh and the next rendering shows it.
  const int icons = host.count("NewIcon");
  const QByteArray before = host.iconPixmap(service).value(0).bytes;
  clock.advance(2.0);
  tvtest::settle();
  clock.advance(2.0);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewIcon") > icons; }));
  EXPECT_NE(host.iconPixmap(service).value(0).bytes, before);

  // The combined window: demo2 on top; dragged below demo.
  combo->openWindowForBundleIdentifier(kCombined);
  auto* windowView = qobject_cast<VKMCombinedWindowView*>(combo->combinedWindowView());
  ASSERT_TRUE(windowView && windowView->window()->isVisible());
  ASSERT_EQ(windowView->activeViewsOrder(), (QStringList{kDemo2, kDemo}));
  windowView->layoutSubtreeIfNeeded();
  auto drag = [&](QEvent::Type type, double yFromTop) {
    const QPointF p = windowView->contentCombinedView()->mapTo(windowView, QPointF(100, yFromTop));
    QMouseEvent e(type, p, windowView->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(windowView, &e);
  };
  const double top = windowView->contentCombinedView()->frame().height() / 2;  // two containers of one height
  drag(QEvent::MouseButtonPress, 10);
  drag(QEvent::MouseMove, 10 + top + 5);
  drag(QEvent::MouseButtonRelease, 10 + top + 5);
  EXPECT_EQ(stored(VKMCombinedWindowView::OrderingKey), (QStringList{kDemo2, kDemo}));
  combo->comboForIdentifier(kCombined)->closeWindow();

  // The strip window: demo Shift-dragged to the right of demo2.
  auto* strip = new tv::StripPresenter;
  tv::StatusBar::systemStatusBar()->setPresenter(strip);
  sni = nullptr;
  tvtest::spin(0);
  const QRect r = strip->itemRect(item());
  ASSERT_EQ(r.width(), int(w1 + 8 + w2));
  auto press = [&](QEvent::Type type, double x) {
    const QPointF p(r.x() + x, 11);
    QMouseEvent e(type, p, strip->window()->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(strip->window(), &e);
  };
  press(QEvent::MouseButtonPress, 5);
  press(QEvent::MouseMove, 5 + w1 + 1);
  press(QEvent::MouseButtonRelease, 5 + w1 + 1);
  EXPECT_EQ(stored(VKMCombinedStatusItemView::OrderingKey), (QStringList{kDemo2, kDemo}));
  EXPECT_FALSE(combo->comboForIdentifier(kCombined)->window());

  // A restart reads both orders back.
  app.reset();
  tvtest::spin(0);
  launch();
  EXPECT_EQ(statusView()->viewOrderArray(), (QStringList{kDemo2, kDemo}));
  EXPECT_LT(tv::View::frameOf(bar(kDemo2)).x(), tv::View::frameOf(bar(kDemo)).x());
  auto* view = qobject_cast<VKMCombinedWindowView*>(combo->combinedWindowView());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->activeViewsOrder(), (QStringList{kDemo, kDemo2}));
}

// On a tray like GNOME's (squares with labels, each new one at the left end,
// a menu prepared for each square it takes in) under Xwayland, where a menu
// of ours the tray shows closes the open panel: a module switched on or off
// while the combined panel is open makes squares anew, which the tray takes
// in. The panel stays open (it closed 11 of 13 times on GNOME's Wayland
// session), under its square where the row moved it.
TEST_F(TwoDemos, SwitchingAModuleOnOrOffLeavesTheOpenPanelUnderItsSquare) {
  tv::TrayHost gnomeLike{QStringLiteral("gnome-like"), false, true, true, true, true};
  gnomeLike.squarePitch = 30;
  sni->setTrayHost(gnomeLike);
  watcher->preparesMenus = true;
  VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::Cover);
  const auto noCover = qScopeGuard([] { VKMOutsideClickMonitor::setKindOverride(VKMOutsideClickMonitor::Kind::None); });
  makeAppBundle();
  install(QStringLiteral("vkmDemo"));
  install(QStringLiteral("vkmDemo2"));
  setModuleStatus({{kDemo, qint64(0)}, {kDemo2, qint64(2)}});
  launch();
  // The square showing a module, once the tray prepared its menu.
  const auto square = [&](const QString& id) -> QString {
    for (const tv::StatusNotifierItem* entry : sni->notifierItems(item()))
      if (item()->compactKey(entry->part()) == id && watcher->sequenceOf("prepare", entry->serviceName()) >= 0)
        return entry->serviceName();
    return {};
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return !square(kDemo).isEmpty(); }));
  host.call(square(kDemo), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {450, 12});
  VKMMenubarItemController* combined = combo->comboForIdentifier(kCombined);
  ASSERT_TRUE(tvtest::waitFor([&] { return combined->window() && combined->window()->isVisible(); }));
  ASSERT_EQ(combined->window()->geometry().left(), 448);

  const struct {
    const char* what;
    qint64 demo2;
    int left;  // demo2's square comes and goes on its right: demo's moves a pitch
  } steps[] = {{"switched on", 0, 448 - 30}, {"switched off", 2, 448}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    setModuleStatus({{kDemo, qint64(0)}, {kDemo2, step.demo2}});
    tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
    // The tray took in the squares made anew, and prepared their menus.
    ASSERT_TRUE(tvtest::waitFor([&] {
      return (step.demo2 == 2 || !square(kDemo2).isEmpty()) && !square(kDemo).isEmpty() && !sni->isAnnouncing();
    }));
    tvtest::settle();
    ASSERT_TRUE(combined->window() && combined->window()->isVisible());
    EXPECT_EQ(combined->window()->geometry().left(), step.left);
  }
}

}  // namespace
