// The module controller: when the top-five list is built, the skip while a
// refresh is still being shown, the option menu and the utility menu.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/services/YRProcessExtraManager.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Process.h"
#include "platform/desktop/Alert.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/memory/MemSupport.h"

#include <QWidget>

namespace {

class MemoryController : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    tvtest::HomeTest::SetUp();
    proc.process(100, 1, "editor", 2000);
  }
  memtest::FakeProc proc;
};

// What the private module's class must answer to count as installed.
class FakeExtra : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE float gpuFPS() { return 60; }
};

// An alerts pane that counts the clean-ups asked of it.
class CountingPane : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  Q_INVOKABLE void cleanMemoryFromButton() { ++cleanups; }
  int cleanups = 0;
};

bool hasList(VKMModuleControllerMEM& module) {
  return module.model()->modelData().contains(mem::kTopMemProcess);
}

void cycle(VKMModuleControllerMEM& module) {
  module.updateModel();
  module.updateViews();
  memtest::drain();
}

TEST_F(MemoryController, BuildsTheListFromTheRefreshAPanelShowsForToTheOneAfterBothClose) {
  auto module = memtest::startModule();
  QWidget window;
  window.resize(300, 400);
  cycle(*module);
  EXPECT_FALSE(hasList(*module));
  module->statusbarStandAloneView()->setParent(&window);
  window.show();
  // The refresh its opening asks for at once already builds it.
  cycle(*module);
  EXPECT_TRUE(hasList(*module));
  cycle(*module);
  EXPECT_TRUE(hasList(*module));
  // The combined panel alone keeps it going.
  QWidget combined;
  module->statusbarCombinedView()->setParent(&combined);
  combined.show();
  window.hide();
  cycle(*module);
  EXPECT_TRUE(hasList(*module));
  combined.hide();
  cycle(*module);  // still built: the flag came from the previous refresh
  EXPECT_TRUE(hasList(*module));
  cycle(*module);
  EXPECT_FALSE(hasList(*module));
  module->statusbarStandAloneView()->setParent(nullptr);
  module->statusbarCombinedView()->setParent(nullptr);
}

// Qt counts a minimised window as visible, but nothing of it is on screen:
// no list is built for it, and its return takes one at the next refresh.
TEST_F(MemoryController, AMinimisedWindowTakesNoListAndItsReturnTakesOneAtOnce) {
  auto module = memtest::startModule();
  QWidget window;
  window.resize(300, 400);
  module->statusbarStandAloneView()->setParent(&window);
  window.show();
  cycle(*module);
  ASSERT_TRUE(hasList(*module));
  window.showMinimized();
  cycle(*module);  // the flag came from the refresh before
  cycle(*module);
  EXPECT_FALSE(hasList(*module));
  window.showNormal();
  // The window system shows the panel again: that alone raises the flag.
  ASSERT_TRUE(tvtest::waitFor([&] { return module->isProcessingExtra(); }));
  cycle(*module);
  EXPECT_TRUE(hasList(*module));
  module->statusbarStandAloneView()->setParent(nullptr);
}

TEST_F(MemoryController, AlwaysBuildsTheListInAWidget) {
  tv::process::setKind(tv::process::Kind::Extension);
  auto module = memtest::startModule();
  cycle(*module);
  for (int i = 0; i < 2; ++i) {
    cycle(*module);
    EXPECT_TRUE(hasList(*module));
  }
  tv::process::setKind(tv::process::Kind::Application);
}

TEST_F(MemoryController, SkipsATickWhoseViewUpdateIsStillPending) {
  auto module = memtest::startModule();
  module->setIsProcessingExtra(true);
  module->updateModel();
  ASSERT_TRUE(hasList(*module));
  // The next tick arrives before the view update ran: it does nothing.
  const QVariantMap before = module->model()->modelData();
  module->setIsProcessingExtra(false);
  module->updateModel();
  EXPECT_EQ(module->model()->modelData(), before);
  module->updateViews();
  memtest::drain();
  module->updateModel();
  EXPECT_FALSE(hasList(*module));
}

TEST_F(MemoryController, OffersCleanMemoryOnlyWithThePrivateModule) {
  auto module = memtest::startModule();
  EXPECT_EQ(module->moduleMenuOption(), nullptr);

  FakeExtra extra;
  YRProcessExtraManager::setClassLookup(
      [&extra](const QByteArray& name) -> QObject* { return name == "YRProcessExtra" ? &extra : nullptr; });
  CountingPane pane;
  module->viewsController()->setPreferenceNotificationview(&pane);
  tv::Menu* menu = tvtest::moduleOwnedMenu(module.get(), [&] { return module->moduleMenuOption(); });
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items().size(), 1);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), "Clean memory");
  EXPECT_TRUE(menu->itemAtIndex(0)->keyEquivalent().isEmpty());
  menu->itemAtIndex(0)->trigger();
  EXPECT_EQ(pane.cleanups, 1);
  YRProcessExtraManager::setClassLookup({});
  module->viewsController()->setPreferenceNotificationview(nullptr);
}

TEST_F(MemoryController, OffersTheUtilitiesOfThisDesktop) {
  QTemporaryDir apps;
  tvtest::writeFile(apps.path() + "/org.gnome.Terminal.desktop",
                    "[Desktop Entry]\nType=Application\nName=Terminal\nExec=/bin/true\nIcon=x\n");
  tv::Workspace::shared().setApplicationDirectories({apps.path()});
  QStringList launched;
  tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList&, const QString&) {
    launched << program;
    return true;
  });
  auto module = memtest::startModule();
  tv::Menu* menu = tvtest::moduleOwnedMenu(module.get(), [&] { return module->moduleMenuPref(); });
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  for (tv::MenuItem* item : menu->items()) titles << item->title();
  EXPECT_EQ(titles, QStringList({"Open System Monitor…", "Open Log Viewer…", "Open Terminal…"}));
  tv::AlertPresenter::setRecording(true);
  menu->itemAtIndex(0)->trigger();  // no system monitor installed here: nothing opens, an alert says so
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].messageText, "No system monitor is installed");
  menu->itemAtIndex(2)->trigger();
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1);
  tv::AlertPresenter::setRecording(false);
  EXPECT_EQ(launched, QStringList{"/bin/true"});
  tv::Workspace::shared().setLauncher(nullptr);
  tv::Workspace::shared().setApplicationDirectories({});
}

}  // namespace

#include "ControllerTest.moc"
