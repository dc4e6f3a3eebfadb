// The temperature and fans view controllers and module controllers: settings
// defaults and announcements, the pop-ups, the option menu, the helper prompt
// in place of the panes, and the order of a refresh's blocks.
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/services/VKMHelperMissing.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "modules/fans/VKMModuleControllerFans.h"
#include "modules/fans/VKMModuleModelFans.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "modules/temperature/VKMModuleControllerTEMP.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "modules/temperature/VKMViewsControllerTEMP.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/sensors/SensorsSupport.h"

#include <QLocale>
#include <QTemporaryDir>

namespace {

using sensorstest::fan;
using sensorstest::temperature;
using TEMPModule = sensorstest::Module<VKMModuleControllerTEMP>;
using FansModule = sensorstest::Module<VKMModuleControllerFans>;

// Records a module's announcements, in order.
class Announcements {
 public:
  // Make it before the module whose start is to be heard, since a module announces its settings
  // while it is constructed. The observers capture this object's address, so it must not be moved
  // or copied.
  explicit Announcements(const QStringList& names) {
    for (const QString& name : names)
      tv::NotificationCenter::defaultCenter().addObserver(&anchor_, name, [this](const tv::Notification& n) {
        posted << QStringLiteral("%1=%2").arg(n.name, n.object.toString());
      });
  }
  // Hands over what was heard and leaves the list empty, so a second call returns only later
  // announcements.
  QStringList take() { return std::exchange(posted, {}); }
  QStringList posted;

 private:
  QObject anchor_;
};

// A name missing here is simply not recorded. The order of the recorded lines comes from the
// module's posts, not from this list.
const QStringList kTEMPNames{temp::kMaxNumberOfSensors, temp::kMenuBarText,         temp::kShowGraph,
                             temp::kIconSubItemsChanged, temp::kMenuBarGaugeType,   temp::kTemperatureType,
                             temp::kOrderSensors};

// The store that Module also gives its controller, so a value set here before a module is made is
// what that module reads at its start.
VKMPreferencesForModules* store() { return VKMPreferencesForModules::standardUserDefaults(); }

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
  ~ScopedLocale() { QLocale::setDefault(previous_); }

 private:
  // Default construction copies the current default locale. Members are initialised before the
  // constructor body runs, so this holds the locale from before setDefault() and the destructor
  // can put it back.
  QLocale previous_;
};

// A client asks the helper at most once a second, counted from its making: on a
// clock that stands still it never does, so the replies a test hands it are
// what the models read however long the test takes.
class SensorSettings : public tvtest::HomeTest {
 protected:
  void SetUp() override { tv::Clock::setCurrent(&clock); }
  // The clock is a member of the fixture and dies with it, so the global pointer has to be cleared
  // first.
  void TearDown() override { tv::Clock::setCurrent(nullptr); }
  tv::ManualClock clock;
};

// Each case writes its settings, starts a module and compares what it announced, in order. The
// count is announced as rows, not as the stored tag: tag 5 comes out as 4. A stored temperature
// type of 0 must win over the 1 that en_US gives, so a stored 0 is not taken for a missing value.
TEST_F(SensorSettings, TemperatureDefaultsFollowTheLocaleAndStoredValuesAreAnnounced) {
  const struct {
    const char* name;
    const char* locale;
    QVariantMap settings;
    // Left empty, only the first announcement is checked, against 500 rows.
    QStringList announced;
  } cases[] = {
      {"nothing stored, en_US",
       "en_US",
       {},
       {"VKM_TEMP_MaxNumberOfSensors=500", "VKM_TEMP_MenuBarText=0", "VKM_TEMP_ShowGraph=0",
        "VKM_TEMP_IconSubItemsChanged=7", "VKM_TEMP_MenuBarGaugeType=1", "VKM_TEMP_TemperatureType=1",
        "VKM_TEMP_oderSensors=0"}},
      {"nothing stored, de_DE",
       "de_DE",
       {},
       {"VKM_TEMP_MaxNumberOfSensors=500", "VKM_TEMP_MenuBarText=0", "VKM_TEMP_ShowGraph=0",
        "VKM_TEMP_IconSubItemsChanged=7", "VKM_TEMP_MenuBarGaugeType=1", "VKM_TEMP_TemperatureType=0",
        "VKM_TEMP_oderSensors=0"}},
      {"everything stored",
       "en_US",
       {{temp::kPrefMaxNumberOfSensors, 5},
        {temp::kPrefMenuBarText, 1},
        {temp::kPrefSubItems, 4},
        {temp::kPrefShowGraph, 1},
        {temp::kPrefGaugeType, 2},
        {temp::kPrefTemperatureType, 0},
        {temp::kPrefSensorOrder, 1}},
       {"VKM_TEMP_MaxNumberOfSensors=4", "VKM_TEMP_MenuBarText=1", "VKM_TEMP_ShowGraph=1",
        "VKM_TEMP_IconSubItemsChanged=4", "VKM_TEMP_MenuBarGaugeType=2", "VKM_TEMP_TemperatureType=0",
        "VKM_TEMP_oderSensors=1"}},
      {"a count tag beyond the list", "en_US", {{temp::kPrefMaxNumberOfSensors, 7}}, {}},
  };
  for (const auto& c : cases) {
    // Every case starts without a stored count, whatever ran before it.
    store()->removeObjectForKey(temp::kPrefMaxNumberOfSensors, temp::kModuleId);
    for (auto it = c.settings.constBegin(); it != c.settings.constEnd(); ++it)
      store()->setObject(it.value(), it.key(), temp::kModuleId);
    // Set before the module is made, because the default temperature type is chosen at its start:
    // 1 for en_US, 0 for de_DE.
    ScopedLocale locale(c.locale);
    Announcements heard(kTEMPNames);
    TEMPModule module(temp::kModuleId);
    const QStringList announced = heard.take();
    if (c.announced.isEmpty())
      EXPECT_EQ(announced.first(), "VKM_TEMP_MaxNumberOfSensors=500") << c.name;
    else
      EXPECT_EQ(announced, c.announced) << c.name;
    // The store outlives the module, so these values would otherwise count as stored in the next
    // case.
    for (auto it = c.settings.constBegin(); it != c.settings.constEnd(); ++it)
      store()->removeObjectForKey(it.key(), temp::kModuleId);
  }
}

TEST(SensorCounts, EachTagGivesItsRows) {
  // Indexed by tag. Tags 0 and 7 both give 500: 0 is the default and 7 lies beyond the list.
  const qint64 expected[] = {500, 16, 32, 48, 64, 4, 8, 500};
  for (qint64 tag = 0; tag <= 7; ++tag) EXPECT_EQ(VKMViewsControllerTEMP::sensorCountForTag(tag), expected[tag]) << tag;
}

TEST_F(SensorSettings, FansDefaultsAndTheSpeedTextKeepTheTextBit) {
  const QStringList names{fans::kMenuBarText, fans::kShowGraph, fans::kIconSubItemsChanged, fans::kMenuBarGaugeType};
  {
    // The inner scope ends the first module before anything is stored, so the second one below is
    // a fresh start that reads the new values.
    Announcements heard(names);
    FansModule module(fans::kModuleId);
    EXPECT_EQ(heard.take(), (QStringList{"VKM_FANS_MenuBarText=0", "VKM_FANS_ShowGraph=0",
                                         "VKM_FANS_IconSubItemsChanged=7", "VKM_FANS_MenuBarGaugeType=1"}));
  }
  store()->setObject(1, fans::kPrefMenuBarText, fans::kModuleId);
  store()->setObject(3, fans::kPrefSubItems, fans::kModuleId);
  Announcements heard(names);
  FansModule module(fans::kModuleId);
  // Text 1 with sub-items 3 is announced as stored: the lowest bit, the one for the text, stays
  // set.
  EXPECT_EQ(heard.take(), (QStringList{"VKM_FANS_MenuBarText=1", "VKM_FANS_ShowGraph=0",
                                       "VKM_FANS_IconSubItemsChanged=3", "VKM_FANS_MenuBarGaugeType=1"}));
  // Only "no text" clears the text bit.
  module.views()->matrixButtonMenuBarText->cellAtRow(2, 0)->click();
  // 3 without the text bit 1 leaves 2. The store is read right after the click with no wait, so
  // the click itself has to write it.
  EXPECT_EQ(store()->objectForKey(fans::kPrefSubItems, fans::kModuleId).toLongLong(), 2);
}

// Gives each item as "title|key", the key being read from the tooltip. The key shows which sensor
// an item stands for when titles are alike.
QStringList items(const tv::PopUpButton* popup) {
  QStringList out;
  for (int i = 0; i < popup->count(); ++i)
    out << popup->itemText(i) + QLatin1Char('|') + popup->itemData(i, Qt::ToolTipRole).toString();
  return out;
}

TEST_F(SensorSettings, TheSensorPopUpListsTitlesOnceSortedAndAChoiceMovesTheSelection) {
  // Declared before the module so that it is destroyed after it: the module's model is given this
  // object's address.
  VKMXPCRequesterObject client;
  TEMPModule module(temp::kModuleId, &client);
  client.setSensorsTemperatureDictionary(QVariantMap{{"TC0C", temperature("core", 40)},
                                                     {"TC1C", temperature("Core", 41)},
                                                     {"b:temp1", temperature("Board", 30)},
                                                     {"a:temp1", temperature("Board", 31)},
                                                     {"TC0P", temperature("Package", 45)}});
  // Brings the reply into the model first, as the pop-up is filled from the sensors known by then.
  module.refresh();
  VKMViewsControllerTEMP* vc = module.views();
  vc->setSelectedTEMPForMenuBar("gone:temp1");
  // Taking the pane into a window rebuilds the pop-up.
  QWidget window;
  vc->preferencesview()->setParent(&window);
  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  // Two fixed choices come first, then the titles sorted without regard to case. Of the two
  // sensors titled "Board" only the one with the later key, b:temp1, is listed, while "Core" and
  // "core" differ in case and both stay.
  EXPECT_EQ(items(popup), (QStringList{"CPU with highest Temperature|MAX_CPU_TEMP_VALUE",
                                       "Sensor with highest Temperature|MAX_TEMP_VALUE", "Board|b:temp1",
                                       "Core|TC1C", "core|TC0C", "Package|TC0P"}));
  // The stored key is gone: the pop-up keeps its own selection, the first
  // item, and the choice stays as stored for when the sensor comes back.
  EXPECT_EQ(popup->currentIndex(), 0);
  EXPECT_EQ(popup->currentText(), "CPU with highest Temperature");
  EXPECT_EQ(vc->selectedTEMPForMenuBar(), "gone:temp1");

  // Choosing a sensor stores it and moves the menu bar on the next refresh.
  popup->setCurrentIndex(2);  // Board
  vc->actionChangeFansForMenuBar(popup);
  // Polled, as the choice need not have reached the model when the action returns.
  ASSERT_TRUE(tvtest::waitFor([&] { return module.model()->selectedTEMPForMenuBar() == "b:temp1"; }));
  EXPECT_EQ(store()->objectForKey(temp::kPrefSelected, temp::kModuleId), "b:temp1");
  module.refresh();
  // Board is at 30 and Package at 45, so this entry can only come from the choice, not from a
  // search for the highest value.
  EXPECT_EQ(module.model()->modelData().value(temp::kSelectedSensor).toMap().value("title"), "Board");
  EXPECT_FLOAT_EQ(sensorstest::number(module.model()->modelData().value(temp::kSelectedSensor).toMap(), "value"), 30);
  // A QWidget deletes its children, and the window goes out of scope before the module does.
  // Taking the pane out leaves it to its controller.
  vc->preferencesview()->setParent(nullptr);
  EXPECT_EQ(popup->currentIndex(), 2);
}

TEST_F(SensorSettings, TheFanPopUpListsFansInKeyOrder) {
  VKMXPCRequesterObject client;
  FansModule module(fans::kModuleId, &client);
  // The map orders itself by key, so nct:fan1 comes first although it is written second. Sorted by
  // title without regard to case, as the temperature pop-up is, "Case Fan" would lead instead.
  client.setSensorsFansDictionary(QVariantMap{{"nct:fan2", fan("Case Fan", 900, -1)}, {"nct:fan1", fan("CPU Fan", 2400, 3000)}});
  module.refresh();
  VKMViewsControllerFans* vc = module.views();
  vc->setSelectedFansForMenuBar("nct:fan2");
  QWidget window;
  vc->preferencesview()->setParent(&window);
  EXPECT_EQ(items(vc->popBtnDiskToDisplayInMenuBar),
            (QStringList{"Fan with highest rpm|MAX_FANS_VALUE", "CPU Fan|nct:fan1", "Case Fan|nct:fan2"}));
  // Index 0 is the fixed choice and nct:fan1 is 1, so the stored nct:fan2 is 2.
  EXPECT_EQ(vc->popBtnDiskToDisplayInMenuBar->currentIndex(), 2);
  vc->preferencesview()->setParent(nullptr);
}

// The pane is often shown before the helper's first reply: with nothing
// chosen the pop-up shows the choice the model follows, and sensors that
// arrive while the pane is open join it (and a stored one is then shown).
TEST_F(SensorSettings, TheSensorPopUpsShowTheirChoiceBeforeAndAfterTheFirstReply) {
  VKMXPCRequesterObject client;
  TEMPModule temps(temp::kModuleId, &client);
  FansModule fanModule(fans::kModuleId, &client);
  // Chosen before any reply, so the key names a fan the pop-up cannot list yet. The temperature
  // module is left without a choice for comparison.
  fanModule.views()->setSelectedFansForMenuBar("nct:fan2");
  QWidget window;
  window.resize(600, 400);
  temps.views()->preferencesview()->setParent(&window);
  fanModule.views()->preferencesview()->setParent(&window);
  window.show();
  tv::PopUpButton* tempPopUp = temps.views()->popBtnDiskToDisplayInMenuBar;
  tv::PopUpButton* fanPopUp = fanModule.views()->popBtnDiskToDisplayInMenuBar;
  EXPECT_EQ(tempPopUp->currentText(), "CPU with highest Temperature");
  // The stored fan has not been seen yet: the pop-up's own selection, the
  // first item, with the choice kept.
  EXPECT_EQ(fanPopUp->currentIndex(), 0);
  EXPECT_EQ(fanPopUp->currentText(), "Fan with highest rpm");
  EXPECT_EQ(fanModule.views()->selectedFansForMenuBar(), "nct:fan2");

  client.setSensorsTemperatureDictionary(QVariantMap{{"TC0P", temperature("Package", 45)}});
  client.setSensorsFansDictionary(QVariantMap{{"nct:fan1", fan("CPU Fan", 2400, 3000)}, {"nct:fan2", fan("Case Fan", 900, 0)}});
  // The panes stay in the shown window from here on, so the refresh alone has to bring the new
  // sensors into the pop-ups.
  temps.refresh();
  fanModule.refresh();
  EXPECT_EQ(items(tempPopUp), (QStringList{"CPU with highest Temperature|MAX_CPU_TEMP_VALUE",
                                           "Sensor with highest Temperature|MAX_TEMP_VALUE", "Package|TC0P"}));
  EXPECT_EQ(tempPopUp->currentText(), "CPU with highest Temperature");
  EXPECT_EQ(fanPopUp->count(), 3);
  // The kept choice is selected as soon as its fan is listed, moving the selection from index 0
  // without a user action.
  EXPECT_EQ(fanPopUp->currentText(), "Case Fan");
  temps.views()->preferencesview()->setParent(nullptr);
  fanModule.views()->preferencesview()->setParent(nullptr);
}

TEST_F(SensorSettings, SortingFromTheOptionMenuWithNoPaneOpen) {
  TEMPModule module(temp::kModuleId);
  // Made after the module, so the announcements of its start are not heard and the list below
  // holds just the one from the menu.
  Announcements heard({temp::kOrderSensors});
  tv::Menu* menu =
      tvtest::moduleOwnedMenu(module.controller.get(), [&] { return module.controller->moduleMenuOption(); });
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->numberOfItems(), 2);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), "Sort by Name");
  tv::MenuItem* byTemperature = menu->itemAtIndex(1);
  EXPECT_EQ(byTemperature->title(), "Sort by Temperature");
  module.controller->changeOption(byTemperature);
  EXPECT_EQ(heard.take(), QStringList{"VKM_TEMP_oderSensors=1"});
  // The announcement is expected by the time changeOption() returns, but the stored value may
  // follow later. A missing value reads as 0, so the wait ends only once 1 is stored.
  EXPECT_TRUE(tvtest::waitFor(
      [] { return store()->objectForKey(temp::kPrefSensorOrder, temp::kModuleId).toLongLong() == 1; }));
  // The fans module has no option menu; both offer the three utilities.
  FansModule fansModule(fans::kModuleId);
  EXPECT_EQ(fansModule.controller->moduleMenuOption(), nullptr);
  tv::Menu* utilities =
      tvtest::moduleOwnedMenu(fansModule.controller.get(), [&] { return fansModule.controller->moduleMenuPref(); });
  ASSERT_TRUE(utilities);
  EXPECT_EQ(utilities->numberOfItems(), 3);
  EXPECT_EQ(fansModule.controller->dicoActions.size(), 3);
}

TEST_F(SensorSettings, TheViewBlockSeesTheModelOfItsOwnRefresh) {
  VKMXPCRequesterObject client;
  TEMPModule module(temp::kModuleId, &client);
  // 63.5 / 127 is exactly 0.5 in binary floating point, which is why the graph's value can be
  // compared with == below.
  client.setSensorsTemperatureDictionary(QVariantMap{{"TC0P", temperature("Package", 63.5)}});
  // Both blocks are queued before either runs: the model's comes first.
  module.controller->updateModel();
  // Module::refresh() would not do here: it also runs the queued blocks, before the graph arrays
  // are set up below.
  module.controller->updateViews();
  VKMGraphArrays* graph = module.views()->grapharrayobj;
  ASSERT_TRUE(graph);
  // Sized after both calls but before the wait runs the queue, so the arrays are ready when the
  // view block adds its value.
  graph->initArraysWithMaxSize(10);
  // 63.5 degrees are 50 % of 127; a view block that ran first would never see it.
  EXPECT_TRUE(tvtest::waitFor([&] { return graph->currentMaxValue() == 50.0f; }))
      << graph->currentMaxValue();
}

TEST_F(SensorSettings, AHelperTooOldShowsThePromptInPlaceOfBothPanes) {
  QTemporaryDir folder;
  // An application bundle reduced to its Info.plist: the identifier lets it be found as the
  // helper, and the version is too low to be accepted.
  tvtest::writeFile(folder.filePath("Old Helper.app/Contents/Info.plist"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIdentifier</key><string>com.brantholm.tallyvanepluginsmanager3</string>"
                    "<key>CFBundleVersion</key><string>20230401</string></dict></plist>\n");
  qputenv("TALLYVANE_APPLICATIONS", folder.path().toUtf8());
  TEMPModule temperatureModule(temp::kModuleId);
  FansModule fansModule(fans::kModuleId);
  EXPECT_TRUE(qobject_cast<VKMHelperMissing*>(temperatureModule.controller->preferencesModuleView()));
  EXPECT_TRUE(qobject_cast<VKMHelperMissing*>(fansModule.controller->preferencesModuleView()));
  // Asked again on every call: once up to date, the panes.
  qputenv("TALLYVANE_APPLICATIONS", tvtest::buildDir().toUtf8());
  // The same modules now return their own panes, compared by pointer, without being started again.
  EXPECT_EQ(temperatureModule.controller->preferencesModuleView(), temperatureModule.views()->preferencesview());
  EXPECT_EQ(fansModule.controller->preferencesModuleView(), fansModule.views()->preferencesview());
  // The environment belongs to the whole process, so later tests would inherit the folder. The
  // checks above are all EXPECT, which lets a failing test still get here.
  qunsetenv("TALLYVANE_APPLICATIONS");
}

}  // namespace
