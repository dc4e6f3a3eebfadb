// Both modules against the real sensor helper serving a hwmon fixture: the
// processor package, two cores and a board sensor, a fan with a maximum and
// one without.
#include "common/kit/VKMCompactForm.h"
#include "common/kit/VKMSensorListPanel.h"
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "modules/fans/VKMModuleControllerFans.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "modules/fans/VKMStatusbarviewFans.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "modules/temperature/VKMModuleControllerTEMP.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMStatusbarviewTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "modules/temperature/VKMViewsControllerTEMP.h"
#include "platform/core/Clock.h"
#include "tests/sensors/SensorsSupport.h"
#include "tests/support/SensorHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

namespace s = vkm::sensors;
using sensorstest::number;

class SensorHelperModules : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    qputenv("TALLYVANE_SYS_ROOT", tvtest::fixture("sensors/sys-hwmon").toUtf8());
    qputenv("TALLYVANE_APPLICATIONS", tvtest::buildDir().toUtf8());
    tv::Clock::setCurrent(&clock);
    ASSERT_TRUE(helper.start(VKMHelperObject::isHelperRunning));
    // Made on the test's clock: the client's spacing counts from its creation.
    client = std::make_unique<VKMXPCRequesterObject>();
    temperature = std::make_unique<sensorstest::Module<VKMModuleControllerTEMP>>(temp::kModuleId, client.get());
    fans = std::make_unique<sensorstest::Module<VKMModuleControllerFans>>(fans::kModuleId, client.get());
  }
  void TearDown() override {
    fans.reset();
    temperature.reset();
    client.reset();
    stopHelper();
    tv::Clock::setCurrent(nullptr);
    qunsetenv("TALLYVANE_SYS_ROOT");
    qunsetenv("TALLYVANE_APPLICATIONS");
  }
  void stopHelper() { helper.stop(); }
  // Ticks a second apart until `done` holds for what both modules published.
  bool tickUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 50; ++i) {
      clock.advance(1.0);
      temperature->refresh();
      fans->refresh();
      if (tvtest::waitFor([&] { return !client->isUpdating(); }) && done()) return true;
    }
    return false;
  }
  // The two panels in `window`, shown: panels write their rows only then.
  void showPanels(QWidget& window, VKMSensorListPanel** tempPanel, VKMSensorListPanel** fanPanel) {
    *tempPanel = qobject_cast<VKMSensorListPanel*>(temperature->views()->statusbarExpandedViewXCODEFBUG());
    *fanPanel = qobject_cast<VKMSensorListPanel*>(fans->views()->statusbarExpandedview());
    ASSERT_TRUE(*tempPanel && *fanPanel);
    (*tempPanel)->setParent(&window);
    (*fanPanel)->setParent(&window);
    window.show();
  }
  // What the panel's helper prompt says; empty without one.
  static QString prompt(VKMSensorListPanel* panel) {
    return panel->helperMissingView() ? panel->helperMissingView()->btnHelperNotRunning()->text() : QString();
  }
  QVariantMap temperatures() const { return temperature->model()->modelData(); }
  QVariantMap fanData() const { return fans->model()->modelData(); }

  tv::ManualClock clock;
  tvtest::SensorHelper helper;
  std::unique_ptr<VKMXPCRequesterObject> client;
  std::unique_ptr<sensorstest::Module<VKMModuleControllerTEMP>> temperature;
  std::unique_ptr<sensorstest::Module<VKMModuleControllerFans>> fans;
};

TEST_F(SensorHelperModules, BothModulesPublishTheHelpersReadingsAndEmptyWhenItStops) {
  ASSERT_TRUE(tickUntil([&] { return temperatures().size() > 1 && !fanData().isEmpty(); }));
  // Once more, so that both refreshes saw the same reply twice.
  ASSERT_TRUE(tickUntil([] { return true; }));

  const QVariantMap temps = temperatures();
  EXPECT_EQ(temps.keys(), (QStringList{"TC0C", "TC0P", "TC1C", "nct6798@nct6775.656:temp1", temp::kSelectedSensor}));
  const QVariantMap selected = temps.value(temp::kSelectedSensor).toMap();
  EXPECT_EQ(selected.value(s::kTitle), "CPU Package id 0");  // the hottest processor sensor
  EXPECT_FLOAT_EQ(number(selected, s::kValue), 48);
  EXPECT_FLOAT_EQ(number(selected, s::kPeakValue), 48);
  EXPECT_FLOAT_EQ(number(selected, s::kPercentage), 48.0f / 127.0f);

  const QVariantMap fanReadings = fanData();
  EXPECT_EQ(fanReadings.value(fans::kSelectedFan).toMap().value(s::kTitle), "CPU Fan");
  EXPECT_FLOAT_EQ(number(fanReadings.value(fans::kSelectedFan).toMap(), s::kPercentage), 0.8f);
  EXPECT_FLOAT_EQ(number(fanReadings.value("nct6798@nct6775.656:fan2").toMap(), s::kPercentage), 0);

  // The settings panes list them.
  QWidget window;
  temperature->views()->preferencesview()->setParent(&window);
  fans->views()->preferencesview()->setParent(&window);
  EXPECT_EQ(temperature->views()->popBtnDiskToDisplayInMenuBar->count(), 2 + 4);
  EXPECT_EQ(fans->views()->popBtnDiskToDisplayInMenuBar->count(), 1 + 2);
  temperature->views()->preferencesview()->setParent(nullptr);
  fans->views()->preferencesview()->setParent(nullptr);

  // A stopped helper: no readings at all.
  stopHelper();
  ASSERT_TRUE(tickUntil([&] { return fanData().isEmpty() && temperatures().isEmpty(); }));
}

// What a user sees when the helper stops and comes back: the menu-bar item
// shows no reading (never 0 degrees or 0 rpm) and its panel says the helper is
// not running; once it is back, the readings and the rows return.
TEST_F(SensorHelperModules, AStoppedHelperShowsNoReadingAndThePromptUntilItIsBack) {
  QWidget window;
  VKMSensorListPanel *tempPanel = nullptr, *fanPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(showPanels(window, &tempPanel, &fanPanel));
  auto* tempItem = qobject_cast<VKMSensorStatusbarview*>(temperature->views()->statusbarview());
  auto* fanItem = qobject_cast<VKMSensorStatusbarview*>(fans->views()->statusbarview());
  ASSERT_TRUE(tempItem && fanItem);
  tempItem->show();
  fanItem->show();
  // The gauge alone, as an item of its own shows it by default: the tooltip carries the reading.
  tv::NotificationCenter::defaultCenter().post(temp::kMenuBarText, 1);
  tv::NotificationCenter::defaultCenter().post(fans::kMenuBarText, fans::kTextNone);
  const auto tip = [](QWidget* item, const char* name) { return VKMCompactForm::describe(item, name); };

  ASSERT_TRUE(tickUntil([&] { return !tempPanel->viewsDico().isEmpty() && !fanPanel->viewsDico().isEmpty(); }));
  EXPECT_EQ(tip(tempItem, "Temperature"), "Temperature: 48°C");
  EXPECT_EQ(tip(fanItem, "Fans"), "Fans: 80%\n2400 rpm");

  stopHelper();
  ASSERT_TRUE(tickUntil([&] { return prompt(tempPanel) == "Helper Not Running!" && prompt(fanPanel) == "Helper Not Running!"; }))
      << prompt(tempPanel).toStdString() << " / " << prompt(fanPanel).toStdString();
  EXPECT_EQ(tip(tempItem, "Temperature"), "Temperature: -");
  EXPECT_EQ(tip(fanItem, "Fans"), "Fans: -");
  EXPECT_TRUE(tempPanel->viewsDico().isEmpty());
  EXPECT_EQ(tempItem->gaugeView()->innerColor(), tempItem->colorObject()->statusLabelColor()) << "no reading, no alarm";

  ASSERT_TRUE(helper.start({}));
  ASSERT_TRUE(tickUntil([&] { return !tempPanel->viewsDico().isEmpty() && !fanPanel->viewsDico().isEmpty(); }));
  EXPECT_FALSE(tempPanel->helperMissingView());
  EXPECT_EQ(tip(tempItem, "Temperature"), "Temperature: 48°C");
  tempPanel->setParent(nullptr);
  fanPanel->setParent(nullptr);
}

// A machine without hwmon sensors (a virtual machine, some desktops): the
// helper runs and answers with nothing. Until its first answer the panels wait
// for it; then they say it found no sensors, and show the rows once some come.
TEST_F(SensorHelperModules, AHelperThatFindsNoSensorsIsSaidToHaveFoundNone) {
  stopHelper();
  QTemporaryDir machine;
  const QString sys = machine.filePath(QStringLiteral("sys"));
  ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("/class/hwmon")));
  qputenv("TALLYVANE_SYS_ROOT", sys.toUtf8());
  ASSERT_TRUE(helper.start(VKMHelperObject::isHelperRunning));

  QWidget window;
  VKMSensorListPanel *tempPanel = nullptr, *fanPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(showPanels(window, &tempPanel, &fanPanel));

  // The first refresh sends the first request: nothing has answered yet.
  clock.advance(1.0);
  temperature->refresh();
  // Its ping of the helper may time out on a loaded machine: the panel's
  // refresh asks again.
  EXPECT_TRUE(tvtest::waitFor([&] {
    if (prompt(tempPanel) == "Contacting Helper") return true;
    tempPanel->updateView();
    return false;
  })) << prompt(tempPanel).toStdString();
  ASSERT_TRUE(tvtest::waitFor([&] { return !client->isUpdating(); }));

  ASSERT_TRUE(tickUntil([&] { return prompt(tempPanel) == "No Sensors Found" && prompt(fanPanel) == "No Sensors Found"; }))
      << prompt(tempPanel).toStdString() << " / " << prompt(fanPanel).toStdString();
  EXPECT_TRUE(temperatures().isEmpty());
  EXPECT_TRUE(fanData().isEmpty());

  // Sensors appear (a driver loaded): the rows come back, the prompt goes.
  ASSERT_TRUE(QDir(sys).removeRecursively());
  ASSERT_TRUE(QFile::link(tvtest::fixture(QStringLiteral("sensors/sys-hwmon")), sys));
  ASSERT_TRUE(tickUntil([&] { return !tempPanel->viewsDico().isEmpty() && !fanPanel->viewsDico().isEmpty(); }));
  EXPECT_FALSE(tempPanel->helperMissingView());
  EXPECT_FALSE(fanPanel->helperMissingView());
  tempPanel->setParent(nullptr);
  fanPanel->setParent(nullptr);
}

}  // namespace
