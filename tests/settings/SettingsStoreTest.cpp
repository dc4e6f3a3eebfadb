#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kModule = QStringLiteral("com.brantholm.vkmCPU");

// Uses the executable's own home: the shared group centre is made once per process.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(VKMUserDefaults::appUserDefaults().filePath());
    tv::Clock::setCurrent(&clock);
    token = tv::NotificationCenter::defaultCenter().addObserver(
        nullptr, vkm::kWidgetCenterToReload, [this](const tv::Notification& n) { reloads << n.object.toString(); });
  }
  void TearDown() override {
    tv::NotificationCenter::defaultCenter().removeObserver(token);
    tv::Clock::setCurrent(nullptr);
    tv::process::setKind(tv::process::Kind::Application);
  }
  QString notificationFile() const {
    return tv::paths::groupContainer(vkm::kAppGroupId) + "/Library/Notifications/YRWidgetSettingsDidChange";
  }
  QByteArray postedKey() const { return tvtest::readFile(notificationFile()); }
  // Lets the store's main-queue steps run.
  void settle() { tvtest::spin(30); }

  tv::ManualClock clock;
  QStringList reloads;
  tv::NotificationCenter::Token token = 0;
};

}  // namespace

TEST(SettingsEquality, IsBeforeEqualAfterTable) {
  struct Row {
    const char* what;
    QVariant before, after;
    bool equal;
  } rows[] = {
      {"both nil", {}, {}, true},
      {"nil then value", {}, qint64(1), false},
      {"equal integers", qint64(3), qint64(3), true},
      {"integer and equal real", qint64(3), 3.0, true},
      {"different numbers", qint64(3), qint64(4), false},
      {"bool and equal integer", true, qint64(1), false},
      {"equal bools", false, false, true},
      {"equal data", QByteArray("ab"), QByteArray("ab"), true},
      {"equal arrays", QVariantList{1, "x"}, QVariantList{1, "x"}, true},
      {"equal dictionaries", QVariantMap{{"a", 1}}, QVariantMap{{"a", 1}}, true},
      {"same string", QStringLiteral("s"), QStringLiteral("s"), false},
      {"same date", QDateTime::fromSecsSinceEpoch(5), QDateTime::fromSecsSinceEpoch(5), false},
  };
  for (const Row& r : rows) EXPECT_EQ(VKMPreferencesForModules::isBefore(r.before, r.after), r.equal) << r.what;
}

TEST_F(SettingsStore, AnnouncesRealChangesOnlyThenAsksForAReloadFiveSecondsLater) {
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  struct Step {
    const char* what;
    QVariant value;
    bool announced;
  } steps[] = {
      {"first write", qint64(2), true},
      {"equal number", qint64(2), false},
      {"equal number as real", 2.0, false},
      {"different number", qint64(3), true},
      {"bool of equal value", true, true},
      {"string", QStringLiteral("x"), true},
      {"same string again", QStringLiteral("x"), true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const QByteArray before = postedKey();
    reloads.clear();
    store->setObject(s.value, "graphType", kModule);
    EXPECT_TRUE(tv::plist::equal(store->objectForKey("graphType", kModule), s.value));
    settle();
    EXPECT_EQ(postedKey() != before, s.announced);
    clock.advance(4.9);
    EXPECT_TRUE(reloads.isEmpty());
    clock.advance(0.2);
    EXPECT_EQ(reloads, s.announced ? QStringList{""} : QStringList{});
  }
}

TEST_F(SettingsStore, ExtensionProcessSchedulesTheReloadButPostsNothing) {
  tv::process::setKind(tv::process::Kind::Extension);
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  const QByteArray before = postedKey();
  store->setObject(qint64(7), "k", kModule);
  settle();
  clock.advance(5.0);
  EXPECT_EQ(postedKey(), before);
  EXPECT_EQ(reloads, QStringList{""});
}

TEST_F(SettingsStore, ReadsAndRemovals) {
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  EXPECT_FALSE(store->objectForKey("k", "com.brantholm.vkmNone").isValid());
  store->removeObjectForKey("k", "com.brantholm.vkmNone");
  const QVariant dict = VKMUserDefaults::appUserDefaults().object("com.brantholm.vkmNone");
  EXPECT_EQ(dict.typeId(), QMetaType::QVariantMap);
  EXPECT_TRUE(dict.toMap().isEmpty());

  VKMUserDefaults::updateThePrefDicoWithDouble(2.5, "vkmSlideInterval");
  VKMUserDefaults::updateThePrefDico(1, "vkmApplicationType");
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toDouble(), 2.5);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmApplicationType").typeId(), QMetaType::LongLong);
  BSWidget::reloadBSWidget("kind.x");
  EXPECT_EQ(reloads, QStringList{"kind.x"});
}

TEST_F(SettingsStore, MigrationMovesOldSettingsOnlyWhileTheSuiteFileIsMissing) {
  const QString old =
      tv::paths::containerData(vkm::kHostBundleId) + "/Library/Preferences/com.brantholm.tallyvane.plist";
  ASSERT_TRUE(tv::plist::writeFile(old, QVariantMap{{"vkmSlideInterval", qint64(5)}, {"old", true}}));
  EXPECT_EQ(VKMUserDefaults::preferencesGroupFilePath(), VKMUserDefaults::appUserDefaults().filePath());

  // The suite exists: nothing moves.
  VKMUserDefaults::updateThePrefDicoWithInteger(1, "vkmSlideInterval");
  VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded();
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toLongLong(), 1);
  EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico("old").isValid());

  // No suite yet: every old key is copied.
  QFile::remove(VKMUserDefaults::appUserDefaults().filePath());
  EXPECT_FALSE(VKMUserDefaults::urlPathToPreferencesGroup());
  VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded();
  EXPECT_TRUE(VKMUserDefaults::urlPathToPreferencesGroup());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toLongLong(), 5);
  EXPECT_TRUE(VKMUserDefaults::getValueFromThePrefDico("old").toBool());
  QFile::remove(old);
}

// Two processes of the settings tool: the watcher prints each changed value, the
// writer's reload request follows about five seconds after its change.
TEST(SettingsTool, TwoProcessesTalkThroughTheGroupContainer) {
  tvtest::TempHome home;
  const QString tool = tvtest::binDir() + "/tvsettings";
  QProcess watcher;
  watcher.start(tool, {"watch", kModule});
  ASSERT_TRUE(watcher.waitForStarted());
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }, 5000));
  EXPECT_TRUE(watcher.readLine().contains("watching"));

  QProcess writer;
  writer.start(tool, {"set", kModule, "updateInterval", "4"});
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }, 5000));
  EXPECT_TRUE(watcher.readLine().contains("com.brantholm.vkmCPU updateInterval = 4"));
  ASSERT_TRUE(writer.waitForFinished(10000));
  const QByteArray writerLog = writer.readAllStandardOutput();
  EXPECT_TRUE(writerLog.contains("widget reload requested (kind \"\")")) << writerLog.constData();

  // An equal number is not announced: the watcher stays silent.
  QProcess same;
  same.start(tool, {"set", kModule, "updateInterval", "4"});
  ASSERT_TRUE(same.waitForFinished(10000));
  EXPECT_TRUE(same.readAllStandardOutput().contains("value unchanged"));
  tvtest::spin(200);
  EXPECT_FALSE(watcher.canReadLine());
  watcher.kill();
  watcher.waitForFinished();
}

// A suite its user cannot read: the tool's write fails loudly and replaces
// nothing. Root reads any file, so as root the tool runs as another user.
TEST(SettingsTool, AWriteToAnUnreadableSuiteFailsAndKeepsTheOthers) {
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
  ASSERT_TRUE(store->setObject(qint64(2), "b", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  const uid_t other = 65534;
  if (::geteuid() == 0) {
    QProcess::execute("chown", {"-R", QString::number(other), home.path()});
  }
  ::chmod(QFile::encodeName(suite).constData(), 0200);

  QProcess tool;
  if (::geteuid() == 0)
    tool.setChildProcessModifier([] {
      if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(99);
    });
  tool.start(tvtest::binDir() + "/tvsettings", {"set", kModule, "c", "3"});
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 1) << tool.readAllStandardError().constData();

  ::chmod(QFile::encodeName(suite).constData(), 0600);
  const QVariantMap module = tv::plist::readFile(suite).value.toMap().value(kModule).toMap();
  EXPECT_EQ(module.keys(), (QStringList{"a", "b"}));
}
