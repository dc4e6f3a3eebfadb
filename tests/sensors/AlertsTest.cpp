// The temperature alerts pane: the 120-second spacing from waking and between
// alerts, the strict threshold, the watched sensor, Fahrenheit, the settings.
#include "common/kit/VKMControlTags.h"
#include "modules/temperature/VKMModuleControllerTEMP.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMPreferenceNotificationviewTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/sensors/SensorsSupport.h"
#include "tests/support/FakeNotificationServer.h"

#include <QFile>
#include <QThreadPool>

namespace {

using sensorstest::temperature;
using TEMPModule = sensorstest::Module<VKMModuleControllerTEMP>;

// Drives the temperature module's notification pane with a manual clock and made-up readings, and
// checks when an alert comes and what it says. Each round moves the clock, hands the readings to
// setModelData() and then calls updateNotificationStatus(), which decides on them; fresh() reads
// the result from the shared notification centre. The clock has to be current before the module is
// made, because the first spacing counts from then. The members seen and next carry the position
// from one call to the next within a test.
class TemperatureAlerts : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    tv::Clock::setCurrent(&clock);
    // The centre's record is shared between tests, and seen starts at 0, so older alerts would be
    // taken for new ones.
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    module = std::make_unique<TEMPModule>(temp::kModuleId);
    pane = qobject_cast<VKMPreferenceNotificationviewTEMP*>(module->controller->preferenceNotificationView());
    ASSERT_NE(pane, nullptr);
    // The box is off by default, and with it off no alert comes at all.
    pane->btnNotifyMoreThan->setState(1);
    wake = clock.monotonic();
  }
  void TearDown() override {
    // The module was made under the manual clock, so it goes first and the clock is taken away
    // after it.
    module.reset();
    tv::Clock::setCurrent(nullptr);
  }
  // The titles of the alerts since the last call.
  QStringList fresh() {
    const auto all = tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title;
    seen = all.size();
    return out;
  }
  // Checks every 10 seconds up to `until` seconds after waking with these
  // readings; the seconds at which an alert came.
  QList<int> run(int until, const QVariantMap& readings) {
    QList<int> at;
    // next is a member, so a later call goes on where the last one stopped: run(400) leaves it at
    // 410, and run(450) begins there.
    for (; next <= until; next += 10) {
      // The step is worked out from the clock's present reading, which sets the time to exactly
      // wake + next instead of adding up steps.
      clock.advance(wake + next - clock.monotonic());
      pane->setModelData(readings);
      pane->updateNotificationStatus();
      if (!fresh().isEmpty()) at << next;
    }
    return at;
  }

  tv::ManualClock clock;
  std::unique_ptr<TEMPModule> module;
  VKMPreferenceNotificationviewTEMP* pane = nullptr;
  qsizetype seen = 0;
  double wake = 0;
  int next = 0;
};

// The processor is one degree above the default threshold of 75, the GPU well below it.
const QVariantMap kHotProcessor{{"TC0P", temperature("CPU Proximity", 76)},
                                {"TG0P", temperature("GPU Proximity", 60)}};

TEST_F(TemperatureAlerts, AlertsOnlyAfter120SecondsFromWakingThenAtMostEvery120) {
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  // The 120 seconds must be exceeded, not just reached. The check at 120 is too early, so the
  // first alert comes at 130; 250 is again exactly 120 later, so the next comes at 260, and then
  // at 390.
  EXPECT_EQ(run(400, kHotProcessor), QList<int>({130, 260, 390}));
  ASSERT_TRUE(tvtest::waitFor([&] { return bus.server.calls.size() == 3; }));
  EXPECT_EQ(bus.server.calls[0].summary, "CPU Proximity : 76°C");
  // A dip below the threshold does not restart the spacing.
  QVariantMap cool = kHotProcessor;
  cool["TC0P"] = temperature("CPU Proximity", 70);
  EXPECT_EQ(run(450, cool), QList<int>());
  // The last alert came at 390, so 510 is exactly 120 seconds later and 520 is the first check
  // beyond it. The cool readings up to 450 changed nothing in that.
  EXPECT_EQ(run(530, kHotProcessor), QList<int>({520}));
}

TEST_F(TemperatureAlerts, ComparesStrictlyAboveTheThresholdInCelsius) {
  struct Case {
    qint64 tag;
    double reading;
    bool alert;
  };
  // Tags count in steps of five degrees from 75, so tag 3 is 90 and tag 5 is 100. A reading equal
  // to the threshold raises nothing.
  const Case cases[] = {{0, 75.0, false}, {0, 75.1, true}, {3, 90.0, false}, {3, 91.0, true}, {5, 100.5, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(vkm::selectItemWithTag(pane->popNotifyMoreThanValue, c.tag));
    // 121 seconds get past the spacing even if the case before raised an alert, so a missing alert
    // can only be due to the threshold.
    clock.advance(121);
    pane->setModelData({{"TC0P", temperature("CPU Die", c.reading)}});
    pane->updateNotificationStatus();
    EXPECT_EQ(fresh().size(), c.alert ? 1 : 0) << c.tag << " " << c.reading;
  }
}

TEST_F(TemperatureAlerts, WatchesTheHottestProcessorSensorOrTheHottestOfAll) {
  // A GPU at 95 and a stale selected entry at 200: neither is a processor key.
  const QVariantMap readings{{"TG0P", temperature("GPU Proximity", 95)},
                             {"TC0P", temperature("CPU Proximity", 70)},
                             {temp::kSelectedSensor, temperature("Selected", 200)}};
  clock.advance(121);
  pane->setModelData(readings);
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList());

  // Tag 1 watches all sensors, yet the selected entry's 200 is still left out and the GPU's 95
  // wins. The clock need not move, as the check before raised no alert and so started no new
  // spacing.
  vkm::selectItemWithTag(pane->popBtnDiskToDisplayInMenuBar, 1);
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList({"GPU Proximity : 95°C"}));

  // No processor key at all: the empty key reads 0, no alert.
  vkm::selectItemWithTag(pane->popBtnDiskToDisplayInMenuBar, 0);
  // An alert was just raised, so the spacing has to pass again before silence says anything about
  // the readings.
  clock.advance(121);
  pane->setModelData({{"TG0P", temperature("GPU Proximity", 95)}});
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList());
}

TEST_F(TemperatureAlerts, FahrenheitListsAndReportsInFahrenheitButComparesInCelsius) {
  // The unit changes while the pane exists. Its items are rewritten but keep their tags: tag 1 is
  // still 80 °C, now shown as 176°F.
  tv::NotificationCenter::defaultCenter().post(temp::kTemperatureType, qint64(1));
  QStringList items;
  for (int i = 0; i < pane->popNotifyMoreThanValue->count(); ++i) items << pane->popNotifyMoreThanValue->itemText(i);
  EXPECT_EQ(items, QStringList({"167°F", "176°F", "185°F", "194°F", "203°F", "212°F"}));
  ASSERT_TRUE(vkm::selectItemWithTag(pane->popNotifyMoreThanValue, 1));
  clock.advance(121);
  pane->setModelData({{"TC0P", temperature("CPU Die", 80)}});
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList());
  // 80 equals the threshold and raised nothing; 81 is above it. 81 × 9 / 5 + 32 is 177.8, reported
  // as 178.
  pane->setModelData({{"TC0P", temperature("CPU Die", 81)}});
  pane->updateNotificationStatus();
  EXPECT_EQ(fresh(), QStringList({"CPU Die : 178°F"}));
}

TEST_F(TemperatureAlerts, TheBoxOffRaisesNothingAndRunsNoShortcut) {
  const QString marker = home.path() + "/ran";
  // A shortcut is an executable file in this folder, chosen in the pane by its file name. This one
  // leaves a marker when it runs.
  const QString script = tv::shortcuts::folder() + "/Cool down";
  tvtest::writeFile(script, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  pane->btnShotcutActive->setState(1);
  pane->txtFieldShortcut->setStringValue("Cool down");
  pane->btnNotifyMoreThan->setState(0);
  EXPECT_EQ(run(300, kHotProcessor), QList<int>());
  // A shortcut runs as a process of its own, so it gets time to leave its marker before the
  // absence counts.
  tvtest::spin(300);
  EXPECT_FALSE(QFile::exists(marker));

  pane->btnNotifyMoreThan->setState(1);
  // The first check after the box is on alerts at once, because the time spent with the box off
  // counts towards the spacing.
  EXPECT_EQ(run(310, kHotProcessor), QList<int>({310}));
  EXPECT_TRUE(tvtest::waitFor([&] { return QFile::exists(marker); }));
}

TEST_F(TemperatureAlerts, LoadsStoredSettingsAndStoresTheControls) {
  VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
  // Defaults: alerts off, 75 degrees, the hottest processor sensor.
  TEMPModule other(temp::kModuleId);
  auto* defaults = qobject_cast<VKMPreferenceNotificationviewTEMP*>(other.controller->preferenceNotificationView());
  EXPECT_EQ(defaults->btnNotifyMoreThan->state(), 0);
  EXPECT_FALSE(defaults->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(vkm::selectedTag(defaults->popNotifyMoreThanValue), 0);
  EXPECT_EQ(vkm::selectedTag(defaults->popBtnDiskToDisplayInMenuBar), 0);

  store->setObject(qint64(1), "isNotifyMoreThan", temp::kModuleId);
  store->setObject(qint64(4), "NotifyMoreThanValue", temp::kModuleId);
  store->setObject(qint64(1), "selectedTEMPForNotification", temp::kModuleId);
  store->setObject(qint64(1), "NotifyWithShortcut", temp::kModuleId);
  store->setObject(QStringLiteral("Fans up"), "NotifyShortcutName", temp::kModuleId);
  // The pane was made before these values were stored, and handing it the store makes it load them
  // into its controls.
  pane->setVkmPreferencesDefault(store);
  EXPECT_EQ(pane->btnNotifyMoreThan->state(), 1);
  EXPECT_TRUE(pane->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyMoreThanValue), 4);
  EXPECT_EQ(vkm::selectedTag(pane->popBtnDiskToDisplayInMenuBar), 1);
  EXPECT_EQ(pane->btnShotcutActive->state(), 1);
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "Fans up");

  // click() also runs the box's action, which disables the list and stores the new state, 0.
  pane->btnNotifyMoreThan->click();
  EXPECT_FALSE(pane->popNotifyMoreThanValue->isEnabled());
  vkm::selectItemWithTag(pane->popNotifyMoreThanValue, 2);
  pane->actionNotifyMoreThanValue();
  // The actions store on the global thread pool, so the values are read back only once that work
  // is done.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(store->objectForKey("isNotifyMoreThan", temp::kModuleId).toLongLong(), 0);
  EXPECT_EQ(store->objectForKey("NotifyMoreThanValue", temp::kModuleId).toLongLong(), 2);
}

}  // namespace
