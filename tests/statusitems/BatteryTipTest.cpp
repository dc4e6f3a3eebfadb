// The battery module's tooltip on the item that shows it: the real bundle on
// a fixture battery, loaded by the host, showing no text (display 2), so the
// charge and the time remaining are only in the tooltip; with its text shown,
// the item's tooltip still carries the value.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/status/StatusItem.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

const QString kBattery = QStringLiteral("com.brantholm.vkmBATTERY");
const QString kCombined = QStringLiteral("com.brantholm.combinedwindow");

class BatteryTip : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!QFileInfo::exists(QStringLiteral(TV_BATTERY_BUNDLE))) GTEST_SKIP() << "battery bundle not built";
    makeAppBundle();
    copyTree(QStringLiteral(TV_BATTERY_BUNDLE), frameworksPlugIns() + QStringLiteral("/vkmBATTERY.vkmbundle3"));
    // A laptop discharging at 85 % with 125 minutes left.
    qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery")).toUtf8());
  }
  void TearDown() override {
    app.reset();
    HostTest::TearDown();
  }
  static void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = to + file.mid(from.size());
      QDir().mkpath(QFileInfo(target).path());
      QFile::copy(file, target);
    }
  }
  QString toolTipOf(const QString& item) const {
    VKMMenubarItemController* c = app->mainController()->comboController()->comboForIdentifier(item);
    return c && c->menubarStatusItem() ? c->menubarStatusItem()->toolTip() : QStringLiteral("<no item>");
  }
  std::unique_ptr<HostApplication> app;
};

TEST_F(BatteryTip, TheTextlessDisplayCarriesItsTipToTheItem) {
  const struct {
    qint64 status;     // 1 its own item, 0 the combined one
    qint64 display;    // showDisplay
    const char* item;  // the item that shows it
    const char* tip;
  } cases[] = {
      {1, 2, "com.brantholm.vkmBATTERY", "Battery: 85%\n2:05"},
      {0, 2, "com.brantholm.combinedwindow", "Battery: 85%\n2:05"},
      // The view's own tip is empty while it shows its text; the item's still
      // carries the value, for a tray that shows only a square.
      {1, 0, "com.brantholm.vkmBATTERY", "85%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    setModuleStatus({{kBattery, c.status}});
    VKMPreferencesForModules::standardUserDefaults()->setObject(c.display, QStringLiteral("showDisplay"), kBattery);
    app = std::make_unique<HostApplication>();
    app->start({});
    const QString item = QString::fromLatin1(c.item);
    // The first refresh after the settings were announced writes the tip.
    EXPECT_TRUE(tvtest::waitFor([&] { return toolTipOf(item) == QString::fromUtf8(c.tip); }, 8000))
        << toolTipOf(item).toStdString();
    app.reset();
  }
}

}  // namespace
