// The disk module on the item that shows it: the real bundle, loaded by the
// host, at its default settings. It shows the free share of "/", and a tool
// tip that gave that share bare beside the other modules' used shares read
// as how full the volume is: every tool tip names the figure.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "modules/disk/VKMDISKKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/status/StatusItem.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/statvfs.h>

namespace {

const QString kDisk = QStringLiteral("com.brantholm.vkmDisk");
const QString kCombined = QStringLiteral("com.brantholm.combinedwindow");

class DiskTip : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!QFileInfo::exists(QStringLiteral(TV_DISK_BUNDLE))) GTEST_SKIP() << "disk bundle not built";
    makeAppBundle();
    copyTree(QStringLiteral(TV_DISK_BUNDLE), frameworksPlugIns() + QStringLiteral("/vkmDisk.vkmbundle3"));
  }
  void TearDown() override {
    app.reset();
    HostTest::TearDown();
  }
  tv::StatusItem* statusItem(const QString& id) const {
    VKMMenubarItemController* c = app->mainController()->comboController()->comboForIdentifier(id);
    return c ? c->menubarStatusItem() : nullptr;
  }
  QString toolTipOf(const QString& id) const {
    tv::StatusItem* item = statusItem(id);
    return item ? item->toolTip() : QStringLiteral("<no item>");
  }
  // The free share of "/" in per cent, as df gives it: available over size
  // (read anew: builds write beside the test).
  static double freeShareOfRoot() {
    struct statvfs st {};
    if (::statvfs("/", &st) != 0 || st.f_blocks == 0) return -1;
    return 100.0 * double(st.f_bavail) / double(st.f_blocks);
  }
  std::unique_ptr<HostApplication> app;
};

TEST_F(DiskTip, TheItemsToolTipsSayTheShareIsFree) {
  if (freeShareOfRoot() < 0) GTEST_SKIP() << "no statvfs of /";
  const struct {
    qint64 status;  // 1 its own item, 0 the combined one
    QString item;
    const char* pattern;
  } cases[] = {
      {1, kDisk, "^([0-9]+)% free$"},
      {0, kCombined, "^Disk: ([0-9]+)% free$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    setModuleStatus({{kDisk, c.status}});
    app = std::make_unique<HostApplication>();
    app->start({});
    const QRegularExpression said(QString::fromLatin1(c.pattern));
    // Until the first scan of the volumes is published the item shows 0 %;
    // the refresh after it writes the share.
    const auto shown = [&] {
      const QRegularExpressionMatch m = said.match(toolTipOf(c.item));
      return m.hasMatch() ? m.captured(1).toInt() : -100;
    };
    ASSERT_TRUE(tvtest::waitFor([&] { return std::abs(shown() - freeShareOfRoot()) <= 1.0; }))
        << toolTipOf(c.item).toStdString() << ", the share being " << freeShareOfRoot();
    if (c.status == 1) {
      // A tray's square puts it all in its title, with the module's name.
      EXPECT_EQ(statusItem(kDisk)->compactTitle(0).toStdString(), QStringLiteral("Disk: %1% free").arg(shown()).toStdString());
      // Free + purgeable draws as free does on Linux: the tip follows all the same.
      tv::NotificationCenter::defaultCenter().post(disk::kMenuBarType, qint64(2));
      EXPECT_TRUE(tvtest::waitFor([&] { return toolTipOf(kDisk).endsWith(QStringLiteral("% free + purgeable")); }))
          << toolTipOf(kDisk).toStdString();
      tv::NotificationCenter::defaultCenter().post(disk::kMenuBarType, qint64(1));
      EXPECT_TRUE(tvtest::waitFor([&] { return toolTipOf(kDisk).endsWith(QStringLiteral("% used")); }))
          << toolTipOf(kDisk).toStdString();
    }
    app.reset();
  }
}

}  // namespace
