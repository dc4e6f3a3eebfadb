// The battery module's controller and view controller: the model's 5-second
// throttle, the top-energy flag, settings loaded and announced, actions, the
// charge history and the utility item.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/battery/VKMStatusbarPanelBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/battery/BatterySupport.h"

#include <QLocale>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using battest::drain;
using battest::Module;

class CountingMenuBar : public VKMGenericStatusbarview {
 public:
  void updateView() override { ++updates; }
  int updates = 0;
};

struct BatteryController : tvtest::HomeTest {
  BatteryController() {
    tv::Clock::setCurrent(&clock);
    sys.supply("BAT0", "Battery");
    sys.uevent("BAT0", "STATUS=Discharging\nCAPACITY=85");
  }
  ~BatteryController() override {
    tv::Clock::setCurrent(nullptr);
    VKMViewsControllerBATTERY::setSystemTemperatureForTesting(std::nullopt);
    QLocale::setDefault(QLocale::c());
  }
  void tick(Module& m) {
    m.controller->updateModel();
    m.controller->updateViews();
    drain();
  }
  tv::ManualClock clock;
  battest::FakeSys sys;
};

// Every announcement of the six settings, in order.
struct Announcements {
  Announcements() {
    for (const QString& name : {bat::kIconStatusChanged, bat::kTemperatureUnitChanged, bat::kShowIconChanged,
                                bat::kShowGraph, bat::kIconType, bat::kHealthType})
      tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [this](const tv::Notification& n) {
        seen << QStringLiteral("%1=%2").arg(n.name.mid(12)).arg(n.object.toLongLong());
      });
  }
  QObject anchor;
  QStringList seen;
};

TEST_F(BatteryController, TheModelRunsAtMostEveryFiveSecondsTheViewsEveryTick) {
  Module m;
  auto* menuBar = new CountingMenuBar;
  m.views()->setStatusbarview(menuBar);
  QSignalSpy models(m.model(), &VKMGenericModuleModel::modelDataChanged);
  for (int t = 0; t <= 12; t += 2) {
    tick(m);
    clock.advance(2);
  }
  EXPECT_EQ(models.count(), 3);  // at 0, 6 and 12 seconds
  EXPECT_EQ(menuBar->updates, 7);

  // A tick while the model is busy skips the model, yet refreshes the views.
  clock.advance(4);
  m.controller->updateModel();  // runs (18 s)
  EXPECT_EQ(models.count(), 4);
  clock.advance(6);
  m.controller->updateModel();  // skipped: the view update of the last run is still pending
  EXPECT_EQ(models.count(), 4);
  m.controller->updateViews();
  drain();
  EXPECT_FALSE(m.controller->isProcessing());
  EXPECT_EQ(menuBar->updates, 8);
  tick(m);
  EXPECT_EQ(models.count(), 5);
  delete menuBar;
}

// The model's turn on a refresh comes after the models before it, which take
// varying time, so a run reads the clock a little late now and then: the
// refresh a run falls due on still runs it. The panels take the spacing of
// their samples from that pacing.
TEST_F(BatteryController, TheModelRunsOnTheRefreshItIsDueOnThoughItsTurnComesLate) {
  const struct {
    qint64 period;   // seconds between refreshes
    double spacing;  // seconds between model runs
  } cases[] = {{1, 5}, {2, 6}, {3, 6}, {5, 5}};
  const double late[] = {0.1, 0.0, 0.05};  // how late the model's turn comes, refresh after refresh
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    VKMUserDefaults::updateThePrefDicoWithObject(c.period, vkm::kSlideIntervalKey);
    Module m;
    QList<double> runs;  // when the refreshes that ran the model were due
    double due = 0;
    QObject anchor;
    QObject::connect(m.model(), &VKMGenericModuleModel::modelDataChanged, &anchor, [&] { runs << due; });
    const double start = clock.monotonic();
    for (qint64 k = 0; k * c.period <= 30; ++k) {
      due = double(k * c.period);
      clock.advance(start + due + late[k % 3] - clock.monotonic());
      tick(m);
    }
    ASSERT_GE(runs.size(), 2);
    for (qsizetype i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i] - runs[i - 1], c.spacing) << "run " << i;
    auto* panel = qobject_cast<VKMStatusbarPanelBATTERY*>(m.views()->statusbarcompactview());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->sampleSpacing(), c.spacing);
  }
  VKMUserDefaults::appUserDefaults().removeObject(vkm::kSlideIntervalKey);
}

TEST_F(BatteryController, TopEnergyFollowsTheWindows) {
  Module m;
  QWidget window;
  m.controller->statusbarStandAloneView()->setParent(&window);
  window.show();
  const auto hasList = [&] { return m.model()->modelData().contains(bat::kTopEnergyProcess); };
  // The refresh the opening asks for ranks at once; a first ranking has no
  // rates yet, so its list is empty.
  tick(m);
  EXPECT_TRUE(hasList());
  EXPECT_TRUE(m.model()->modelData().value(bat::kTopEnergyProcess).toList().isEmpty());
  EXPECT_TRUE(m.controller->isProcessingExtra());
  clock.advance(5);
  tick(m);
  EXPECT_TRUE(hasList());

  window.hide();
  QVariantMap data = m.model()->modelData();
  data.remove(bat::kTopEnergyProcess);
  m.model()->setModelData(data);
  clock.advance(5);
  tick(m);  // the list is still asked for by the last view update's flag
  EXPECT_TRUE(hasList());
  EXPECT_FALSE(m.controller->isProcessingExtra());
  m.model()->setModelData(data);
  clock.advance(5);
  tick(m);
  EXPECT_FALSE(hasList());
  m.controller->statusbarStandAloneView()->setParent(nullptr);
}

TEST_F(BatteryController, AFreshInstallAnnouncesItsDefaults) {
  struct Case {
    const char* name;
    std::optional<QLocale> locale;
    std::optional<QString> injected;
    QStringList expected;
  };
  const QStringList rest = {"ShowIconChanged=1", "ShowGraph=1", "IconType=0", "HealthType=0"};
  const Case cases[] = {
      {"metric", QLocale(QLocale::German, QLocale::Germany), std::nullopt, QStringList{"TemperatureUnitChanged=1"} + rest},
      {"United Kingdom", QLocale(QLocale::English, QLocale::UnitedKingdom), std::nullopt,
       QStringList{"TemperatureUnitChanged=1"} + rest},
      {"United States", QLocale(QLocale::English, QLocale::UnitedStates), std::nullopt,
       QStringList{"TemperatureUnitChanged=0"} + rest},
      {"no unit", std::nullopt, QString(), rest},
  };
  for (const Case& c : cases) {
    if (c.locale) QLocale::setDefault(*c.locale);
    VKMViewsControllerBATTERY::setSystemTemperatureForTesting(c.injected);
    Announcements heard;
    Module m;
    drain();
    EXPECT_EQ(heard.seen, c.expected) << c.name;
    // The health source is announced although its controls are hidden here.
    EXPECT_TRUE(m.views()->healthType->isHidden()) << c.name;
    EXPECT_TRUE(m.views()->healthLabel->isHidden()) << c.name;
    VKMViewsControllerBATTERY::setSystemTemperatureForTesting(std::nullopt);
  }
}

// Health from the system profiler is offered where the profiler can answer:
// an ARM machine with the tool installed. Elsewhere (x86, or ARM Linux, which
// has no such tool) it could only show "-", and the panel names the kernel's
// health word instead.
TEST_F(BatteryController, TheProfilerIsOfferedOnlyOnArmWithTheToolInstalled) {
  sys.uevent("BAT0", "STATUS=Discharging\nCAPACITY=85\nHEALTH=Good");
  QTemporaryDir dir;
  const QString tool = dir.path() + "/system_profiler";
  tvtest::writeFile(tool, "#!/bin/sh\n");
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const struct {
    const char* name;
    bool arm, installed, offered;
  } cases[] = {{"x86 with the tool", false, true, false},
               {"ARM without the tool", true, false, false},
               {"ARM with the tool", true, true, true}};
  for (const auto& c : cases) {
    battest::FakeProc proc;
    tvtest::writeFile(proc.root() + "/cpuinfo", c.arm ? "processor\t: 0\nCPU implementer\t: 0x41\n"
                                                      : "processor\t: 0\nvendor_id\t: GenuineIntel\n");
    VKMModuleHealthModelBATTERY::setProgram(c.installed ? tool : dir.path() + "/missing");
    Module m;
    tick(m);
    EXPECT_EQ(m.views()->healthType->isHidden(), !c.offered) << c.name;
    EXPECT_EQ(m.views()->healthLabel->isHidden(), !c.offered) << c.name;
    EXPECT_EQ(m.model()->modelData().contains(bat::kSystemProfilerHealth), c.offered) << c.name;
    auto* panel = qobject_cast<VKMStatusbarPanelBATTERY*>(m.views()->statusbarcompactview());
    ASSERT_TRUE(panel);
    panel->setModelData(m.model()->modelData());
    panel->updateFields();
    EXPECT_EQ(panel->healthLabel->stringValue(), c.offered ? "Health: " : "Health: Good") << c.name;
  }
  VKMModuleHealthModelBATTERY::setProgram("/usr/sbin/system_profiler");
}

TEST_F(BatteryController, AnActionStoresAndAnnouncesAndARestartKeepsIt) {
  {
    Module m;
    drain();
    Announcements heard;
    vkm::selectCellWithTag(m.views()->showDisplayButton, 3);
    m.views()->actionSelectBarDisplay();
    EXPECT_TRUE(heard.seen.isEmpty());  // through a global-queue hop, then the main queue
    drain();
    EXPECT_EQ(heard.seen, QStringList{"IconStatusChanged=3"});
    EXPECT_EQ(VKMPreferencesForModules::standardUserDefaults()->objectForKey(bat::kPrefShowDisplay, bat::kModuleId),
              QVariant(qint64(3)));
    m.views()->popupIconType->setCurrentIndex(1);
    m.views()->actionSelectIconType();
    drain();
  }
  Announcements heard;
  Module again;
  drain();
  EXPECT_EQ(vkm::selectedCellTag(again.views()->showDisplayButton), 3);
  EXPECT_EQ(heard.seen.first(), "IconStatusChanged=3");
  EXPECT_TRUE(heard.seen.contains("IconType=1"));
}

TEST_F(BatteryController, ASecondRegistrationStillHandlesEachNotificationOnce) {
  Module m;
  drain();
  m.views()->registerNotification();
  m.views()->registerNotification();
  Announcements heard;
  tv::NotificationCenter::defaultCenter().post(vkm::kTodaySettingsChangedReceived, QVariant());
  drain();
  EXPECT_EQ(heard.seen.count("ShowIconChanged=1"), 1);
}

TEST_F(BatteryController, ChargeHistoryTakesASampleAfterMoreThan600Seconds) {
  Module m;
  VKMViewsControllerBATTERY* v = m.views();
  VKMGraphBarArrays* history = v->grapharrayobj;
  ASSERT_NE(history, nullptr);
  // The panels' graphs hold the series to their width, one sample a point.
  const qint64 n = history->seriesLength();
  ASSERT_EQ(n, 254);
  const auto last = [&] { return history->arrayToDisplay()[n - 1].y(); };
  m.model()->setModelData({{bat::kCurrentCapacity2, qint64(85)}});
  v->updateViews();
  EXPECT_FLOAT_EQ(last(), 85);
  m.model()->setModelData({{bat::kCurrentCapacity2, qint64(80)}});
  clock.advance(599);
  v->updateViews();
  EXPECT_FLOAT_EQ(last(), 85);
  clock.advance(2);  // 601 seconds after the sample
  v->updateViews();
  EXPECT_FLOAT_EQ(last(), 80);
  EXPECT_FLOAT_EQ(history->arrayToDisplay()[n - 2].y(), 85);
  m.model()->setModelData({});
  clock.advance(601);
  v->updateViews();
  EXPECT_FLOAT_EQ(last(), 0);  // no charge known: 0
  for (int i = 0; i < 400; ++i) {
    m.model()->setModelData({{bat::kCurrentCapacity2, qint64(i % 100)}});
    clock.advance(601);
    v->updateViews();
  }
  EXPECT_EQ(history->seriesLength(), n);
  EXPECT_FLOAT_EQ(last(), 99);
  EXPECT_FLOAT_EQ(history->arrayToDisplay()[0].y(), float((400 - n) % 100));  // the oldest kept of the 400
}

TEST_F(BatteryController, TheUtilityItemOpensThePowerSettings) {
  QTemporaryDir apps;
  const QString id = tv::Workspace::equivalents("/System/Library/PreferencePanes/Battery.prefPane").value(1);
  tvtest::writeFile(apps.path() + u'/' + id + ".desktop",
                    "[Desktop Entry]\nType=Application\nName=Power\nExec=/bin/true --power\n");
  tv::Workspace::shared().setApplicationDirectories({apps.path()});
  QStringList launched;
  tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList& args, const QString&) {
    launched << program + ' ' + args.join(' ');
    return true;
  });
  Module m;
  tv::Menu* menu = tvtest::moduleOwnedMenu(m.controller.get(), [&] { return m.controller->moduleMenuPref(); });
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items().size(), 1);
  EXPECT_EQ(menu->items()[0]->title(), "Battery Preferences...");  // the key: the test bundle has no table
  menu->items()[0]->trigger();
  EXPECT_EQ(launched, QStringList{"/bin/true --power"});
  tv::Workspace::shared().setLauncher(nullptr);
  tv::Workspace::shared().setApplicationDirectories({});
}

}  // namespace
