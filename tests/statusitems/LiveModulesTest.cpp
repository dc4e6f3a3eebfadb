// Modules switched on while the application runs: the real bundles, loaded
// off by the host, each given an item of its own from the settings; the item
// draws its module at once, as it does at start-up.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/kit/VKMCompactForm.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Color.h"
#include "platform/menu/Menu.h"
#include "platform/status/HeadlessPresenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

class LiveModules : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The application's named colours, which the menu-bar views draw in.
    tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
  }
  void TearDown() override {
    app.reset();
    tv::NamedColors::setMainResourcesResolver({});
    HostTest::TearDown();
  }
  static int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 20;
    return n;
  }
  // Puts the bundles of a "|"-separated list into the application's
  // plug-ins; their module ids (none where none is built).
  QStringList installBundles(const char* list) {
    QStringList ids;
    for (const QString& path : QString::fromUtf8(list).split(u'|', Qt::SkipEmptyParts)) {
      copyTree(path, frameworksPlugIns() + u'/' + QFileInfo(path).fileName());
      ids << QStringLiteral("com.brantholm.") + QFileInfo(path).completeBaseName();
    }
    return ids;
  }
  std::unique_ptr<HostApplication> app;
};

TEST_F(LiveModules, AModuleSwitchedOnDrawsAtOnce) {
  makeAppBundle();
  const QStringList ids = installBundles(TV_LIVE_BUNDLES);
  if (ids.isEmpty()) GTEST_SKIP() << "no module bundles built";
  // A laptop, so that the battery module loads too.
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  QVariantMap status;
  for (const QString& id : ids) status.insert(id, qint64(2));
  setModuleStatus(status);
  app = std::make_unique<HostApplication>();
  app->start({});
  // The switched-off modules settle first, as in a session that has run a while.
  tvtest::spin(1000);
  tvtest::settle();
  auto* presenter = dynamic_cast<tv::HeadlessPresenter*>(tv::StatusBar::systemStatusBar()->presenter());
  ASSERT_TRUE(presenter);
  VKMComboController* combo = app->mainController()->comboController();
  ASSERT_TRUE(combo->comboIdentifiers().isEmpty());
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    status.insert(id, qint64(1));
    setModuleStatus(status);
    tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
    VKMMenubarItemController* item = combo->comboForIdentifier(id);
    ASSERT_TRUE(item);
    QWidget* view = item->statusItemContentView();
    ASSERT_TRUE(view);
    // Its first refresh has laid it out: a menu bar's height, drawn in the item
    // and in the square a tray shows.
    EXPECT_TRUE(tvtest::waitFor([&] { return inkedPixels(presenter->lastImage(item->menubarStatusItem())) > 10; }));
    EXPECT_EQ(view->height(), 22) << view->width();
    EXPECT_GT(view->width(), 0);
    const QImage square = VKMCompactForm::render(view, 2);
    EXPECT_GT(inkedPixels(square), 10) << square.width() << "x" << square.height();
  }
}

// Every panel spans the combined window: all are laid out for one width. The
// Bluetooth list was 300 wide, the others 270; in a window with it the
// window was 300 wide, and every other panel's values and the disk bar
// stopped 30 points short of its right edge.
TEST_F(LiveModules, EveryPanelSpansTheCombinedWindow) {
  makeAppBundle();
  const QStringList ids = installBundles(TV_LIVE_BUNDLES);
  if (ids.isEmpty()) GTEST_SKIP() << "no module bundles built";
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  QVariantMap status;
  for (const QString& id : ids) status.insert(id, qint64(0));
  setModuleStatus(status);
  // The application window.
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(2), QStringLiteral("vkmApplicationType"));
  app = std::make_unique<HostApplication>();
  app->start({});
  VKMComboController* combo = app->mainController()->comboController();
  combo->openWindowForBundleIdentifier(vkmhost::kCombinedWindowId);
  VKMMenubarItemController* item = combo->comboForIdentifier(vkmhost::kCombinedWindowId);
  ASSERT_TRUE(item && item->window());
  QWidget* window = item->window();
  ASSERT_TRUE(window->isVisible());
  tvtest::spin(500);
  tvtest::settle();
  const QVariantMap containers = combo->combinedWindowView()->property("combinedWindowViews").toMap();
  ASSERT_EQ(containers.size(), status.size());
  for (auto it = containers.cbegin(); it != containers.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    auto* container = qobject_cast<QWidget*>(it.value().value<QObject*>());
    ASSERT_TRUE(container);
    QWidget* panel = container->property("moduleView").value<QWidget*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), window->width());
    // What it shows reaches its right edge, less a margin.
    int right = 0;
    for (QWidget* part : panel->findChildren<QWidget*>())
      if (part->isVisibleTo(panel) && part->width() > 0)
        right = std::max(right, part->mapTo(panel, QPoint(part->width(), 0)).x());
    EXPECT_GE(right, panel->width() - 12) << "of " << panel->width();
  }
}

// What is wrong in a menu and the menus under it: two separators in a row,
// or a title that trails off in three dots where every other says "…".
void menuFaults(const tv::Menu* menu, const QString& where, QStringList* faults) {
  bool afterSeparator = false;
  for (const tv::MenuItem* item : menu->items()) {
    if (item->isHidden()) continue;
    if (item->isSeparatorItem()) {
      if (afterSeparator) *faults << where + QStringLiteral(": two separators in a row");
      afterSeparator = true;
      continue;
    }
    afterSeparator = false;
    if (item->title().endsWith(QStringLiteral("..."))) *faults << where + QStringLiteral(": \"") + item->title() + u'"';
    if (const tv::Menu* sub = item->submenu()) menuFaults(sub, where + QStringLiteral(" > ") + item->title(), faults);
  }
}

// Every menu the application builds, with every module built (and one that
// offers no utilities): one ellipsis style, and no separator follows another.
TEST_F(LiveModules, EveryMenuHasOneEllipsisStyleAndNoDoubleSeparator) {
  makeAppBundle();
  QStringList ids = installBundles(TV_ALL_BUNDLES);
  if (ids.isEmpty()) GTEST_SKIP() << "no module bundles built";
  // A laptop with fans, so that every module loads.
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/laptop")).toUtf8());
  addDemo(frameworksPlugIns(), QStringLiteral("vkmDemo"), {{"CFBundleIdentifier", "com.x.plain"}});
  ids << QStringLiteral("com.x.plain");
  // Half of them in the combined item, half with items of their own.
  QVariantMap status;
  for (qsizetype i = 0; i < ids.size(); ++i) status.insert(ids[i], qint64(i % 2));
  setModuleStatus(status);
  app = std::make_unique<HostApplication>();
  app->start({});
  VKMMainController* main = app->mainController();
  VKMComboController* combo = main->comboController();
  ASSERT_EQ(main->modules().size(), ids.size());

  QStringList faults;
  menuFaults(main->appMenu(), QStringLiteral("application menu"), &faults);
  menuFaults(main->mainMenu(), QStringLiteral("menu bar"), &faults);
  const std::unique_ptr<tv::Menu> dock(combo->menuForDockIcon());
  menuFaults(dock.get(), QStringLiteral("dock menu"), &faults);
  for (const QString& id : combo->comboIdentifiers()) {
    VKMMenubarItemController* item = combo->comboForIdentifier(id);
    ASSERT_TRUE(item);
    if (item->statusMenu()) menuFaults(item->statusMenu(), id + QStringLiteral(" item"), &faults);
    if (item->prefMenu()) menuFaults(item->prefMenu(), id + QStringLiteral(" window menu"), &faults);
  }
  for (const QString& id : ids) {
    const std::unique_ptr<tv::Menu> window(combo->prefStandaloneMenu(id));
    menuFaults(window.get(), id + QStringLiteral(" own window menu"), &faults);
    auto* module = qobject_cast<VKMGenericModuleController*>(main->modules().value(id).value<QObject*>());
    ASSERT_TRUE(module) << id.toStdString();
    if (auto* options = qobject_cast<tv::Menu*>(module->moduleMenuOption()))
      menuFaults(options, id + QStringLiteral(" options"), &faults);
    if (auto* utilities = qobject_cast<tv::Menu*>(module->moduleMenuPref()))
      menuFaults(utilities, id + QStringLiteral(" utilities"), &faults);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

}  // namespace
