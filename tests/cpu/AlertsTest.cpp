// The alerts pane: when a process alert comes (duration, 120-second spacing,
// the start of the pane, two candidates, a dip), the whole way from busy
// processes to the desktop's notification server, and the graphics alert.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMModuleModel.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "platform/desktop/UserNotifications.h"
#include "tests/cpu/CpuSupport.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/StoredBooleans.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

class Alerts : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;
  std::unique_ptr<VKMModuleController> module;
  VKMPreferenceNotificationview* pane = nullptr;
  qsizetype seen = 0;

  void SetUp() override {
    module = cputest::startModule();
    pane = qobject_cast<VKMPreferenceNotificationview*>(module->preferenceNotificationView());
    ASSERT_NE(pane, nullptr);
    pane->btnNotifyMoreThan->setState(1);
    seen = delivered().size();
  }
  static QList<tv::UserNotification> delivered() {
    return tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
  }
  // New alert titles since the last call.
  QStringList fresh() {
    const auto all = delivered();
    QStringList out;
    for (qsizetype i = seen; i < all.size(); ++i) out << all[i].title + '|' + all[i].informativeText;
    seen = all.size();
    return out;
  }
  // Checks every 10 seconds until `until` seconds after the pane woke, with
  // the list `listed(t)` gives; the times at which alerts came.
  QList<int> run(int until, const std::function<QVariantList(int)>& listed) {
    QList<int> at;
    const double start = machine.clock().now();
    for (int t = 0; t <= until; t += 10) {
      machine.clock().advance(start + t - machine.clock().now());
      pane->setModelData({{cpu::kProcessesForNotification, listed(t)}});
      pane->updateNotificationStatus();
      if (!fresh().isEmpty()) at << t;
    }
    return at;
  }
};

TEST_F(Alerts, AlertsAfterTheDurationAndNeverWithin120Seconds) {
  EXPECT_EQ(vkm::selectedTag(pane->popTimeWhereValueMoreThan), 10);
  EXPECT_EQ(run(1300, [](int) { return QVariantList{qint64(4242)}; }), QList<int>({610, 1230}));
}

TEST_F(Alerts, SpacesTwoCandidatesAndRestartsAfterADip) {
  vkm::selectItemWithTag(pane->popTimeWhereValueMoreThan, 1);
  EXPECT_EQ(run(300,
                [](int t) {
                  return t <= 130 ? QVariantList{qint64(10), qint64(20)} : QVariantList{qint64(20)};
                }),
            QList<int>({130, 260}));
  EXPECT_EQ(pane->dicoMonitored().keys(), QList<qint64>({20}));
  // The pane woke long ago now; a dip below the threshold starts the minute again.
  EXPECT_EQ(run(200,
                [](int t) {
                  return t == 50 ? QVariantList{} : QVariantList{qint64(30)};
                }),
            QList<int>({130}));
}

TEST_F(Alerts, StaysSilentAtTheFirstGraphicsReport) {
  pane->setGfxGPUCardInUse(true);
  EXPECT_FALSE(pane->btnNotifygfxGPUCardSwitch->isHidden());
  pane->btnNotifygfxGPUCardSwitch->setState(1);
  for (qint64 card : {0, 0, 1, 1, 0}) pane->setGpuType(card);
  EXPECT_EQ(fresh(), QStringList({"GPU Changed|Discrete GPU card now in use",
                                  "GPU Changed|Integrated GPU card now in use"}));
  pane->btnNotifygfxGPUCardSwitch->setState(0);
  pane->setGpuType(1);
  EXPECT_TRUE(fresh().isEmpty());
}

// Shown with nothing stored, the process alert's box is off and so are the
// two pop-ups that set it up (they were left on); stored in any form, or
// ticked, they follow the box.
TEST_F(Alerts, ThePopUpsAreOnExactlyWhenTheBoxIs) {
  const auto popUps = [&] {
    return QString("box %1, pop-ups %2 %3")
        .arg(pane->btnNotifyMoreThan->state())
        .arg(pane->popNotifyMoreThanValue->isEnabled())
        .arg(pane->popTimeWhereValueMoreThan->isEnabled())
        .toStdString();
  };
  pane->btnNotifyMoreThan->setState(0);  // as the pane is made
  pane->loadPreferences();
  EXPECT_EQ(popUps(), "box 0, pop-ups 0 0");
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    settings->setObject(form.stored, "isNotifyMoreThan", cpu::kModuleId);
    pane->loadPreferences();
    EXPECT_EQ(popUps(), form.on ? "box 1, pop-ups 1 1" : "box 0, pop-ups 0 0");
  }
  pane->btnNotifyMoreThan->click();
  EXPECT_EQ(popUps(), "box 1, pop-ups 1 1");
  pane->btnNotifyMoreThan->click();
  EXPECT_EQ(popUps(), "box 0, pop-ups 0 0");
}

TEST_F(Alerts, LoadsEachAlertSettingOnItsOwn) {
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  settings->setObject(qint64(1), "gfxGPUCardSwitch", cpu::kModuleId);
  settings->setObject(qint64(0), "isNotifyMoreThan", cpu::kModuleId);
  settings->setObject(qint64(50), "NotifyMoreThanValue", cpu::kModuleId);
  settings->setObject(QStringLiteral("calm down"), "NotifyShortcutName", cpu::kModuleId);
  pane->loadPreferences();
  EXPECT_EQ(pane->btnNotifygfxGPUCardSwitch->state(), 1);
  EXPECT_FALSE(pane->isActivated());
  EXPECT_FALSE(pane->popNotifyMoreThanValue->isEnabled());
  EXPECT_EQ(pane->currentThresholdValue(), 50.0f);
  EXPECT_EQ(pane->txtFieldShortcut->stringValue(), "calm down");
  EXPECT_EQ(module->model()->currentThresholdValue(), 50.0f);  // announced to the model
}

// A command a user runs in a terminal: a shell leading a session of its own
// (so an entry of its own in the process list), its `workers` children
// spinning. Ended with the test.
class BusyCommand {
 public:
  explicit BusyCommand(int workers) {
    QString script;
    for (int i = 0; i < workers; ++i) script += QStringLiteral("(while :; do :; done) & ");
    script += QStringLiteral("wait");
    process_.setChildProcessModifier([] { ::setsid(); });
    process_.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ok_ = process_.waitForStarted(tvtest::kPatienceMs);
    leader_ = static_cast<pid_t>(process_.processId());
    ok_ = ok_ && tvtest::waitFor([&] { return this->workers().size() == workers; });
  }
  ~BusyCommand() {
    if (leader_ > 0) ::kill(-leader_, SIGKILL);
    process_.waitForFinished(tvtest::kPatienceMs);
  }
  bool ok() const { return ok_; }
  pid_t leader() const { return leader_; }
  QList<pid_t> workers() const {
    QList<pid_t> out;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t pid = static_cast<pid_t>(name.toInt(&number));
      if (number && field(pid, 1) == leader_) out << pid;
    }
    return out;
  }
  // The processor seconds its workers have used.
  double cpuSeconds() const {
    double ticks = 0;
    for (pid_t pid : workers()) ticks += static_cast<double>(field(pid, 11) + field(pid, 12));
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  // A field of /proc/PID/stat after the command's name, from 0 (the state;
  // 1 is the parent, 11 and 12 the user and system times).
  static qint64 field(pid_t pid, int index) {
    const QByteArray stat = tvtest::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return index < fields.size() ? fields[index].toLongLong() : -1;
  }

  QProcess process_;
  pid_t leader_ = 0;
  bool ok_ = false;
};

// The machine's /proc as far as the rankings look: the command's processes
// and nothing else, so what else runs on the machine (a build of the same
// user) never outranks it.
class ProcWithOnly {
 public:
  explicit ProcWithOnly(const QList<pid_t>& pids) {
    for (const QString& name :
         QDir(QStringLiteral("/proc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
      bool number = false;
      name.toInt(&number);
      if (!number) QFile::link(QStringLiteral("/proc/") + name, dir_.filePath(name));
    }
    for (pid_t pid : pids) QFile::link(QStringLiteral("/proc/%1").arg(pid), dir_.filePath(QString::number(pid)));
  }

 private:
  QTemporaryDir dir_;
  tvtest::ScopedEnv root_{"TALLYVANE_PROC_ROOT", dir_.path()};
};

// "More than 30 %" during 1 minute, as a user sets it, met by a command that
// keeps four processors busy: the alert comes at the first check more than a
// minute after the command was first listed (checks are 10 seconds apart),
// and it reaches the desktop's notification server. The clock moves the
// times; the rates are the processor time the workers really used, so each
// check waits until they have used more than 30 % of its 10 seconds.
TEST(BusyAlerts, ACommandAboveTheThresholdForTheDurationIsAnnounced) {
  tvtest::TempHome home;
  tvtest::NotificationServerOnBus bus;
  ASSERT_TRUE(bus.ok);
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  settings->setObject(qint64(1), QStringLiteral("isNotifyMoreThan"), cpu::kModuleId);
  settings->setObject(qint64(30), QStringLiteral("NotifyMoreThanValue"), cpu::kModuleId);
  settings->setObject(qint64(1), QStringLiteral("NotifyTimeValueMoreThan"), cpu::kModuleId);
  BusyCommand command(4);
  ASSERT_TRUE(command.ok());
  ProcWithOnly proc(QList<pid_t>{command.leader()} + command.workers());

  auto module = cputest::startModule();
  auto* pane = qobject_cast<VKMPreferenceNotificationview*>(module->preferenceNotificationView());
  ASSERT_TRUE(pane && pane->isActivated());
  const QString title = QStringLiteral("%1 [%2] is using too much CPU")
                            .arg(VKMPreferenceNotificationview::processNameForPid(command.leader()))
                            .arg(command.leader());
  const auto announced = [&] {
    const auto all = tv::UserNotificationCenter::defaultCenter().deliveredNotifications();
    return std::count_if(all.cbegin(), all.cend(), [&](const tv::UserNotification& n) { return n.title == title; });
  };
  const auto before = announced();
  const auto cycle = [&] {
    module->updateModel();
    module->updateViews();
    cputest::drain();
  };
  // The first cycle reads the pane's box; the pane woke two minutes before the
  // first check, which ranks nothing yet.
  cycle();
  clock.advance(120);
  cycle();
  int alertAt = 0;
  for (int check = 1; check <= 9 && alertAt == 0; ++check) {
    const double used = command.cpuSeconds();
    ASSERT_TRUE(tvtest::waitFor([&] { return command.cpuSeconds() >= used + 3.5; })) << "check " << check;
    clock.advance(10);
    cycle();
    const QVariantList listed = module->model()->modelData().value(cpu::kProcessesForNotification).toList();
    EXPECT_EQ(listed, QVariantList{qint64(command.leader())}) << "check " << check;
    if (announced() > before) alertAt = check;
  }
  // First listed at check 1; check 7 is a minute later, not more.
  EXPECT_EQ(alertAt, 8);
  ASSERT_TRUE(tvtest::waitFor([&] {
    for (const auto& call : bus.server.calls)
      if (call.summary == title) return true;
    return false;
  }));
}

}  // namespace
