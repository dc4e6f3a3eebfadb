// The module controller: the ten-second spacing of the threshold check, the
// pacing of the top-five list, the utility menu and core hot-plug.
#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMModuleModel.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/desktop/Alert.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/cpu/CpuSupport.h"

#include <thread>

namespace {

class Controller : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;

  // One refresh as the timer runs it.
  static void cycle(VKMModuleController& module) {
    module.updateModel();
    module.updateViews();
    cputest::drain();
  }
};

TEST_F(Controller, ChecksTheThresholdAtMostEveryTenSeconds) {
  cputest::loadBundle();
  VKMModuleController c;
  const struct {
    double after;
    bool ok;
  } steps[] = {{0, true}, {9.9, false}, {0.1, true}, {5, false}, {10, true}};
  for (const auto& s : steps) {
    machine.clock().advance(s.after);
    EXPECT_EQ(c.isRefreshTimeOk(), s.ok) << s.after;
  }
}

// The top list and the process count walk /proc: only a shown panel needs them.
TEST_F(Controller, RefreshesTheTopListAndTheTaskCountOnlyWhileAPanelIsShown) {
  auto module = cputest::startModule();
  VKMModuleModel* model = module->model();
  auto* pane = qobject_cast<VKMPreferenceNotificationview*>(module->preferenceNotificationView());
  ASSERT_TRUE(pane && pane->btnNotifyMoreThan);
  tv::NotificationCenter::defaultCenter().post(cpu::kTop5Type, QVariant(qint64(0)));
  machine.process(6000, 1, "hog", 50, 100);
  auto cycle = [&] { Controller::cycle(*module); };
  // The first cycle after loading runs with both flags off.
  cycle();
  EXPECT_FALSE(model->modelData().contains(cpu::kTopMemProcess));
  // The user turns the alert on; the view update reads it from the pane.
  pane->btnNotifyMoreThan->setState(1);
  model->setCurrentThresholdValue(1);
  cycle();
  EXPECT_TRUE(module->isPrefViewActivated());
  EXPECT_FALSE(module->isProcessingExtra());
  // No panel is shown: the check runs, the top list and the count do not.
  module->updateModel();
  EXPECT_FALSE(model->modelData().contains(cpu::kTopMemProcess));
  EXPECT_FALSE(model->modelData().contains(QStringLiteral("tasksCount")));
  EXPECT_TRUE(model->modelData().contains(cpu::kProcessesForNotification));
  module->updateViews();
  cputest::drain();
  // The panel's window is shown: the next view update sees it, and the cycle
  // after that ranks.
  QWidget window;
  QWidget* panel = module->statusbarStandAloneView();
  ASSERT_NE(panel, nullptr);
  QWidget* holder = panel->parentWidget();
  panel->setParent(&window);
  window.show();
  cycle();
  EXPECT_TRUE(module->isProcessingExtra());
  module->updateModel();
  EXPECT_EQ(model->modelData().value(cpu::kTopMemProcess).toList().size(), 1);
  EXPECT_EQ(model->modelData().value(QStringLiteral("tasksCount")).toInt(), 1);
  // Until the view update of a cycle has run, the next cycle is skipped.
  const QVariantMap before = model->modelData();
  module->updateModel();
  EXPECT_EQ(model->modelData(), before);
  module->updateViews();
  cputest::drain();
  // Hidden again, and the alert off: both flags follow.
  window.hide();
  pane->btnNotifyMoreThan->setState(0);
  cycle();
  EXPECT_FALSE(module->isProcessingExtra());
  EXPECT_FALSE(module->isPrefViewActivated());
  panel->setParent(holder);
}

// Opening a panel asks for a refresh at once (the window's opening does); that
// refresh already ranks and counts, so the list is there within a refresh.
TEST_F(Controller, TheRefreshAPanelsOpeningAsksForTakesTheListAndTheCount) {
  auto module = cputest::startModule();
  VKMModuleModel* model = module->model();
  tv::NotificationCenter::defaultCenter().post(cpu::kTop5Type, QVariant(qint64(0)));
  machine.process(6000, 1, "hog", 50, 100);
  auto cycle = [&] { Controller::cycle(*module); };
  QWidget window;
  for (QWidget* panel : {module->statusbarStandAloneView(), module->statusbarCombinedView()}) {
    ASSERT_NE(panel, nullptr);
    QWidget* holder = panel->parentWidget();
    cycle();  // closed: no list, no count
    EXPECT_FALSE(model->modelData().contains(cpu::kTopMemProcess));
    panel->setParent(&window);
    window.show();
    module->updateModel();
    EXPECT_EQ(model->modelData().value(cpu::kTopMemProcess).toList().size(), 1);
    EXPECT_EQ(model->modelData().value(QStringLiteral("tasksCount")).toInt(), 1);
    module->updateViews();
    cputest::drain();
    window.hide();
    panel->setParent(holder);
    cycle();
  }
}

// A current rate is the change since the previous refresh: after a pause the
// first ranking of the reopened panel has no rates (not averages over the
// pause that leave out what started in it), and the next refresh has them.
TEST_F(Controller, RatesAfterAPanelsPauseComeFromTheRefreshesSinceItOpened) {
  auto module = cputest::startModule();
  VKMModuleModel* model = module->model();
  tv::NotificationCenter::defaultCenter().post(cpu::kTop5Type, QVariant(qint64(1)));
  const auto names = [&] {
    QStringList out;
    for (const QVariant& e : model->modelData().value(cpu::kTopMemProcess).toList())
      out << e.toMap().value(cpu::kEntryName).toString() + ' ' + e.toMap().value(cpu::kEntryAvgCpuTime).toString();
    return out;
  };
  machine.process(6000, 1, "hog", 50, 100);
  QWidget window;
  QWidget* panel = module->statusbarStandAloneView();
  QWidget* holder = panel->parentWidget();
  panel->setParent(&window);
  window.show();
  cycle(*module);
  machine.clock().advance(2);
  machine.process(6000, 1, "hog", 52, 100);
  cycle(*module);
  EXPECT_EQ(names(), QStringList{"hog 100.0%"});
  window.hide();
  for (int i = 0; i < 20; ++i) {  // 40 s closed: the hog stops, "late" starts and spins
    machine.clock().advance(2);
    if (i == 0) machine.process(6000, 1, "hog", 54, 100);
    if (i == 17) machine.process(6100, 1, "late", 0, 10000 + 36);
    cycle(*module);
  }
  machine.process(6100, 1, "late", 4, 10000 + 36);
  window.show();
  cycle(*module);
  EXPECT_EQ(names(), QStringList());
  machine.clock().advance(2);
  machine.process(6100, 1, "late", 6, 10000 + 36);
  cycle(*module);
  EXPECT_EQ(names(), QStringList({"late 100.0%", "hog 0.0%"}));
  window.hide();
  panel->setParent(holder);
}

TEST_F(Controller, PushesNewCoreCountsToTheViews) {
  auto module = cputest::startModule();
  VKMViewsController* vc = module->viewsController();
  ASSERT_NE(vc, nullptr);
  EXPECT_EQ(vc->numberOfLogicalCores(), 8);
  EXPECT_EQ(vc->numberOfPhysicalCores(), 4);
  // Two processors go offline; the sampler's notice reaches the views.
  machine.setOnline(6);
  tv::NotificationCenter::defaultCenter().post(kVKMCPUNeedUpdateCoreInfo);
  cputest::drain();
  EXPECT_EQ(vc->numberOfLogicalCores(), 6);
  // From the refresh queue, the counts reach the views on the main queue.
  machine.setOnline(4);
  std::thread worker([] { tv::NotificationCenter::defaultCenter().post(kVKMCPUNeedUpdateCoreInfo); });
  worker.join();
  EXPECT_EQ(vc->numberOfLogicalCores(), 6);
  cputest::drain();
  EXPECT_EQ(vc->numberOfLogicalCores(), 4);
}

TEST_F(Controller, OffersTheUtilitiesOfThisDesktop) {
  QTemporaryDir apps;
  tvtest::writeFile(apps.path() + "/org.gnome.SystemMonitor.desktop",
                    "[Desktop Entry]\nType=Application\nName=System Monitor\nExec=/bin/true\nIcon=x\n");
  tv::Workspace::shared().setApplicationDirectories({apps.path()});
  QStringList launched;
  tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList&, const QString&) {
    launched << program;
    return true;
  });
  auto module = cputest::startModule();
  tv::Menu* menu = tvtest::moduleOwnedMenu(module.get(), [&] { return module->moduleMenuPref(); });
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items().size(), 3);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), "Open System Monitor…");
  EXPECT_EQ(menu->itemAtIndex(2)->tag(), 2);
  tv::AlertPresenter::setRecording(true);
  menu->itemAtIndex(0)->trigger();
  menu->itemAtIndex(2)->trigger();  // no terminal installed here: nothing opens, an alert says so
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].messageText, "No terminal is installed");
  tv::AlertPresenter::setRecording(false);
  EXPECT_EQ(launched, QStringList{"/bin/true"});
  tv::Workspace::shared().setLauncher(nullptr);
  tv::Workspace::shared().setApplicationDirectories({});
}

}  // namespace
