// Modules switched on while the application runs: the real bundles, loaded
// off by the host, each given an item of its own from the settings; the item
// draws its module at once, as it does at start-up.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/kit/VKMCompactForm.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Color.h"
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
  std::unique_ptr<HostApplication> app;
};

TEST_F(LiveModules, AModuleSwitchedOnDrawsAtOnce) {
  const QStringList bundles = QString::fromUtf8(TV_LIVE_BUNDLES).split(u'|', Qt::SkipEmptyParts);
  if (bundles.isEmpty()) GTEST_SKIP() << "no module bundles built";
  makeAppBundle();
  // A laptop, so that the battery module loads too.
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  QStringList ids;
  QVariantMap status;
  for (const QString& path : bundles) {
    const QString name = QFileInfo(path).fileName();
    copyTree(path, frameworksPlugIns() + u'/' + name);
    const QString id = QStringLiteral("com.brantholm.") + QFileInfo(path).completeBaseName();
    ids << id;
    status.insert(id, qint64(2));
  }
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
  const QStringList bundles = QString::fromUtf8(TV_LIVE_BUNDLES).split(u'|', Qt::SkipEmptyParts);
  if (bundles.isEmpty()) GTEST_SKIP() << "no module bundles built";
  makeAppBundle();
  qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  QVariantMap status;
  for (const QString& path : bundles) {
    const QString name = QFileInfo(path).fileName();
    copyTree(path, frameworksPlugIns() + u'/' + name);
    status.insert(QStringLiteral("com.brantholm.") + QFileInfo(path).completeBaseName(), qint64(0));
  }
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

}  // namespace
