// The disk alerts pane: the free-space alert with re-arming and the reminder,
// the shortcut, the settings, and the pane the module's nib makes.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMPreferenceNotificationviewDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/disk/DiskTestSupport.h"
#include "tests/support/FakeNotificationServer.h"

#include <QFile>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace {

class DiskAlerts : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    start();
  }
  void start() {
    pane = std::make_unique<VKMPreferenceNotificationviewDISK>();
    pane->buildContent();
    vkm::selectItemWithTag(pane->popNotifyLessValue, 10);
  }
  // One refresh's check with the selected volume's figures; the alerts raised.
  QStringList check(const QVariantMap& data) {
    pane->setModelData(data);
    pane->updateNotificationStatus();
    const auto all = tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title;
    seen = all.size();
    return out;
  }
  QStringList check(float freePercent, float storage = 100) {
    return check({{disk::kSelectedStorage, storage}, {disk::kSelectedBusy, storage - storage * freePercent / 100}});
  }

  std::unique_ptr<VKMPreferenceNotificationviewDISK> pane;
  qsizetype seen = 0;
};

TEST_F(DiskAlerts, OncePerCrossingWithTheReminderAndReArming) {
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  struct Step {
    float free;
    bool box = true;
    float storage = 100;
  };
  struct Case {
    const char* name;
    qint64 level;
    bool reminder;
    std::vector<Step> steps;
    QStringList alerts;
  };
  const QString reached = "Disk available space reached %1%";
  const Case cases[] = {
      // 14.5 is not more than 5 points above 9.5: still silent; 14.6 re-arms.
      {"no reminder", 10, false, {{12}, {9.5f}, {8}, {3}, {14.5f}, {9}, {14.6f}, {9}},
       {reached.arg(10), reached.arg(9)}},
      // A fall of exactly 2 points is not enough; 2.1 is.
      {"reminder", 10, true, {{9.5f}, {8}, {7.5f}, {7.4f}, {5.3f}, {5.2f}},
       {reached.arg(10), reached.arg(7), reached.arg(5)}},
      {"equal to the level", 25, false, {{25}, {25}, {24}}, {reached.arg(24)}},
      // With the box off nothing is checked, and nothing re-arms either.
      {"box off", 10, false, {{9, false}, {9}, {30, false}, {9}, {30}, {9}}, {reached.arg(9), reached.arg(9)}},
      // Another volume chosen for the menu bar: the last alert's share stays.
      {"volume switch", 10, false, {{9.5f}, {12, true, 1000}, {9, true, 1000}, {15, true, 1000}, {9, true, 1000}},
       {reached.arg(10), reached.arg(9)}},
  };
  qsizetype delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    vkm::selectItemWithTag(pane->popNotifyLessValue, c.level);
    pane->btnRemindEvery5->setState(c.reminder);
    QStringList raised;
    for (const Step& s : c.steps) {
      pane->btnNotifyLess->setState(s.box);
      raised << check(s.free, s.storage);
    }
    EXPECT_EQ(raised, c.alerts);
    delivered += c.alerts.size();
  }
  // They reach the desktop's notification server.
  ASSERT_TRUE(tvtest::waitFor([&] { return bus.server.calls.size() == delivered; }));
  EXPECT_EQ(bus.server.calls.first().summary, reached.arg(10));
}

TEST_F(DiskAlerts, NoVolumeKnownRaisesNothing) {
  pane->btnNotifyLess->setState(1);
  // A total of 0 (no volume yet), with or without a used figure, and no figures at all.
  EXPECT_EQ(check({{disk::kSelectedStorage, 0.0f}, {disk::kSelectedBusy, 0.0f}}), QStringList());
  EXPECT_EQ(check({{disk::kSelectedStorage, 0.0f}, {disk::kSelectedBusy, 5e9f}}), QStringList());
  EXPECT_EQ(check(QVariantMap()), QStringList());
  EXPECT_EQ(check(5), QStringList{"Disk available space reached 5%"});
}

TEST_F(DiskAlerts, RunsTheShortcutOnlyWithTheBoxOnAndAName) {
  const QString marker = home.path() + "/ran";
  // The name reaches the shortcut as one argument, quotes and ";" included.
  const QString name = "Tidy \"disk\"; rm x";
  const QString script = tv::shortcuts::folder() + "/" + name;
  tvtest::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$2\" >> '" + marker.toUtf8() + "'\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  pane->btnNotifyLess->setState(1);
  pane->btnRemindEvery5->setState(1);
  struct Case {
    int box;
    QString name;
    int runs;  // total so far
  };
  const Case cases[] = {{0, name, 0}, {1, "", 0}, {1, name, 1}};
  float level = 9;
  for (const Case& c : cases) {
    pane->btnShotcutActive->setState(c.box);
    pane->txtFieldShortcut->setStringValue(c.name);
    EXPECT_EQ(check(level).size(), 1);
    level -= 2.5f;  // past the reminder's step, so each check alerts
    const auto runs = [&] { return int(QString::fromUtf8(tvtest::readFile(marker)).count('|')); };
    if (c.runs > 0) { EXPECT_TRUE(tvtest::waitFor([&] { return runs() >= c.runs; })); }
    tvtest::spin(300);
    EXPECT_EQ(runs(), c.runs) << c.box << c.name.toStdString();
  }
  EXPECT_EQ(QString::fromUtf8(tvtest::readFile(marker)), name + "|");
  // The test button runs it too.
  pane->testRunAction();
  EXPECT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(marker).count('|') == 2; }));
}

TEST_F(DiskAlerts, LoadsTheFiveSettingsAndTheActionsWriteThem) {
  disktest::Tree tree;
  disktest::FakeStat stat;
  disktest::Module module(stat, tree);
  auto* nibPane = qobject_cast<VKMPreferenceNotificationviewDISK*>(module.views()->preferenceNotificationview());
  ASSERT_NE(nibPane, nullptr);
  // The nib's states: every box off, the level 10 and disabled, no name.
  EXPECT_EQ(nibPane->btnNotifyLess->state(), 0);
  EXPECT_FALSE(nibPane->popNotifyLessValue->isEnabled());
  EXPECT_EQ(vkm::selectedTag(nibPane->popNotifyLessValue), 10);
  EXPECT_EQ(nibPane->txtFieldShortcut->stringValue(), "");

  VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
  store->setObject(qint64(1), "isNotifyLess", disk::kModuleId);
  store->setObject(qint64(1), "isRemindEvery5", disk::kModuleId);
  store->setObject(qint64(20), "NotifyLessValue", disk::kModuleId);
  store->setObject(qint64(1), "NotifyWithShortcut", disk::kModuleId);
  store->setObject(QString("Tidy"), "NotifyShortcutName", disk::kModuleId);
  nibPane->setVkmPreferencesDefault(store);
  EXPECT_EQ(nibPane->btnNotifyLess->state(), 1);
  EXPECT_TRUE(nibPane->popNotifyLessValue->isEnabled());
  EXPECT_EQ(nibPane->btnRemindEvery5->state(), 1);
  EXPECT_EQ(vkm::selectedTag(nibPane->popNotifyLessValue), 20);
  EXPECT_EQ(nibPane->btnShotcutActive->state(), 1);
  EXPECT_EQ(nibPane->txtFieldShortcut->stringValue(), "Tidy");

  // The box's action disables the level at once and writes the setting.
  nibPane->btnNotifyLess->click();
  EXPECT_FALSE(nibPane->popNotifyLessValue->isEnabled());
  nibPane->txtFieldShortcut->setStringValue("Other");
  nibPane->actionShortcutName(nibPane->txtFieldShortcut);
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(store->objectForKey("isNotifyLess", disk::kModuleId).toLongLong(), 0);
  EXPECT_EQ(store->objectForKey("NotifyShortcutName", disk::kModuleId).toString(), "Other");
}

}  // namespace
