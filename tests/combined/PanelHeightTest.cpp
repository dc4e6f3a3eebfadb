// A panel that changes its own height takes its window with it: the CPU
// panel's graph switched off and on while the drop-down, the detached and the
// combined window show it.
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMWindow.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "tests/host/HostSupport.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kCPU = QStringLiteral("com.brantholm.vkmCPU");
const QString kShowGraph = QStringLiteral("VKM_CPU_ShowGraph");

class PanelHeight : public hosttest::HostTest {
 protected:
  void TearDown() override {
    app.reset();
    HostTest::TearDown();
  }
  void launchCPU(qint64 status, qint64 windowMode) {
    makeAppBundle();
    tvtest::copyBundle(QStringLiteral(TV_CPU_BUNDLE), frameworksPlugIns(), QStringLiteral("vkmCPU"));
    setModuleStatus({{kCPU, status}});
    VKMUserDefaults::updateThePrefDicoWithObject(windowMode, QStringLiteral("vkmApplicationType"));
    app = std::make_unique<HostApplication>();
    app->start({});
    combo = app->mainController()->comboController();
  }
  VKMGenericModuleController* module() const {
    return qobject_cast<VKMGenericModuleController*>(combo->modules().value(kCPU).value<QObject*>());
  }
  static void showGraph(bool shown) {
    tv::NotificationCenter::defaultCenter().post(kShowGraph, QVariant::fromValue<qint64>(shown ? 1 : 0));
  }
  // The window's and the panel's heights with the graph shown and hidden, twice over.
  void expectTheWindowFollows(VKMWindow* window, QWidget* panel) {
    ASSERT_TRUE(window && panel);
    ASSERT_TRUE(window->isVisible());
    showGraph(true);
    const int shownPanel = panel->height(), shownWindow = window->height();
    const QRect shownGeometry = window->geometry();
    showGraph(false);
    const int hiddenPanel = panel->height(), hiddenWindow = window->height();
    ASSERT_NE(shownPanel, hiddenPanel);
    // Within the same pass: the window grew or shrank by exactly the panel's change.
    EXPECT_EQ(shownWindow - hiddenWindow, shownPanel - hiddenPanel);
    // Its top edge stays where it was.
    EXPECT_EQ(window->geometry().top(), shownGeometry.top());
    // The panel is all there: its bottom edge is the window's.
    EXPECT_EQ(panel->mapTo(window, QPoint(0, panel->height())).y(), window->height());
    showGraph(true);
    EXPECT_EQ(window->height(), shownWindow);
    EXPECT_EQ(panel->height(), shownPanel);
  }

  std::unique_ptr<HostApplication> app;
  VKMComboController* combo = nullptr;
};

TEST_F(PanelHeight, TheDropDownAndTheDetachedWindowFollowThePanel) {
  for (qint64 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    launchCPU(1, mode);
    ASSERT_TRUE(module());
    VKMMenubarItemController* item = combo->comboForIdentifier(kCPU);
    ASSERT_TRUE(item);
    item->openWindow();
    expectTheWindowFollows(item->window(), module()->statusbarStandAloneView());
    item->closeWindow();
    app.reset();
  }
}

TEST_F(PanelHeight, TheCombinedWindowFollowsThePanel) {
  launchCPU(0, 0);
  ASSERT_TRUE(module());
  combo->openWindowForBundleIdentifier(vkmhost::kCombinedWindowId);
  VKMMenubarItemController* item = combo->comboForIdentifier(vkmhost::kCombinedWindowId);
  ASSERT_TRUE(item);
  expectTheWindowFollows(item->window(), module()->statusbarCombinedView());
}

// A panel that changes its height before its window first shows (the sensor
// panels grow from their prompt to their rows as the first readings come):
// the window opens at the panel's new height, no row under the title strip.
TEST_F(PanelHeight, AWindowOpensAtTheHeightThePanelTookWhileHidden) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph);
    launchCPU(1, 1);
    ASSERT_TRUE(module());
    VKMMenubarItemController* item = combo->comboForIdentifier(kCPU);
    ASSERT_TRUE(item);
    QWidget* panel = module()->statusbarStandAloneView();
    ASSERT_TRUE(panel);
    // Hidden: the opposite setting first, so the change below is a real one.
    showGraph(!graph);
    const int before = panel->height();
    showGraph(graph);
    ASSERT_NE(panel->height(), before);
    item->openWindow();
    VKMWindow* window = item->window();
    ASSERT_TRUE(window && window->isVisible());
    QWidget* container = panel->parentWidget();
    ASSERT_TRUE(container);
    // The panel sits right under its container's title strip, and fills the rest.
    EXPECT_EQ(panel->mapTo(container, QPoint(0, 0)).y(), 22);
    EXPECT_EQ(container->height(), panel->height() + 22);
    EXPECT_EQ(panel->mapTo(window, QPoint(0, panel->height())).y(), window->height());
    item->closeWindow();
    app.reset();
  }
}

// Own items' panels opened and closed, then the combined window, in one start
// and three times over, while a combined panel changes its height hidden (as
// the refresh that follows every opening makes the sensor and disk panels do).
// Qt walks a copy of each widget's child list as the window shows, and the
// panel's resize, delivered then, re-stacks the combined window: nothing in
// those lists may go meanwhile (it once did, and the application crashed).
TEST_F(PanelHeight, TheCombinedWindowOpensAfterOwnPanelsWhileAPanelChangedHidden) {
  const QString demo = QStringLiteral("com.brantholm.vkmDemo"), demo2 = QStringLiteral("com.brantholm.vkmDemo2");
  makeAppBundle();
  tvtest::copyBundle(QStringLiteral(TV_CPU_BUNDLE), frameworksPlugIns(), QStringLiteral("vkmCPU"));
  for (const QString& name : {QStringLiteral("vkmDemo"), QStringLiteral("vkmDemo2")})
    tvtest::copyBundle(QStringLiteral(TV_TEST_BUNDLES "/") + name + QStringLiteral(".vkmbundle3"), frameworksPlugIns(),
                       name);
  setModuleStatus({{kCPU, qint64(0)}, {demo2, qint64(0)}, {demo, qint64(1)}});
  app = std::make_unique<HostApplication>();
  app->start({});
  combo = app->mainController()->comboController();
  ASSERT_TRUE(module());
  VKMMenubarItemController* own = combo->comboForIdentifier(demo);
  VKMMenubarItemController* combined = combo->comboForIdentifier(vkmhost::kCombinedWindowId);
  ASSERT_TRUE(own && combined);
  QWidget* panel = module()->statusbarCombinedView();
  ASSERT_TRUE(panel);

  bool graph = false;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    own->openWindow();
    ASSERT_TRUE(own->window() && own->window()->isVisible());
    own->closeWindow();
    const int before = panel->height();
    showGraph(graph = !graph);
    ASSERT_NE(panel->height(), before);

    QWidget* content = combined->windowContentView();
    ASSERT_TRUE(content);
    QList<QPointer<QObject>> walked;
    QList<QWidget*> widgets = content->findChildren<QWidget*>();
    widgets.append(content);
    for (QWidget* w : std::as_const(widgets))
      for (QObject* child : w->children()) walked.append(child);
    combined->openWindow();
    VKMWindow* window = combined->window();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(std::count(walked.cbegin(), walked.cend(), nullptr), 0);
    // The stack took the panel's new height: the containers follow one another
    // without gap or overlap, and the window ends where the last one does.
    QWidget* container = panel->parentWidget();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->height(), panel->height() + 22);
    QList<QWidget*> stack;
    for (QWidget* c : content->findChildren<QWidget*>())
      if (c->inherits("VKMWindowViewModuleContainer")) stack.append(c);
    ASSERT_EQ(stack.size(), 2);
    std::sort(stack.begin(), stack.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    EXPECT_EQ(stack[0]->y() + stack[0]->height(), stack[1]->y());
    EXPECT_EQ(stack[1]->mapTo(window, QPoint(0, stack[1]->height())).y(), window->height());
    combined->closeWindow();
  }
}

}  // namespace
