// The disk module's controller: the busy flag, forced refreshes off the main
// thread, the volume chosen for the menu bar and the utility item.
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Clock.h"
#include "platform/core/MountMonitor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/disk/DiskTestSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

using disktest::FakeStat;
using disktest::Module;
using disktest::Tree;
using Space = VKMModuleModelDISK::Space;

namespace {

// Both members outlive the Module that a test builds from them. That matters because the model
// keeps a stat function pointing into stat, and because tree has to redirect the proc and sys
// roots before the module first reads them.
class DiskController : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    // The first two numbers multiply to the volume's size: 4096 * 1000 gives 4,096,000 here, and
    // 512 * 100000 gives 51,200,000 for the stick.
    stat.spaces["/"] = Space{4096, 1000, 400};
    stat.spaces["/media/u/TV Stick"] = Space{512, 100000, 50000};
  }
  Tree tree;
  FakeStat stat;
};

TEST_F(DiskController, ATickWhileBusyLeavesTheModelAlone) {
  tv::ManualClock clock;
  // Installed before the Module so that its first refresh is already timed by the manual clock.
  // The inner block destroys the Module while that clock is still in place.
  tvtest::ScopedClock useClock(clock);
  {
    Module m(stat, tree);
    m.controller->updateModel();
    const int scans = stat.calls;
    EXPECT_GT(scans, 0);
    EXPECT_TRUE(m.controller->isProcessing());
    clock.advance(10.0);  // past the throttle: only the busy flag holds it back
    m.controller->updateModel();
    EXPECT_EQ(stat.calls, scans);
    // The busy flag falls once the queued view update has run, hence the drain. The clock does not
    // move again, so the last refresh relies on the 10 seconds already added.
    m.controller->updateViews();
    disktest::drain();
    EXPECT_FALSE(m.controller->isProcessing());
    m.controller->updateModel();
    EXPECT_GT(stat.calls, scans);
  }
}

TEST_F(DiskController, AForcedUpdateRunsOffTheMainThreadAndEndsAFinishedRefresh) {
  Module m(stat, tree);
  m.controller->updateModel();  // a timer refresh whose view update has not come
  ASSERT_TRUE(m.controller->isProcessing());
  QMutex mutex;
  QList<bool> onMain;
  // Swapped in after the first refresh, so onMain records scans of the forced update alone. They
  // run on another thread, so the append takes the mutex, as does the check at the end.
  m.model()->setStatFunction([&](const char* path, Space* out) {
    QMutexLocker lock(&mutex);
    onMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
    *out = stat.spaces.value(QByteArray(path));
    return true;
  });
  // A mount change, as the mount watcher reports it on the main thread.
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceDidMount);
  disktest::drain();
  QMutexLocker lock(&mutex);
  // An empty list would let the next check pass without a single scan.
  ASSERT_FALSE(onMain.isEmpty());  // scanned at once, past the 5-second throttle
  EXPECT_FALSE(onMain.contains(true));
  EXPECT_FALSE(m.controller->isProcessing());
}

TEST_F(DiskController, ChoosingAVolumePublishesItsFiguresAtOnce) {
  Module m(stat, tree);
  m.controller->updateModel();
  m.controller->updateViews();
  disktest::drain();
  VKMViewsControllerDISK* vc = m.views();
  vc->updatePopUpSelectedDisks();
  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  ASSERT_NE(popup, nullptr);
  // Stays -1 if no entry matches, which ends the test before a wrong index is selected.
  int stick = -1;
  for (int i = 0; i < popup->count(); ++i)
    if (popup->itemText(i) == QLatin1String("TV Stick")) stick = i;
  ASSERT_GE(stick, 0);
  // Created after the set-up refresh, so the count of 1 covers just the selection and its action.
  disktest::Recorder forced({disk::kForceUpdate});
  popup->setCurrentIndex(stick);
  vc->actionChangeVolumeForMenuBar(popup);
  disktest::drain();
  // One drain covers main-queue blocks and the global-queue blocks they queue; the second covers
  // what those queue in turn.
  disktest::drain();
  EXPECT_EQ(forced.count(disk::kForceUpdate), 1);
  EXPECT_EQ(m.model()->selectedVolumeForMenuBar(), QStringLiteral("1234-ABCD"));  // through the binding
  EXPECT_EQ(m.model()->modelData().value(disk::kSelectedStorage).toFloat(), 512.0f * 100000);
}

TEST_F(DiskController, TheUtilityItemOpensADiskUtility) {
  QTemporaryDir apps;
  tvtest::writeFile(apps.path() + QStringLiteral("/org.gnome.DiskUtility.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Disks\nExec=true --disks\n");
  tv::Workspace::shared().setApplicationDirectories({apps.path()});
  QStringList launched;
  // Records the program instead of starting it. Arguments arrive separately, so "true --disks" is
  // recorded as "true".
  tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList&, const QString&) {
    launched << program;
    return true;
  });
  {
    Module m(stat, tree);
    tv::Menu* menu = tvtest::moduleOwnedMenu(m.controller.get(), [&] { return m.controller->moduleMenuPref(); });
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 1);
    EXPECT_EQ(menu->items().first()->title(), QStringLiteral("Open Disk Utility…"));
    menu->items().first()->trigger();
  }
  EXPECT_EQ(launched, QStringList{QStringLiteral("true")});
  // The workspace is shared by the whole process, and this launcher refers to the local list,
  // which ends with the test.
  tv::Workspace::shared().setLauncher(nullptr);
  tv::Workspace::shared().setApplicationDirectories({});
}

}  // namespace
