// The memory alerts pane: the free-memory and pressure alerts with re-arming
// and reminders, the shortcut, the settings, and the clean-up (its 300-second
// gap, the request that bypasses it, the suspended checks, the child and the
// report 3 seconds after its exit).
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMPreferenceNotificationviewMEM.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/memory/MemSupport.h"
#include "tests/support/FakeNotificationServer.h"

#include <QFile>
#include <QThreadPool>

#include <cstdio>

namespace {

// A /proc of 1 GiB (a reserve of 256 MiB) with 50 MiB inactive, and free and
// available memory as given: by default a block of 8 MiB fits above the reserve.
void writeMemInfo(const QString& root, int freeMiB, int availableMiB = 264) {
  tvtest::writeFile(root + "/meminfo", QStringLiteral("MemTotal: 1048576 kB\nMemFree: %1 kB\nMemAvailable: %2 kB\n"
                                                      "Inactive: 51200 kB\n")
                                           .arg(freeMiB * 1024)
                                           .arg(availableMiB * 1024)
                                           .toUtf8());
}

class MemoryAlerts : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    tv::Clock::setCurrent(&clock);
    tv::UserNotificationCenter::defaultCenter().clearRecord();
    writeMemInfo(proc.root(), 100);
    start();
  }
  void TearDown() override {
    module.reset();
    tv::Clock::setCurrent(nullptr);
  }
  void start() {
    module = memtest::startModule();
    pane = qobject_cast<VKMPreferenceNotificationviewMEM*>(module->preferenceNotificationView());
    ASSERT_NE(pane, nullptr);
    vkm::selectItemWithTag(pane->popNotifyLessValue, 10);
    vkm::selectItemWithTag(pane->popNotifyMoreThanValue, 70);
  }
  // One refresh's check with this sample; the alerts it raised.
  QStringList check(const QVariantMap& sample) {
    pane->setModelData(sample);
    pane->updateNotificationStatus();
    return fresh();
  }
  QStringList check(double freePercent, double pressure) {
    return check({{"memfreePerc", freePercent}, {mem::kPressure, pressure}});
  }
  QStringList fresh() {
    const auto all = tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title;
    seen = all.size();
    return out;
  }
  // A cleaner that logs each start and holds its block until `release()`.
  QString heldCleaner() {
    const QString path = home.path() + "/cleaner.sh";
    tvtest::writeFile(path, "#!/bin/sh\necho run >> '" + log().toUtf8() + "'\nwhile [ ! -e '" + go().toUtf8() +
                                "' ]; do sleep 0.02; done\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString log() const { return home.path() + "/cleaner.log"; }
  QString go() const { return home.path() + "/go"; }
  int starts() const { return tvtest::readFile(log()).count("run"); }
  void release() {
    tvtest::writeFile(go(), "");
    ASSERT_TRUE(tvtest::waitFor([&] { return !pane->isBlockHeld(); }));
  }

  memtest::FakeProc proc;
  tv::ManualClock clock;
  std::unique_ptr<VKMModuleControllerMEM> module;
  VKMPreferenceNotificationviewMEM* pane = nullptr;
  qsizetype seen = 0;
};

TEST_F(MemoryAlerts, AlertsOncePerCrossingWithRemindersAndReArming) {
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  struct Case {
    const char* name;
    bool pressure;  // else free memory
    bool reminder;
    std::vector<double> levels;
    QStringList alerts;
  };
  const Case cases[] = {
      {"free, reminder", false, true, {12, 9, 8, 6, 15, 9},
       {"Free Memory reached 9%", "Free Memory reached 6%", "Free Memory reached 9%"}},
      {"free, no reminder", false, false, {12, 9, 8, 6, 15, 9}, {"Free Memory reached 9%", "Free Memory reached 9%"}},
      {"pressure, reminder", true, true, {75, 78, 81, 60, 75},
       {"Memory Pressure reached 75%", "Memory Pressure reached 81%", "Memory Pressure reached 75%"}},
      {"pressure, no reminder", true, false, {75, 78, 81, 60, 75},
       {"Memory Pressure reached 75%", "Memory Pressure reached 75%"}},
  };
  qsizetype delivered = 0;
  for (const Case& c : cases) {
    start();
    (c.pressure ? pane->btnNotifyMoreThan : pane->btnNotifyLess)->setState(1);
    (c.pressure ? pane->btnRemindEvery5More : pane->btnRemindEvery5)->setState(c.reminder);
    QStringList raised;
    for (double level : c.levels) raised << (c.pressure ? check(20, level) : check(level, 10));
    EXPECT_EQ(raised, c.alerts) << c.name;
    delivered += c.alerts.size();
  }
  // They reach the desktop's notification server.
  ASSERT_TRUE(tvtest::waitFor([&] { return bus.server.calls.size() == delivered; }));
  EXPECT_EQ(bus.server.calls.first().summary, "Free Memory reached 9%");
}

TEST_F(MemoryAlerts, ASampleWithoutFiguresRaisesNothingAndReArmsNothing) {
  pane->btnNotifyLess->setState(1);
  pane->btnNotifyMoreThan->setState(1);
  // Unreadable statistics: only the swap keys, every other key missing.
  const QVariantMap unreadable{{mem::kTotalSwap, -1.0}, {mem::kSwapUsed, -1.0}};
  EXPECT_EQ(check(unreadable), QStringList());
  EXPECT_EQ(check(9, 75), QStringList({"Free Memory reached 9%", "Memory Pressure reached 75%"}));
  EXPECT_EQ(check(unreadable), QStringList());
  EXPECT_EQ(check(9, 75), QStringList());
}

TEST_F(MemoryAlerts, RunsTheShortcutOnlyWithTheBoxOnAndAName) {
  const QString marker = home.path() + "/ran";
  const QString script = tv::shortcuts::folder() + "/Free up";
  tvtest::writeFile(script, "#!/bin/sh\necho x >> '" + marker.toUtf8() + "'\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  pane->btnNotifyMoreThan->setState(1);
  struct Case {
    int box;
    const char* name;
    int runs;  // total so far
  };
  const Case cases[] = {{0, "Free up", 0}, {1, "", 0}, {1, "Free up", 1}};
  double level = 75;
  for (const Case& c : cases) {
    pane->btnShotcutActive->setState(c.box);
    pane->txtFieldShortcut->setStringValue(QString::fromLatin1(c.name));
    EXPECT_EQ(check(20, level).size(), 1);
    level += 6;  // the reminder's step, so each check alerts
    pane->btnRemindEvery5More->setState(1);
    if (c.runs > 0) { EXPECT_TRUE(tvtest::waitFor([&] { return tvtest::readFile(marker).count('x') >= c.runs; })); }
    tvtest::spin(300);
    EXPECT_EQ(tvtest::readFile(marker).count('x'), c.runs) << c.box << c.name;
  }
}

TEST_F(MemoryAlerts, LoadsTheNineSettingsAndAHiddenAutoCleanBoxStillActs) {
  VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
  // The nib's states: every box off, the pop-ups disabled.
  EXPECT_EQ(pane->btnNotifyLess->state(), 0);
  EXPECT_FALSE(pane->popNotifyLessValue->isEnabled());
  EXPECT_FALSE(pane->popNotifyMoreThanValue->isEnabled());
  // No private module: the automatic clean-up box is hidden.
  EXPECT_TRUE(pane->btnAutoClean->isHidden());

  const QVariantMap stored{{"isNotifyLess", 1},        {"isNotifyMoreThan", 1},     {"isRemindEvery5", 1},
                           {"isRemindEvery5More", 1},  {"isAutoClean", 1},          {"NotifyLessValue", 20},
                           {"NotifyMoreThanValue", 90}, {"NotifyWithShortcut", 1},  {"NotifyShortcutName", "Tidy"}};
  tvtest::storeModuleSettings(store, stored, mem::kModuleId);
  pane->setVkmPreferencesDefault(store);
  EXPECT_EQ(pane->btnNotifyLess->state(), 1);
  EXPECT_TRUE(pane->popNotifyLessValue->isEnabled());
  EXPECT_EQ(pane->btnNotifyMoreThan->state(), 1);
  EXPECT_TRUE(pane->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(pane->btnRemindEvery5->state(), 1);
  EXPECT_EQ(pane->btnRemindEvery5More->state(), 1);
  EXPECT_EQ(pane->btnAutoClean->state(), 1);
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyLessValue), 20);
  EXPECT_EQ(vkm::selectedTag(pane->popNotifyMoreThanValue), 90);
  EXPECT_EQ(pane->btnShotcutActive->state(), 1);
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "Tidy");

  pane->setCleanerProgram(heldCleaner());
  EXPECT_EQ(check(15, 40), QStringList({"Free Memory reached 15%"}));
  EXPECT_TRUE(pane->isCleaningOnGoing());
  EXPECT_TRUE(tvtest::waitFor([&] { return starts() == 1; }));
  release();

  // An action writes its setting.
  pane->btnAutoClean->click();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(store->objectForKey("isAutoClean", mem::kModuleId).toLongLong(), 0);
}

TEST_F(MemoryAlerts, CleansAtMostEvery300SecondsAutomaticallyButAlwaysOnRequest) {
  pane->setCleanerProgram(heldCleaner());
  pane->btnNotifyLess->setState(1);
  pane->btnAutoClean->setState(1);
  pane->btnNotifyMoreThan->setState(1);

  // The free-memory alert starts a clean-up, announced to a screen reader; the
  // pressure part of that check waits.
  pane->setScreenReaderQuery([] { return true; });
  EXPECT_EQ(check(5, 95), QStringList({"Free Memory reached 5%", "Cleaning memory"}));
  ASSERT_TRUE(pane->isCleaningOnGoing());
  ASSERT_TRUE(tvtest::waitFor([&] { return starts() == 1; }));
  // While it runs: no check, and a request does not start another.
  EXPECT_EQ(check(3, 99), QStringList());
  pane->cleanMemoryFromButton();
  EXPECT_EQ(starts(), 1);

  release();
  clock.advance(3.0);
  EXPECT_EQ(fresh().size(), 1);  // the report
  EXPECT_FALSE(pane->isCleaningOnGoing());
  // Both alerts come at once; the free one's clean-up waits for the gap.
  EXPECT_EQ(check(5, 95), QStringList({"Free Memory reached 5%", "Memory Pressure reached 95%"}));
  EXPECT_FALSE(pane->isCleaningOnGoing());

  // At 100 seconds a request bypasses the gap and restarts it.
  pane->setScreenReaderQuery([] { return false; });
  clock.advance(97.0);
  pane->cleanMemoryFromButton();
  EXPECT_TRUE(pane->isCleaningOnGoing());
  ASSERT_TRUE(tvtest::waitFor([&] { return starts() == 2; }));
  ASSERT_TRUE(tvtest::waitFor([&] { return !pane->isBlockHeld(); }));
  clock.advance(3.0);
  fresh();

  // At 350 seconds the first clean-up is more than 300 seconds away, the request is not.
  clock.advance(247.0);
  check(30, 40);  // re-arms
  EXPECT_EQ(check(5, 40), QStringList({"Free Memory reached 5%"}));
  EXPECT_FALSE(pane->isCleaningOnGoing());
  // At 410 seconds it is.
  clock.advance(60.0);
  check(30, 40);
  EXPECT_EQ(check(5, 40), QStringList({"Free Memory reached 5%"}));
  EXPECT_TRUE(pane->isCleaningOnGoing());
  ASSERT_TRUE(tvtest::waitFor([&] { return starts() == 3; }));
}

TEST_F(MemoryAlerts, TheChildFillsTheCappedBlockAndTheReportFollows3SecondsAfterItsExit) {
  writeMemInfo(proc.root(), 100);
  pane->btnNotifyLess->setState(1);
  pane->btnAutoClean->setState(1);
  EXPECT_EQ(check(5, 40), QStringList({"Free Memory reached 5%"}));
  ASSERT_TRUE(pane->isBlockHeld());
  ASSERT_TRUE(tvtest::waitFor([&] { return !pane->isBlockHeld(); }));
  writeMemInfo(proc.root(), 110);
  clock.advance(2.9);
  EXPECT_EQ(fresh(), QStringList());
  EXPECT_TRUE(pane->isCleaningOnGoing());
  clock.advance(0.2);
  EXPECT_EQ(fresh(), QStringList({"Memory Cleaned: 10 MB"}));
  EXPECT_FALSE(pane->isCleaningOnGoing());
}

// The report is the change of the free figure: when the reading after the
// clean-up fails there is no figure to give, and the clean-up still ends.
TEST_F(MemoryAlerts, NoReportWhenTheReadingAfterTheCleanUpFails) {
  struct Case {
    const char* name;
    std::function<void()> breakReading;
  };
  const Case cases[] = {
      {"meminfo gone", [&] { QFile::remove(proc.root() + "/meminfo"); }},
      {"no free figure", [&] { tvtest::writeFile(proc.root() + "/meminfo", "MemTotal: 1048576 kB\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    writeMemInfo(proc.root(), 100);
    pane->cleanMemoryFromButton();
    ASSERT_TRUE(pane->isCleaningOnGoing());
    ASSERT_TRUE(tvtest::waitFor([&] { return !pane->isBlockHeld(); }));
    c.breakReading();
    clock.advance(3.1);
    EXPECT_EQ(fresh(), QStringList());
    EXPECT_FALSE(pane->isCleaningOnGoing());
  }
}

TEST_F(MemoryAlerts, EndsAtOnceWhenNothingCanBeWritten) {
  // A cleaner that logs its start and writes nothing.
  const QString logging = home.path() + "/logging-cleaner.sh";
  const QString untrusted = home.path() + "/open-cleaner.sh";
  for (const QString& path : {logging, untrusted})
    tvtest::writeFile(path, "#!/bin/sh\necho run >> '" + log().toUtf8() + "'\n");
  QFile::setPermissions(logging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(untrusted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther);
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"unreadable statistics", [&] { QFile::remove(proc.root() + "/meminfo"); }},
      {"no room above the reserve", [&] { writeMemInfo(proc.root(), 100, 256); }},
      {"a child that cannot start", [&] { pane->setCleanerProgram(home.path() + "/missing-cleaner"); }},
      {"a cleaner anyone may replace", [&] { pane->setCleanerProgram(untrusted); }},
      {"a cleaner that cannot be run", [&] {
         QFile::setPermissions(logging, QFile::ReadOwner | QFile::WriteOwner);
         pane->setCleanerProgram(logging);
       }},
  };
  for (const Case& c : cases) {
    start();
    writeMemInfo(proc.root(), 100);
    pane->setCleanerProgram(logging);
    c.arrange();
    pane->cleanMemoryFromButton();
    EXPECT_TRUE(tvtest::waitFor([&] { return !pane->isCleaningOnGoing(); })) << c.name;
    clock.advance(5);
    EXPECT_EQ(fresh(), QStringList()) << c.name;
  }
  EXPECT_EQ(starts(), 0);

  // A child that started but wrote nothing: no report either.
  pane->setCleanerProgram(QStringLiteral("/bin/false"));
  pane->cleanMemoryFromButton();
  EXPECT_TRUE(tvtest::waitFor([&] { return !pane->isCleaningOnGoing(); }));
  clock.advance(5);
  EXPECT_EQ(fresh(), QStringList());
}

// The cleaner was checked and then started by its path: a file swapped in
// between the two ran in its place.
TEST_F(MemoryAlerts, TheCleanerThatRunsIsTheFileChecked) {
  const QString cleaner = home.path() + "/cleaner.sh";
  const QString intruder = home.path() + "/intruder.sh";
  tvtest::writeFile(cleaner, "#!/bin/sh\necho run >> '" + log().toUtf8() + "'\n");
  tvtest::writeFile(intruder, "#!/bin/sh\necho intruder >> '" + log().toUtf8() + "'\n");
  for (const QString& path : {cleaner, intruder})
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  int swaps = 0;
  tv::Bundle::setCheckedHook([&](const QString& checked) {
    ASSERT_EQ(checked, cleaner);
    ASSERT_EQ(std::rename(QFile::encodeName(intruder).constData(), QFile::encodeName(cleaner).constData()), 0);
    ++swaps;
  });
  pane->setCleanerProgram(cleaner);
  pane->cleanMemoryFromButton();
  const bool ran = tvtest::waitFor([&] { return !tvtest::readFile(log()).isEmpty() && !pane->isBlockHeld(); });
  tv::Bundle::setCheckedHook({});
  EXPECT_EQ(swaps, 1);
  ASSERT_TRUE(ran);
  EXPECT_EQ(tvtest::readFile(log()), QByteArray("run\n"));
}

}  // namespace
