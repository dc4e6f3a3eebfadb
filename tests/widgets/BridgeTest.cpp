// The widget bridge: which bundle it loads, what it answers with and without a
// module, the settings it reads from the group suite, the helper's state, and
// the refresh when another process announces changed settings.
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/gui/Appearance.h"
#include "tests/support/SensorHelper.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

namespace {

QString sysFixture(const char* name) { return tvtest::fixture(QStringLiteral("runtime/sys/") + QLatin1String(name)); }

// A copy whose library is not a whole shared object: the loader refuses it.
void breakExecutable(const QString& bundle) {
  const QString exe = bundle + QStringLiteral("/Contents/MacOS/vkmMEM");
  QFile::remove(exe);
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape. The bytes start like an ELF file but have no header behind them.
  tvtest::writeFile(exe, QByteArray("\x7f" "ELF truncated", 13));
}

// One search to run. The name becomes part of the test's name, so it must be unique and made of
// letters and digits; an empty wanted asks for no bundle at all.
struct ChoiceCase {
  const char* name;
  const char* sys;
  QString wanted;
  // Fills the search folder; returns the bundle expected to load ("" for none)
  // and, in `other`, a matching bundle that must stay unloaded.
  std::function<QString(const QString& dir, QString* other)> setup;
};

class BundleChoice : public tvtest::HomeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BundleChoice, LoadsTheFirstMatchingBundleThatFitsAndLoads) {
  const ChoiceCase& c = GetParam();
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", sysFixture(c.sys));
  QTemporaryDir dir;
  QString other;
  // The folder is filled before the bridge is built, since building it does the search. The log
  // capture starts between the two, so that it sees the bridge's messages and not those of the
  // copying.
  const QString expected = c.setup(dir.path(), &other);
  tvtest::LogCapture log;
  auto bridge = wt::makeBridge(c.wanted, dir.path());
  if (expected.isEmpty()) {
    EXPECT_TRUE(bridge->moduleBundleIdentifier().isEmpty());
    EXPECT_TRUE(bridge->modules().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("modules {}")));
  } else {
    EXPECT_EQ(bridge->moduleBundleIdentifier(), QStringLiteral("com.brantholm.vkmMEM"));
    ASSERT_EQ(bridge->modules().size(), 1);
    ASSERT_NE(bridge->module(), nullptr);
    // In the cases with two copies both carry the same identifier, so the path of the bundle that
    // owns the module's class tells which one was loaded. Canonical paths keep a symbolic link in
    // the temporary folder from making equal folders differ.
    tv::Bundle* loaded = tv::Bundle::bundleForClass(bridge->module()->metaObject());
    EXPECT_EQ(QDir(loaded->bundlePath()).canonicalPath(), QDir(expected).canonicalPath());
    EXPECT_FALSE(log.contains(QStringLiteral("modules {")));
  }
  if (!other.isEmpty()) {
    // Reaching the right answer is not enough: a rejected or later match must not have been loaded
    // on the way.
    EXPECT_FALSE(tv::Bundle::bundleWithPath(other)->isLoaded()) << qPrintable(other);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, BundleChoice,
    ::testing::Values(
        ChoiceCase{"NoBundlePluginKey", "laptop", QString(),
                   [](const QString& dir, QString*) {
                     wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir);
                     return QString();
                   }},
        ChoiceCase{"NoMatch", "laptop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString*) {
                     wt::copyFixtureBundle(QStringLiteral("vkmBT"), dir);
                     return QString();
                   }},
        ChoiceCase{"LaptopOnlyOnADesktop", "desktop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString* other) {
                     *other = wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir,
                                                    {{QStringLiteral("VKMMacbookOnly"), qint64(1)}});
                     // The name matches, but the key keeps it off a machine that is not a laptop;
                     // the same bundle loads in the next case.
                     return QString();
                   }},
        ChoiceCase{"LaptopOnlyOnALaptop", "laptop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString*) {
                     return wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir,
                                                  {{QStringLiteral("VKMMacbookOnly"), qint64(1)}});
                   }},
        ChoiceCase{"FansOnlyWithoutFans", "fanless-laptop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString* other) {
                     *other = wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir,
                                                    {{QStringLiteral("VKMMacbookWithFansOnly"), qint64(1)}});
                     return QString();
                   }},
        ChoiceCase{"AMatchThatFailsToLoadLetsTheWalkGoOn", "laptop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString*) {
                     breakExecutable(wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir + QStringLiteral("/a")));
                     // The folder a sorts before b, so the broken copy is tried first and its
                     // failure must not end the search.
                     return wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir + QStringLiteral("/b"));
                   }},
        ChoiceCase{"OfTwoNestedMatchesTheFirstInNameOrder", "laptop", QStringLiteral("vkmMEM"),
                   [](const QString& dir, QString* other) {
                     *other = wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir + QStringLiteral("/b"));
                     // The copy in b is created first and lies less deep, so neither creation
                     // order nor depth explains the result: what is under a comes before b.
                     return wt::copyFixtureBundle(QStringLiteral("vkmMEM"), dir + QStringLiteral("/a/deeper"));
                   }}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

class Bridge : public tvtest::HomeTest {
 protected:
  QString externalModules() const {
    return tv::paths::userLibrary() + QStringLiteral("/Group Containers/") + vkm::kAppGroupId +
           QStringLiteral("/Library/Application Support/external-modules");
  }
  // Set before a test body runs and kept until the fixture is destroyed, so bridges built in these
  // tests see a laptop.
  tvtest::ScopedEnv sys{"TALLYVANE_SYS_ROOT", sysFixture("laptop")};
};

TEST_F(Bridge, APrivateObjectThatIsNoModuleIsKeptApartAndNeedsTheLocator) {
  // The private module's principal class is a plain object, not a module.
  const QString privateModule = wt::copyFixtureBundle(
      QStringLiteral("vkmMEM"), externalModules() + QStringLiteral("/nested"),
      {{QStringLiteral("NSPrincipalClass"), QStringLiteral("VKMModuleModelWidgetFixture")},
       {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.brantholm.vkmPrivate")}});
  QFile::rename(privateModule, QFileInfo(privateModule).path() + QStringLiteral("/vkmPrivate.vkmbundle3"));

  // Without the plug-in locator the private module is not looked for.
  auto without = wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR), false);
  EXPECT_TRUE(without->extraBundles().isEmpty());
  EXPECT_EQ(without->moduleBundleIdentifier(), QStringLiteral("com.brantholm.vkmMEM"));

  auto bridge = wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  ASSERT_EQ(bridge->extraBundles().size(), 1);
  EXPECT_STREQ(bridge->extraBundles().first()->metaObject()->className(), "VKMModuleModelWidgetFixture");
  // The private module was loaded too, but it must not appear here, or it could be taken for the
  // module the widget shows.
  EXPECT_EQ(bridge->modules().keys(), QStringList{QStringLiteral("com.brantholm.vkmMEM")});
  EXPECT_EQ(bridge->moduleBundleIdentifier(), QStringLiteral("com.brantholm.vkmMEM"));
}

TEST_F(Bridge, AModuleAnswersWithItsDataSettingsIconAndName) {
  auto bridge = wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  wt::setModelDataFile(*bridge, tvtest::fixture(QStringLiteral("widgets/vkmMEM.plist")));
  ASSERT_TRUE(bridge->preferences());
  // Stored under the module's identifier; preferencesForKey below is given the key alone and has
  // to find it there.
  bridge->preferences()->setObject(qint64(1), QStringLiteral("oldSchoolNewSchool"), bridge->moduleBundleIdentifier());
  // The data file is already set, and this one call accounts for the whole count of 1: building
  // the bridge does not refresh.
  bridge->updateModel();
  EXPECT_EQ(wt::refreshes(*bridge), 1);
  EXPECT_EQ(bridge->modelData().value(QStringLiteral("memWired")).toLongLong(), 536870912);
  EXPECT_TRUE(bridge->hasModelData());
  EXPECT_EQ(bridge->preferencesForKey(QStringLiteral("oldSchoolNewSchool")).toLongLong(), 1);
  EXPECT_EQ(bridge->moduleName(), QStringLiteral("Memory"));
  EXPECT_FALSE(bridge->icon().isNull());
  EXPECT_TRUE(bridge->icon().isTemplate());
  EXPECT_TRUE(bridge->btIconForDeviceType(5).isTemplate());
}

TEST_F(Bridge, WithoutAModuleOnlyTheGroupSuiteAnswers) {
  tvtest::LogCapture log;
  auto bridge = wt::makeBridge(QStringLiteral("vkmNOTHERE"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  EXPECT_TRUE(log.contains(QStringLiteral("modules {}")));
  bridge->updateModel();  // nothing to refresh, no crash
  EXPECT_FALSE(bridge->modelDataValue().isValid());
  EXPECT_FALSE(bridge->hasModelData());
  EXPECT_EQ(bridge->preferences(), nullptr);
  EXPECT_FALSE(bridge->preferencesForKey(QStringLiteral("oldSchoolNewSchool")).isValid());
  EXPECT_TRUE(bridge->icon().isNull());
  // Null and not just empty, so a caller can tell a missing module from one with an empty name.
  EXPECT_TRUE(bridge->moduleName().isNull());
  // Settings of the group suite need no module: the 3 stored here comes back from colorAppSetting,
  // while the follow setting, never stored in this test, reads as off.
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(3), QStringLiteral("vkmBackgroundColor"));
  EXPECT_EQ(bridge->colorAppSetting(), 3);
  EXPECT_FALSE(bridge->isSameAsSystemAppearance());
}

struct ColorCase {
  QVariant followsSystem;  // vkmWindowColorAsMenuBar
  QVariant background;     // vkmBackgroundColor
  bool dark;
  qint32 expected;
};

TEST_F(Bridge, ColorAppSettingFollowsTheSuiteOrTheAppearance) {
  // With the follow setting on, the stored colour is ignored: the result is 1 in light and 0 in
  // dark, as (1, 3) shows in both. With it off or absent the stored colour is returned as it is,
  // even 7, and 0 when none is stored, whatever the appearance.
  const ColorCase cases[] = {
      {{}, {}, false, 0},
      {{}, {}, true, 0},
      {qint64(0), qint64(3), false, 3},
      {qint64(0), qint64(4), true, 4},
      {{}, qint64(7), false, 7},  // the theme table maps it to the dark grey
      {qint64(1), qint64(3), false, 1},
      {qint64(1), qint64(3), true, 0},
      {true, qint64(2), false, 1},
  };
  // One bridge serves the whole table, so it has to read the suite and the appearance at each call
  // and not keep what it found when built.
  auto bridge = wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  for (const ColorCase& c : cases) {
    tvtest::ScopedEnv appearance("TALLYVANE_APPEARANCE", c.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // The shared appearance object outlives the row, so it is told to read the changed environment
    // again.
    tv::Appearance::instance().refresh();
    tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
    for (const auto& [key, value] : {std::pair{QStringLiteral("vkmWindowColorAsMenuBar"), c.followsSystem},
                                     std::pair{QStringLiteral("vkmBackgroundColor"), c.background}}) {
      // Removing matters as much as setting: the rows share one suite, and a value from an earlier
      // row would otherwise stay.
      if (value.isValid())
        suite.setObject(key, value);
      else
        suite.removeObject(key);
    }
    EXPECT_EQ(bridge->colorAppSetting(), c.expected)
        << "follows " << qPrintable(c.followsSystem.toString()) << " background "
        << qPrintable(c.background.toString()) << (c.dark ? " dark" : " light");
    EXPECT_EQ(bridge->isSameAsSystemAppearance(), tv::UserDefaults::boolValue(c.followsSystem));
    // This follows the desktop's appearance alone; the stored colour and the follow setting don't
    // change it.
    EXPECT_EQ(bridge->isThemeDark(), c.dark);
  }
  // The last row's override has ended, so the shared object is brought back to the surrounding
  // environment before other tests use it.
  tv::Appearance::instance().refresh();
  // The setting reads as every boolean setting does.
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    VKMUserDefaults::updateThePrefDicoWithObject(form.stored, QStringLiteral("vkmWindowColorAsMenuBar"));
    EXPECT_EQ(bridge->isSameAsSystemAppearance(), form.on) << form.what;
  }
}

TEST_F(Bridge, HelperIssueTextTellsWhatTheHelperNeeds) {
  QTemporaryDir apps;
  const QString old = apps.filePath(QStringLiteral("old/Old Helper.app/Contents/Info.plist"));
  // This plist is the whole of the old helper, with no program behind it, so its identifier and
  // version are what the answer rests on.
  tvtest::writeFile(old,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIdentifier</key><string>com.brantholm.tallyvanepluginsmanager3</string>"
                    "<key>CFBundleVersion</key><string>20230401</string></dict></plist>\n");
  auto bridge = wt::makeBridge(QStringLiteral("vkmTEMP"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  {
    // The folder empty is never created, so a missing search folder counts as no helper installed.
    // The braces end each override before the next one.
    tvtest::ScopedEnv none("TALLYVANE_APPLICATIONS", apps.filePath(QStringLiteral("empty")));
    EXPECT_EQ(bridge->helperIssueText(), QStringLiteral("Download Helper"));
  }
  {
    tvtest::ScopedEnv outdated("TALLYVANE_APPLICATIONS", apps.filePath(QStringLiteral("old")));
    EXPECT_EQ(bridge->helperIssueText(), QStringLiteral("Update Helper"));
  }
  tvtest::ScopedEnv installed("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  EXPECT_EQ(bridge->helperIssueText(), QStringLiteral("Helper Not Running!"));
  tvtest::SensorHelper helper;
  ASSERT_TRUE(helper.start({}));
  EXPECT_TRUE(tvtest::waitFor([&] { return bridge->helperIssueText() == QStringLiteral("Contacting Helper"); }));
}

TEST(BridgeTemperature, SystemTemperatureFollowsTheLocalesMeasurementSystem) {
  // The telling case is en_GB: Qt gives it an imperial system of its own, apart from the American
  // one, so a check for metric alone would give Fahrenheit there.
  const std::pair<const char*, const char*> cases[] = {
      {"en_US", "Fahrenheit"}, {"en_GB", "Celsius"}, {"de_DE", "Celsius"}, {"C", "Celsius"}};
  for (const auto& [locale, unit] : cases)
    EXPECT_EQ(YRCommonWidgetObjc::systemTemperature(QLocale(QLatin1String(locale))), QLatin1String(unit)) << locale;
}

TEST_F(Bridge, EachSettingsChangeOfAnotherProcessRefreshesOnceAndTellsTheViews) {
  auto bridge = wt::makeBridge(QStringLiteral("vkmMEM"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
  int posts = 0;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(&anchor, QStringLiteral("VKMTodaySettingsChangedReceived"),
                                                      [&](const tv::Notification&) { ++posts; });
  tvtest::LogCapture log;
  for (int round = 1; round <= 2; ++round) {
    // tvsettings writes the module setting and announces it, as the host does.
    QProcess tool;
    // The value is the round number, so the second run stores something different from the first
    // and is a real change.
    tool.start(tvtest::binDir() + QStringLiteral("/tvsettings"),
               {QStringLiteral("set"), QStringLiteral("com.brantholm.vkmMEM"), QStringLiteral("oldSchoolNewSchool"),
                QString::number(round)});
    ASSERT_TRUE(tool.waitForStarted(tvtest::kPatienceMs));
    EXPECT_TRUE(tvtest::waitFor([&] { return wt::refreshes(*bridge) == round; })) << "round " << round;
    tvtest::spin(300);  // no second refresh follows
    // The counts are compared with the round and not reset, so a late extra refresh or post from
    // round one would fail round two.
    EXPECT_EQ(wt::refreshes(*bridge), round);
    EXPECT_EQ(posts, round);
    // Ends the tool before its QProcess goes out of scope and before the next round starts another
    // one.
    tool.kill();
    tool.waitForFinished(tvtest::kPatienceMs);
  }
  EXPECT_EQ(bridge->preferencesForKey(QStringLiteral("oldSchoolNewSchool")).toLongLong(), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("VKM- YRWidgetSettingsDidChange")));
}

}  // namespace
