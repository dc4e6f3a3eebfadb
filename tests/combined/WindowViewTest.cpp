// The combined window view: the stacked containers in the stored order,
// reordering by dragging, the window growing with the stack up to the screen's
// height, the scroller, and the containers' title strips and menu buttons.
#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include "app/core/VKMWindow.h"
#include "common/kit/VKMColor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/WheelScrolls.h"
#include "tests/combined/CombinedSupport.h"

namespace {
using namespace cmbtest;

const QStringList kABC{"com.x.a", "com.x.b", "com.x.c"};
const char* const kOrdering = VKMCombinedWindowView::OrderingKey;

class CombinedWindow : public tvtest::HomeTest {
 protected:
  VKMCombinedWindowView* view() const { return h.windowView(); }
  VKMWindowViewModuleContainer* containerOf(const QString& id) const {
    return qobject_cast<VKMWindowViewModuleContainer*>(view()->combinedWindowViews().value(id).value<QObject*>());
  }
  // The containers' ids from the top of the stack down, by their frames.
  QStringList shownTopDown() const {
    QList<QPair<double, QString>> tops;
    for (const QString& id : view()->combinedWindowViews().keys()) {
      const QRectF f = containerOf(id)->frame();
      tops.append({-(f.y() + f.height()), id});
    }
    std::sort(tops.begin(), tops.end());
    QStringList out;
    for (const auto& [top, id] : tops) out.append(id);
    return out;
  }
  // A mouse event at a point of the stack (y down from its top).
  void send(QEvent::Type type, double y) {
    QWidget* doc = view()->contentCombinedView();
    const QPointF p = doc->mapTo(view(), QPointF(100, y));
    QMouseEvent e(type, p, view()->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view(), &e);
  }
  Harness h;
};

TEST_F(CombinedWindow, ShowsTheStoredOrderBottomFirstAndNewModulesOnTop) {
  storeOrder(kOrdering, {"com.x.a", "com.x.gone", "com.x.b"});
  setCombined(kABC);
  h.start(kABC, {30, 30, 30});
  // Containers 62, 72 and 82 points high: c, unknown to the order, on top.
  EXPECT_EQ(view()->activeViewsOrder(), (QStringList{"com.x.c", "com.x.b", "com.x.a"}));
  EXPECT_EQ(shownTopDown(), (QStringList{"com.x.c", "com.x.b", "com.x.a"}));
  EXPECT_EQ(view()->frame().height(), 62 + 72 + 82);
  EXPECT_EQ(containerOf("com.x.a")->frame(), QRectF(0, 0, 260, 62));
  EXPECT_EQ(containerOf("com.x.c")->frame(), QRectF(0, 62 + 72, 260, 82));
  // The id without a module stays stored until a drag writes the order again.
  EXPECT_EQ(view()->viewOrderArray(), (QStringList{"com.x.a", "com.x.gone", "com.x.b", "com.x.c"}));
  EXPECT_EQ(storedOrder(kOrdering), (QStringList{"com.x.a", "com.x.gone", "com.x.b"}));

  // Removing a module restacks at once.
  h.combo->removeModule("com.x.b");
  EXPECT_EQ(shownTopDown(), (QStringList{"com.x.c", "com.x.a"}));
  EXPECT_EQ(containerOf("com.x.c")->frame().y(), 62);
  EXPECT_EQ(view()->frame().height(), 62 + 82);
}

TEST_F(CombinedWindow, DraggingMovesAModuleOnePlacePerEventAndStoresTheOrderBottomFirst) {
  storeOrder(kOrdering, {"com.x.gone"});
  setCombined(kABC);
  h.start(kABC, {30, 30, 30});
  view()->layoutSubtreeIfNeeded();
  // Top down: c (82), b (72), a (62).
  ASSERT_EQ(shownTopDown(), (QStringList{"com.x.c", "com.x.b", "com.x.a"}));
  send(QEvent::MouseButtonPress, 10);
  EXPECT_EQ(view()->viewToDrag(), containerOf("com.x.c"));
  // c follows the mouse; its top passing both b's and a's moves it one place only.
  send(QEvent::MouseMove, 170);
  EXPECT_EQ(containerOf("com.x.c")->frame().y(), 216 - 160 - 82);
  send(QEvent::MouseButtonRelease, 170);
  EXPECT_FALSE(view()->viewToDrag());
  const QStringList bottomFirst{"com.x.a", "com.x.c", "com.x.b"};
  // Only the shown ids are written back: the unknown one is gone now.
  EXPECT_EQ(storedOrder(kOrdering), bottomFirst);
  EXPECT_EQ(view()->viewOrderArray(), bottomFirst);
  // The stack settles with an animation.
  EXPECT_NE(containerOf("com.x.c")->frame().y(), 62);
  ASSERT_TRUE(tvtest::waitFor([&] { return containerOf("com.x.c")->frame().y() == 62; }));
  EXPECT_EQ(shownTopDown(), (QStringList{"com.x.b", "com.x.c", "com.x.a"}));
  EXPECT_EQ(containerOf("com.x.b")->frame().y(), 62 + 82);

  // Dragging a up: its top passes c's and it goes one place up.
  send(QEvent::MouseButtonPress, 180);
  EXPECT_EQ(view()->viewToDrag(), containerOf("com.x.a"));
  send(QEvent::MouseMove, 60);
  send(QEvent::MouseButtonRelease, 60);
  EXPECT_EQ(storedOrder(kOrdering), (QStringList{"com.x.c", "com.x.a", "com.x.b"}));

  // Both orders come back with the controller and its views.
  h.restart();
  EXPECT_EQ(view()->activeViewsOrder(), (QStringList{"com.x.b", "com.x.a", "com.x.c"}));
  EXPECT_EQ(shownTopDown(), (QStringList{"com.x.b", "com.x.a", "com.x.c"}));
}

TEST_F(CombinedWindow, OneModuleIsNeverDragged) {
  setCombined({"com.x.a"});
  h.start({"com.x.a"}, {30});
  send(QEvent::MouseButtonPress, 10);
  EXPECT_FALSE(view()->viewToDrag());
  send(QEvent::MouseButtonRelease, 10);
  EXPECT_TRUE(storedOrder(kOrdering).isEmpty());
}

TEST_F(CombinedWindow, TheWindowGrowsWithTheStackToTheScreenThenScrolls) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const int available = screen->availableGeometry().height();
  setCombined(kABC);
  h.panel = QSizeF(260, 100);
  h.start(kABC, {30, 30, 30});
  h.combo->openWindowForBundleIdentifier(QString::fromLatin1(VKMComboController::CombinedIdentifier));
  VKMWindow* window = h.combinedItem()->window();
  ASSERT_TRUE(window);
  tvtest::settle();
  EXPECT_EQ(window->height(), 3 * 122 + 22);
  EXPECT_EQ(window->width(), 260);
  EXPECT_FALSE(view()->scrollView()->bouncingEnabled());

  // Many more modules than the screen holds.
  QVariantMap table = h.combo->modules();
  QStringList more;
  for (int i = 0; i < 6; ++i) {
    const QString id = QStringLiteral("com.x.more%1").arg(i);
    more << id;
    h.modules.push_back(std::make_unique<ColourModule>(id, 30, Qt::gray, QSizeF(260, 100)));
    table.insert(id, QVariant::fromValue<QObject*>(h.modules.back().get()));
  }
  setCombined(kABC + more);
  h.combo->setModules(table);
  for (const QString& id : more) h.combo->addModule(id);
  tvtest::waitFor([&] { return view()->frame().height() == available - 22; });
  ASSERT_GT(9 * 122 + 22, available);
  EXPECT_EQ(window->height(), available);
  EXPECT_EQ(view()->frame().height(), available - 22);
  EXPECT_EQ(view()->contentCombinedView()->frame().height(), 9 * 122);
  EXPECT_TRUE(view()->scrollView()->bouncingEnabled());
  // Scrolled to the end, a point of the view lands on the stack's bottom module.
  QScrollBar* bar = view()->scrollView()->verticalScrollBar();
  bar->setValue(bar->maximum());
  const QPointF bottom = view()->mouseLocation(QPointF(10, view()->height() - 5));
  EXPECT_NEAR(bottom.y(), 5, 1);
}

TEST_F(CombinedWindow, TheScrollerKnobFollowsTheWindowColour) {
  setCombined({"com.x.a"});
  h.start({"com.x.a"}, {30});
  auto& centre = tv::NotificationCenter::defaultCenter();
  const std::pair<qint64, qint64> cases[] = {{0, VKMCombinedScrollView::KnobLight}, {1, VKMCombinedScrollView::KnobDark},
                                             {3, VKMCombinedScrollView::KnobDark}, {4, VKMCombinedScrollView::KnobDark}};
  for (const auto& [index, knob] : cases) {
    centre.post(QStringLiteral("VKMBackgroundColorIntegerDidChanged"), index);
    EXPECT_EQ(view()->windowBackgroundStyle(), index);
    EXPECT_EQ(view()->scrollerKnobStyle(), knob) << index;
    EXPECT_EQ(view()->scrollerStyle(), VKMCombinedWindowView::OverlayScrollerStyle);
  }
}

// The colour objects and the view read the same notification's object: one
// index, whatever form it comes in.
TEST_F(CombinedWindow, TheViewAndTheColourObjectsReadOneIndex) {
  setCombined({"com.x.a"});
  h.start({"com.x.a"}, {30});
  VKMColor* colours = containerOf("com.x.a")->colorObject();
  ASSERT_NE(colours, nullptr);
  const std::pair<QVariant, qint64> cases[] = {{QVariant(0.7), 0},
                                               {QVariant(2.7), 2},
                                               {QVariant(QStringLiteral("3abc")), 3},
                                               {QVariant(true), 1},
                                               {QVariant(QStringLiteral(" 4")), 4},
                                               {QVariant(), 0}};
  for (const auto& [object, index] : cases) {
    tv::NotificationCenter::defaultCenter().post(QStringLiteral("VKMBackgroundColorIntegerDidChanged"), object);
    EXPECT_EQ(view()->windowBackgroundStyle(), index) << object.toString().toStdString();
    EXPECT_EQ(colours->windowBackgroundIntegerColor(), index) << object.toString().toStdString();
  }
}

TEST_F(CombinedWindow, ContainersDrawTheirTitleStripAndOfferTheModuleMenu) {
  setCombined({"com.x.a", "com.x.b"});
  h.start({"com.x.a"}, {30}, /*withMenus=*/true);
  VKMWindowViewModuleContainer* withMenu = containerOf("com.x.a");
  ASSERT_TRUE(withMenu->buttonMenuOption());
  withMenu->layoutSubtreeIfNeeded();
  // 16 points square, 8 in from the right edge and 4 below the top.
  EXPECT_EQ(tv::View::frameOf(withMenu->buttonMenuOption()), QRectF(260 - 24, 62 - 20, 16, 16));
  // The panel fills all but the title strip.
  EXPECT_EQ(tv::View::frameOf(h.module("com.x.a")->statusbarCombinedView()), QRectF(0, 0, 260, 40));
  // The title strip in the theme's colour over the top 22 points; the (empty) panel below.
  const QImage image = tv::renderToImage(withMenu, 1.0);
  EXPECT_NEAR(colourAt(image, 140, 2).alpha(), withMenu->colorObject()->windowTitleBarColor().alpha(), 1);
  EXPECT_GT(colourAt(image, 140, 21).alpha(), 0);
  EXPECT_EQ(colourAt(image, 140, 23).alpha(), 0);

  // A module without a menu has no button.
  h.modules.push_back(std::make_unique<ColourModule>("com.x.b", 30, Qt::gray));
  QVariantMap table = h.combo->modules();
  table.insert("com.x.b", QVariant::fromValue<QObject*>(h.modules.back().get()));
  h.combo->setModules(table);
  h.combo->addModule("com.x.b");
  EXPECT_FALSE(containerOf("com.x.b")->buttonMenuOption());
  // Once the module leaves, its panel is its own again.
  h.combo->removeModule("com.x.a");
  EXPECT_FALSE(h.module("com.x.a")->statusbarCombinedView()->parentWidget());
}

}  // namespace

namespace {

// A panel that changes its own height (a graph shown or hidden) takes its
// container along, and the stack follows.
TEST_F(CombinedWindow, AContainerFollowsItsPanelsHeightAndTheStackFollows) {
  setCombined(kABC);
  h.start(kABC, {30, 30, 30});
  VKMWindowViewModuleContainer* a = containerOf("com.x.a");
  auto* panel = qobject_cast<tv::View*>(a->moduleView());
  ASSERT_NE(panel, nullptr);
  // On screen (a hidden panel's resize reaches its container when it is shown).
  QWidget* top = view()->window();
  top->setAttribute(Qt::WA_DontShowOnScreen);
  top->show();
  const double stack = view()->frame().height();
  const double before = panel->frame().height();
  panel->setFrameSize(QSizeF(panel->frame().width(), before + 40));
  EXPECT_EQ(a->frame().height(), before + 40 + 22);
  EXPECT_EQ(view()->frame().height(), stack + 40);
  view()->layoutSubtreeIfNeeded();
  EXPECT_EQ(panel->frame().height(), before + 40);
  panel->setFrameSize(QSizeF(panel->frame().width(), before));
  EXPECT_EQ(view()->frame().height(), stack);
}

// Panels that grow while their window is closed (the disk's rows, which come
// with the first readings; the GPU's prompt): each container takes its panel's
// new height, whichever is told first and whatever re-stacks meanwhile, in a
// stack shorter or taller than the screen; the window shows every panel whole.
TEST_F(CombinedWindow, PanelsThatGrewWhileTheWindowWasClosedShowWhole) {
  const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
  for (const int panelHeight : {40, 300}) {
    SCOPED_TRACE(panelHeight);
    setCombined(kABC);
    h.panel = QSizeF(260, panelHeight);
    h.start(kABC, {30, 30, 30});
    for (const QString& id : kABC) {
      QWidget* panel = containerOf(id)->moduleView();
      panel->setAutoFillBackground(true);
      QPalette palette = panel->palette();
      palette.setColor(QPalette::Window, h.module(id)->bar()->colour);
      panel->setPalette(palette);
    }
    const QString combined = QString::fromLatin1(VKMComboController::CombinedIdentifier);
    h.combo->openWindowForBundleIdentifier(combined);
    ASSERT_TRUE(h.combinedItem()->window());
    h.combinedItem()->closeWindow();
    ASSERT_FALSE(h.combinedItem()->window() && h.combinedItem()->window()->isVisible());

    // The bottom panel grows by a row, then the one above it by a little.
    auto* grown = qobject_cast<tv::View*>(containerOf("com.x.a")->moduleView());
    auto* other = qobject_cast<tv::View*>(containerOf("com.x.b")->moduleView());
    ASSERT_TRUE(grown && other);
    grown->setFrameSize(QSizeF(260, panelHeight + 40));
    other->setFrameSize(QSizeF(260, panelHeight + 8));
    h.combo->openWindowForBundleIdentifier(combined);
    VKMWindow* window = h.combinedItem()->window();
    ASSERT_TRUE(window && window->isVisible());
    tvtest::settle();
    EXPECT_EQ(view()->contentCombinedView()->frame().height(), 3 * (panelHeight + 22) + 48);
    EXPECT_EQ(window->height() > available - 1, 3 * (panelHeight + 22) + 48 + 22 > available);
    for (const QString& id : kABC) {
      SCOPED_TRACE(id.toStdString());
      VKMWindowViewModuleContainer* c = containerOf(id);
      const double wanted = id == "com.x.a" ? panelHeight + 40 : id == "com.x.b" ? panelHeight + 8 : panelHeight;
      EXPECT_EQ(tv::View::frameOf(c->moduleView()).height(), wanted);
      EXPECT_EQ(c->frame().height(), wanted + 22);
    }
    // Drawn at 200 %: the grown panel's colour over its whole height, down to
    // the stack's bottom (scrolled there where the stack is taller).
    QScrollBar* bar = view()->scrollView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QImage image = tv::renderToImage(window, 2.0);
    const QPoint bottom = containerOf("com.x.a")->moduleView()->mapTo(window, QPoint(130, panelHeight + 40 - 1));
    const QPoint top = containerOf("com.x.a")->moduleView()->mapTo(window, QPoint(130, 0));
    EXPECT_EQ(image.pixelColor(bottom * 2), h.module("com.x.a")->bar()->colour);
    if (top.y() >= 0) {
      EXPECT_EQ(image.pixelColor(top * 2), h.module("com.x.a")->bar()->colour);
    }
    h.combinedItem()->closeWindow();
    h.combo.reset();
    h.modules.clear();
  }
}

// The combined window taller than the screen: the wheel over a pop-up in a
// panel scrolls the window and leaves the choice.
TEST_F(CombinedWindow, TheWheelOverAPanelsPopUpScrollsTheWindowAndLeavesTheChoice) {
  tv::WheelScrolls::install();  // as the application's start-up does
  QStringList ids;
  for (int i = 0; i < 9; ++i) ids << QStringLiteral("com.x.m%1").arg(i);
  setCombined(ids);
  h.panel = QSizeF(260, 100);
  h.start(ids, QList<double>(ids.size(), 30));
  auto* popup = new tv::PopUpButton(h.module(ids[4])->statusbarCombinedView());
  popup->addItemsWithTitles({QStringLiteral("Automatic"), QStringLiteral("eth0"), QStringLiteral("ifb0")});
  popup->setGeometry(120, 40, 130, 22);
  h.combo->openWindowForBundleIdentifier(QString::fromLatin1(VKMComboController::CombinedIdentifier));
  VKMWindow* window = h.combinedItem()->window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(tvtest::waitFor([&] { return window->isVisible() && view()->scrollView()->bouncingEnabled(); }));
  VKMCombinedScrollView* scroll = view()->scrollView();
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  scroll->ensureWidgetVisible(popup);
  for (const int delta : {-120, 120}) {  // down, then back up
    const int before = bar->value();
    // As the window system delivers it: to the widget under the pointer.
    ASSERT_EQ(tvtest::wheelNotchOver(popup, delta), popup);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Automatic"));
    EXPECT_NE(bar->value(), before) << delta;
  }
}

}  // namespace
