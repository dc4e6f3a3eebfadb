// The battery alerts pane: the check's state table (adapter, high level once
// per charge, low level once per discharge with its reminder), boxes that are
// off, levels read from the controls, the shortcut, and the nine settings.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMPreferenceNotificationviewBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/core/Clock.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/battery/BatterySupport.h"
#include "tests/support/FakeNotificationServer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QThreadPool>

namespace {

// One check: the battery as the model publishes it and the alerts it raises.
struct Step {
  // Flags as 0 or 1, which keeps the step tables narrow.
  int external;
  int charging;
  double percent;
  // Titles expected from this check alone, in the order they are raised.
  QStringList alerts;
};

class BatteryAlerts : public tvtest::HomeTest {
 protected:
  // The notification centre is shared by the whole process, so its record is cleared to match
  // `seen` starting at 0. If the view had another type, the cast would leave `pane` null, which
  // some tests assert first.
  BatteryAlerts() {
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    pane = qobject_cast<VKMPreferenceNotificationviewBATTERY*>(m.views()->preferenceNotificationview());
  }
  // Publishes the battery data first, because the check works on what the pane was last given.
  // Returns only the titles this check added.
  QStringList check(int external, int charging, double percent) {
    pane->setModelData(
        {{bat::kExternalConnected, external != 0}, {bat::kIsCharging, charging != 0}, {bat::kCurrentCapacity2, percent}});
    pane->updateNotificationStatus();
    return fresh();
  }
  // The pane's state carries over from one call to the next, so a test can change a box between
  // two tables. The step number in a failure message starts again at 0 with each call.
  void run(const std::vector<Step>& steps) {
    int i = 0;
    for (const Step& s : steps) EXPECT_EQ(check(s.external, s.charging, s.percent), s.alerts) << "step " << i++;
  }
  // Reads the delivered list from where the last call stopped. Clearing the centre's record in the
  // middle of a test would leave `seen` pointing past the new entries.
  QStringList fresh() {
    const auto all = tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title;
    seen = all.size();
    return out;
  }
  // Switches the given boxes on and leaves the others as they are.
  void boxes(std::initializer_list<VKMButtonBATTERY*> on) {
    for (VKMButtonBATTERY* b : on) b->setState(1);
  }

  // Owns the views that `pane` points into, so the pane must not be used beyond this member's
  // life.
  battest::Module m;
  VKMPreferenceNotificationviewBATTERY* pane = nullptr;
  qsizetype seen = 0;
};

TEST_F(BatteryAlerts, TheNibsLevelsAndBoxes) {
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyLessValue), 20);
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyMoreThanValue), 80);
  // Ten entries from 5 to 50 and eleven from 50 to 100 both fit steps of 5.
  EXPECT_EQ(pane->popNotifyLessValue->count(), 10);      // 5 to 50
  EXPECT_EQ(pane->popNotifyMoreThanValue->count(), 11);  // 50 to 100
  for (tv::Button* b : {(tv::Button*)pane->btnNotifyLess, (tv::Button*)pane->btnRemindEvery5,
                        (tv::Button*)pane->btnNotifyMoreThan, (tv::Button*)pane->btnNotifyMagsafeUnplugged,
                        (tv::Button*)pane->btnNotifyMagsafePlugged, (tv::Button*)pane->btnShotcutActive})
    EXPECT_EQ(b->state(), 0);
  // The level can be chosen only while its box is on.
  EXPECT_FALSE(pane->popNotifyLessValue->isEnabled());
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "");
}

TEST_F(BatteryAlerts, TheAdapterByItsBoxesAndTheFirstCheckSilent) {
  ASSERT_NE(pane, nullptr);
  boxes({pane->btnNotifyMagsafeUnplugged, pane->btnNotifyMagsafePlugged, pane->btnNotifyLess,
         pane->btnNotifyMoreThan});
  // The last step raises two alerts in one check, the adapter's first: power came back, and 89 is
  // at or above 80 on a fresh charge.
  run({
      {1, 1, 90, {}},  // the first check only records, although 90 >= 80
      {0, 0, 90, {"Power Adapter is unplugged"}},
      {0, 0, 89, {}},
      {1, 1, 89, {"Power Adapter is plugged", "Battery reached 89%"}},
  });
  pane->btnNotifyMagsafePlugged->setState(0);
  // Plugging in is silent now that its box is off. The high level stays quiet as well, because
  // this step has external power but is not charging.
  run({{0, 0, 89, {"Power Adapter is unplugged"}}, {1, 0, 89, {}}});
}

TEST_F(BatteryAlerts, HighLevelOncePerCharge) {
  boxes({pane->btnNotifyMoreThan});
  // The level is inclusive: 79 is silent and 80 alerts. The title carries the current charge, not
  // the chosen level, so plugging in again at 85 reads "reached 85%".
  run({
      {1, 1, 70, {}},
      {1, 1, 79, {}},
      {1, 1, 80, {"Battery reached 80%"}},
      {1, 1, 85, {}},
      {0, 0, 85, {}},  // unplugged at 85: re-armed
      {1, 1, 85, {"Battery reached 85%"}},
      {1, 1, 90, {}},
  });
}

TEST_F(BatteryAlerts, LowLevelOncePerDischargeAndTheReminder) {
  boxes({pane->btnNotifyLess});
  // 21 is silent and 20 alerts, so the low level is inclusive too, despite the word "below".
  // Without the reminder, 14 and 10 add nothing during the same discharge.
  run({{0, 0, 30, {}}, {0, 0, 21, {}}, {0, 0, 20, {"Battery dropped below 20%"}}, {0, 0, 14, {}}, {0, 0, 10, {}}});
  // Charging re-arms it.
  run({{1, 1, 12, {}}, {0, 0, 12, {"Battery dropped below 12%"}}});
  // Holds the charge at the last low alert, which is what the reminder measures its drop from.
  EXPECT_FLOAT_EQ(pane->lastPercUnChargingAtAlert(), 12);

  // With the reminder: again at the check after the one that saw a drop of more than 5.
  pane->btnRemindEvery5->setState(1);
  // The drop counts from the last alert, not from the chosen level. After the alert at 20, 15 is 5
  // points down and 14 is 6, which re-arms. The alert at 14 then becomes the new base, so 9 is
  // again only 5 down and 8 re-arms. Each re-arming check is silent itself, which is why 14 and 8
  // appear twice.
  run({{1, 1, 25, {}},
       {0, 0, 20, {"Battery dropped below 20%"}},
       {0, 0, 15, {}},  // 5 points: not more than 5
       {0, 0, 14, {}},  // 6: re-armed for the next check
       {0, 0, 14, {"Battery dropped below 14%"}},
       {0, 0, 9, {}},
       {0, 0, 8, {}},
       {0, 0, 8, {"Battery dropped below 8%"}}});
  // Follows the charge of the latest check on battery, unlike the value kept at the alert.
  EXPECT_FLOAT_EQ(pane->lastPercUnCharging(), 8);
}

TEST_F(BatteryAlerts, ABoxThatIsOffStillMarksItsAlertHandled) {
  // 82 passes the level of 80 while the box is off, so nothing is raised, yet this charge counts
  // as handled.
  run({{1, 1, 70, {}}, {1, 1, 82, {}}});
  EXPECT_TRUE(pane->hasBeenAlertedCharging());
  pane->btnNotifyMoreThan->setState(1);
  run({{1, 1, 90, {}}});  // nothing until this charge ends
  // Unplugging ends the charge and re-arms the alert, so the next charge at 90 raises it now that
  // the box is on.
  run({{0, 0, 90, {}}, {1, 1, 90, {"Battery reached 90%"}}});
  // The low alert too: handled while off, and the reminder's level stays unset.
  run({{0, 0, 15, {}}});
  EXPECT_TRUE(pane->hasBeenAlertedUnCharging());
  pane->btnNotifyLess->setState(1);
  // 14 is below 20 and the box is on, but this discharge was already handled at 15.
  run({{0, 0, 14, {}}});
}

TEST_F(BatteryAlerts, ALevelCountsBeforeTheStoreWritesIt) {
  boxes({pane->btnNotifyLess});
  // With the default level of 20, both steps are silent and the low alert stays armed.
  run({{0, 0, 40, {}}, {0, 0, 35, {}}});
  vkm::selectItemWithTag(pane->popNotifyLessValue, 35);  // no action, no store: the control is read
  // The charge is still 35; only the control changed, so the alert must come from reading it
  // during the check.
  run({{0, 0, 35, {"Battery dropped below 35%"}}});
  // Nothing was stored under the key, which rules out the store as the source of the 35.
  EXPECT_FALSE(VKMPreferencesForModules::standardUserDefaults()->objectForKey("NotifyLessValue", bat::kModuleId).isValid());
}

TEST_F(BatteryAlerts, NoBatteryDataReadsAsZeroOnBattery) {
  boxes({pane->btnNotifyLess});
  // Missing keys read as no adapter, not charging and 0 %. The first check only records that; the
  // second finds 0 at or below 20 and alerts.
  pane->setModelData({});
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList());
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList({"Battery dropped below 0%"}));
}

TEST_F(BatteryAlerts, TheShortcutOnlyWithItsBoxAndAName) {
  const QString marker = home.path() + "/ran";
  const QString script = tv::shortcuts::folder() + "/On \"battery\"; low";
  // The script appends its second argument, the shortcut's name, to the marker file. Counting the
  // full name there shows both how often it ran and that the name arrived in one piece.
  tvtest::writeFile(script, "#!/bin/sh\necho \"$2\" >> '" + marker.toUtf8() + "'\n");
  // The script has to be executable to be run as a shortcut.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  boxes({pane->btnNotifyMagsafeUnplugged, pane->btnNotifyMagsafePlugged});
  // Uses up the silent first check, so each later change of adapter raises an alert.
  check(1, 1, 50);
  const struct {
    int box;
    const char* name;
    int runs;  // total so far
  } cases[] = {{0, "On \"battery\"; low", 0}, {1, "", 0}, {1, "On \"battery\"; low", 1}};
  int external = 1;
  for (const auto& c : cases) {
    pane->btnShotcutActive->setState(c.box);
    pane->txtFieldShortcut->setStringValue(QString::fromUtf8(c.name));
    // Flips the adapter on each pass: 1 to 0, 1 and 0 again. At 50 % with the level boxes off,
    // that gives exactly one alert per case, so a missing run is not due to a missing alert.
    external = 1 - external;
    EXPECT_EQ(check(external, external, 50).size(), 1);
    // A name with quotes and ";" is one argument: the script saw it whole.
    const auto ran = [&] { return tvtest::readFile(marker).count("On \"battery\"; low"); };
    // With no run expected there is nothing to wait for; the pause below then gives an unwanted
    // one time to show.
    if (c.runs > 0) {
      EXPECT_TRUE(tvtest::waitFor([&] { return ran() == c.runs; }));
    }
    tvtest::spin(300);
    EXPECT_EQ(ran(), c.runs) << c.box << c.name;
  }
  // The test button runs it too, alert or not.
  pane->testRunAction();
  EXPECT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(marker).count("On \"battery\"; low") == 2; }));
}

TEST_F(BatteryAlerts, LoadsTheNineSettingsAndTheActionsStoreThem) {
  VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
  const QVariantMap stored{{"isNotifyLess", 1},        {"NotifyLessValue", 10},     {"isRemindEvery5", 1},
                           {"isNotifyMoreThan", 1},    {"NotifyMoreThanValue", 95}, {"isNotifyMagsafeUnplugged", 1},
                           {"isNotifyMagsafePlugged", 1}, {"NotifyWithShortcut", 1}, {"NotifyShortcutName", "Charge"}};
  tvtest::storeModuleSettings(store, stored, bat::kModuleId);
  // Setting the store is what loads the settings into the controls, so they must be saved before
  // this.
  pane->setVkmPreferencesDefault(store);
  EXPECT_EQ(pane->btnNotifyLess->state(), 1);
  EXPECT_TRUE(pane->popNotifyLessValue->isEnabled());
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyLessValue), 10);
  EXPECT_EQ(pane->btnRemindEvery5->state(), 1);
  EXPECT_EQ(pane->btnNotifyMoreThan->state(), 1);
  EXPECT_TRUE(pane->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyMoreThanValue), 95);
  EXPECT_EQ(pane->btnNotifyMagsafeUnplugged->state(), 1);
  EXPECT_EQ(pane->btnNotifyMagsafePlugged->state(), 1);
  EXPECT_EQ(pane->btnShotcutActive->state(), 1);
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "Charge");

  // A click stores its box's new state and switches its level on or off at once.
  pane->btnNotifyLess->click();
  EXPECT_FALSE(pane->popNotifyLessValue->isEnabled());
  pane->btnNotifyMagsafePlugged->click();
  // Setting a control from code does not run its action, so the action is called by hand, here and
  // for the level below.
  pane->txtFieldShortcut->setStringValue(QStringLiteral("Other"));
  pane->actionShortcutName();
  vkm::selectItemWithTag(pane->popNotifyMoreThanValue, 60);
  pane->actionNotifyMoreThanValue();
  // The actions write on the global thread pool; reading the store before it is idle could still
  // find the old values.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(store->objectForKey("isNotifyLess", bat::kModuleId).toLongLong(), 0);
  EXPECT_EQ(store->objectForKey("isNotifyMagsafePlugged", bat::kModuleId).toLongLong(), 0);
  EXPECT_EQ(store->objectForKey("NotifyShortcutName", bat::kModuleId).toString(), "Other");
  EXPECT_EQ(store->objectForKey("NotifyMoreThanValue", bat::kModuleId).toLongLong(), 60);
}

// The whole path: a fixture battery scripted through unplugging, discharging to
// 14 %, plugging in and charging to 80 %, read by the model, checked on every
// refresh, delivered to the desktop's notification server, one shortcut run per alert.
struct ScriptedBattery : tvtest::HomeTest {
  // The clock is in place before the test body builds the module, and the destructor removes it
  // before the member goes away.
  ScriptedBattery() { tv::Clock::setCurrent(&clock); }
  ~ScriptedBattery() override { tv::Clock::setCurrent(nullptr); }
  // Writes one battery state into the fake system tree. It advances the clock too, so the next
  // model update reads these values instead of being held back by the throttle.
  void set(bool adapter, const char* status, int percent) {
    sys.supply("AC", "Mains", {{"online", adapter ? "1" : "0"}});
    sys.supply("BAT0", "Battery");
    sys.uevent("BAT0", QStringLiteral("STATUS=%1\nCAPACITY=%2\nPRESENT=1").arg(status).arg(percent).toUtf8());
    clock.advance(6);  // past the model's 5-second throttle
  }
  tv::ManualClock clock;
  battest::FakeSys sys;
};

TEST_F(ScriptedBattery, RaisesExactlyTheExpectedAlerts) {
  // The fake server must be on the bus before the first alert is delivered.
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  tv::UserNotificationCenter::defaultCenter().clearRecord();
  const QString marker = home.path() + "/ran";
  const QString script = tv::shortcuts::folder() + "/Power";
  tvtest::writeFile(script, "#!/bin/sh\necho x >> '" + marker.toUtf8() + "'\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  set(true, "Charging", 60);
  battest::Module m;
  auto* pane = qobject_cast<VKMPreferenceNotificationviewBATTERY*>(m.views()->preferenceNotificationview());
  ASSERT_NE(pane, nullptr);
  // The reminder box stays off, so one discharge can give only one low alert.
  for (VKMButtonBATTERY* b : {pane->btnNotifyLess, pane->btnNotifyMoreThan, pane->btnNotifyMagsafeUnplugged,
                              pane->btnNotifyMagsafePlugged, pane->btnShotcutActive})
    b->setState(1);
  pane->txtFieldShortcut->setStringValue(QStringLiteral("Power"));

  // The first step repeats the starting state and is only recorded. Unplugging alerts at 60, the
  // low level at 20, and 14 is silent as already handled. Plugging in alerts at 14, the high level
  // at 80, and 85 is silent again: four alerts in ten steps.
  const struct {
    bool adapter;
    const char* status;
    int percent;
  } steps[] = {{true, "Charging", 60},     {false, "Discharging", 60}, {false, "Discharging", 40},
                {false, "Discharging", 20}, {false, "Discharging", 14}, {true, "Charging", 14},
                {true, "Charging", 50},     {true, "Charging", 79},     {true, "Charging", 80},
                {true, "Charging", 85}};
  for (const auto& s : steps) {
    set(s.adapter, s.status, s.percent);
    // The model has to read the new state before the views are refreshed, because the refresh runs
    // the check.
    m.controller->updateModel();
    m.controller->updateViews();
    battest::drain();
  }
  const QStringList expected{"Power Adapter is unplugged", "Battery dropped below 20%", "Power Adapter is plugged",
                             "Battery reached 80%"};
  // Delivery is asynchronous. Waiting for at least four calls, then a little longer, lets a
  // surplus alert arrive and fail the comparison.
  ASSERT_TRUE(tvtest::waitFor([&] { return bus.server.calls.size() >= expected.size(); }));
  tvtest::spin(300);
  QStringList summaries;
  for (const auto& call : bus.server.calls) summaries << call.summary;
  EXPECT_EQ(summaries, expected);
  // The script adds one "x" per run, so four alerts make four.
  EXPECT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(marker).count('x') == 4; }));
}

}  // namespace
