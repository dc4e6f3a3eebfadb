// The combined status item: widths and gaps of the layout, the pictogram, the
// stored order, and reordering by Shift-dragging where the item gets the pointer.
#include <QCoreApplication>
#include <QMouseEvent>

#include "app/core/VKMHostKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StripPresenter.h"
#include "tests/combined/CombinedSupport.h"

namespace {
using namespace cmbtest;

const QStringList kABC{"com.x.a", "com.x.b", "com.x.c"};
const char* const kOrdering = VKMCombinedStatusItemView::OrderingKey;

class CombinedItem : public tvtest::HomeTest {
 protected:
  void spacing(double factor) {
    tv::NotificationCenter::defaultCenter().post(vkmhost::kUpdateCombinedSpacing, factor);
  }
  Harness h;
};

TEST_F(CombinedItem, LaysTheViewsOutWithTheSpacingFactor) {
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  struct Case {
    double factor;
    QList<double> origins;
    double width;
  };
  // The gap is floor(factor / 100 x 16); none follows the last view.
  const Case cases[] = {{100, {0, 46, 102}, 152}, {50, {0, 38, 86}, 136}, {6, {0, 30, 70}, 120}, {100, {0, 46, 102}, 152}};
  for (const Case& c : cases) {
    spacing(c.factor);
    EXPECT_EQ(originsOf(h, kABC), c.origins) << c.factor;
    EXPECT_EQ(h.statusView()->frame(), QRectF(0, 0, c.width, 22)) << c.factor;
    // The item shows the rendered image at the laid-out width: a's red, the gap empty, b's green.
    ASSERT_TRUE(tvtest::waitFor([&] { return h.presenter->lastImage(h.statusItem()).width() == c.width; }));
    const QImage image = h.presenter->lastImage(h.statusItem());
    EXPECT_EQ(image.width(), c.width) << c.factor;
    EXPECT_EQ(colourAt(image, 29, 11), QColor(Qt::red)) << c.factor;
    EXPECT_EQ(colourAt(image, c.origins[1] + 1, 11), QColor(Qt::green)) << c.factor;
    if (c.origins[1] > 31) {
      EXPECT_EQ(colourAt(image, 31, 11).alpha(), 0) << c.factor;
    }
  }
}

TEST_F(CombinedItem, ModulesOutOfTheMenuBarTakeNoRoomAndThePictogramStandsInForAll) {
  setCombined(kABC, {"com.x.b"});
  h.start(kABC, {30, 40, 50});
  EXPECT_TRUE(h.module("com.x.b")->bar()->isHidden());
  EXPECT_EQ(originsOf(h, {"com.x.a", "com.x.c"}), (QList<double>{0, 46}));
  EXPECT_EQ(h.statusView()->frame().width(), 96);
  EXPECT_TRUE(h.statusView()->vkmIconImageView()->isHidden());

  setCombined(kABC, kABC);
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  // The pictogram alone: 22 points high, as wide as its 20:16 artwork allows.
  EXPECT_FALSE(h.statusView()->vkmIconImageView()->isHidden());
  EXPECT_EQ(h.statusView()->frame(), QRectF(0, 0, 27.5, 22));
  EXPECT_EQ(h.combo->comboIdentifiers().size(), 1);
  ASSERT_TRUE(tvtest::waitFor([&] { return h.presenter->lastImage(h.statusItem()).width() == 28; }));
  const QImage image = h.presenter->lastImage(h.statusItem());
  int inked = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) inked += image.pixelColor(x, y).alpha() > 0;
  EXPECT_GT(inked, 40);

  // A Shift press on the pictogram is an ordinary click: the window opens.
  EXPECT_FALSE(h.statusItem()->mousePress(QPointF(5, 11), Qt::LeftButton, Qt::ShiftModifier));
  h.presenter->click(h.statusItem(), QPoint(100, 22));
  EXPECT_TRUE(h.combinedItem()->window());
}

TEST_F(CombinedItem, StartsFromTheStoredOrderAndAppendsNewModules) {
  storeOrder(kOrdering, {"com.x.c", "com.x.gone", "com.x.a"});
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  // Ids without a module are passed over; b, unknown to the order, goes right.
  EXPECT_EQ(h.statusView()->viewOrderArray(), (QStringList{"com.x.c", "com.x.gone", "com.x.a", "com.x.b"}));
  EXPECT_EQ(originsOf(h, {"com.x.c", "com.x.a", "com.x.b"}), (QList<double>{0, 66, 112}));
  EXPECT_EQ(h.statusView()->frame().width(), 152);
}

TEST_F(CombinedItem, AViewThatGrowsPushesItsNeighboursAtOnce) {
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  h.module("com.x.a")->bar()->setFrameSize(QSizeF(60, 22));
  EXPECT_EQ(originsOf(h, kABC), (QList<double>{0, 76, 132}));
  EXPECT_EQ(h.statusView()->frame().width(), 182);
}

TEST_F(CombinedItem, TheLastModuleLeavingRemovesTheItem) {
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  QPointer<VKMCombinedStatusItemView> view = h.statusView();
  for (const QString& id : kABC) h.combo->removeModule(id);
  EXPECT_TRUE(h.combo->comboIdentifiers().isEmpty());
  EXPECT_TRUE(h.presenter->items().isEmpty());
  // The view stays for the next combined item, and the modules keep their views.
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->offscreenRenderer()->isActive());
  EXPECT_FALSE(h.module("com.x.a")->bar()->parentWidget());
  h.combo->addModule("com.x.b");
  EXPECT_EQ(h.statusView(), view);
  EXPECT_TRUE(view->offscreenRenderer()->isActive());
  EXPECT_EQ(view->frame().width(), 40);
}

TEST_F(CombinedItem, ShiftDragSwapsNeighboursStoresEachStepAndEndsWithTheSpacingFactor) {
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  spacing(50);
  ASSERT_EQ(originsOf(h, kABC), (QList<double>{0, 38, 86}));
  tv::StatusItem* item = h.statusItem();
  VKMCombinedStatusItemView* view = h.statusView();

  // Without Shift a press is the item's click.
  EXPECT_FALSE(item->mousePress(QPointF(10, 11), Qt::LeftButton, Qt::NoModifier));
  EXPECT_FALSE(item->mousePress(QPointF(10, 11), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier));

  ASSERT_TRUE(item->mousePress(QPointF(10, 11), Qt::LeftButton, Qt::ShiftModifier));
  EXPECT_FALSE(view->isImageVisible());
  EXPECT_EQ(view->viewToDrag(), h.module("com.x.a")->bar());
  // Within a's width: it only follows the mouse.
  item->mouseMove(QPointF(40, 11), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(view->viewOrderArray(), kABC);
  EXPECT_TRUE(storedOrder(kOrdering).isEmpty());
  // Past it: a swaps with b, which glides to 0; the order is stored at once.
  item->mouseMove(QPointF(41, 11), Qt::LeftButton, Qt::ShiftModifier);
  const QStringList swapped{"com.x.b", "com.x.a", "com.x.c"};
  EXPECT_EQ(view->viewOrderArray(), swapped);
  EXPECT_EQ(storedOrder(kOrdering), swapped);
  EXPECT_EQ(tv::View::frameOf(h.module("com.x.a")->bar()).x(), 31);
  EXPECT_TRUE(view->animationObject()->isAnimating(h.module("com.x.b")->bar()));
  ASSERT_TRUE(tvtest::waitFor([&] { return view->animationObject()->onGoingAnimationsCount() == 0; }));
  // While dragging the gap is a fixed 16 points: c waits at 40 + 16 + 30 + 16.
  EXPECT_EQ(originsOf(h, {"com.x.b", "com.x.c"}), (QList<double>{0, 102}));

  // Released at once: the final layout takes the factor, and no animation overrides it.
  item->mouseMove(QPointF(60, 11), Qt::LeftButton, Qt::ShiftModifier);
  item->mouseRelease(QPointF(60, 11), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(view->isImageVisible());
  ASSERT_TRUE(tvtest::waitFor([&] { return view->animationObject()->onGoingAnimationsCount() == 0; }));
  tvtest::settle();
  EXPECT_EQ(originsOf(h, swapped), (QList<double>{0, 48, 86}));
  EXPECT_EQ(view->frame().width(), 136);
  EXPECT_EQ(storedOrder(kOrdering), swapped);
  // The views went back into the renderer's window.
  EXPECT_EQ(h.module("com.x.a")->bar()->window(), view->offscreenRenderer()->offscreenWindow());

  // Dragging the last one left past its width swaps it with its left neighbour.
  ASSERT_TRUE(item->mousePress(QPointF(100, 11), Qt::LeftButton, Qt::ShiftModifier));
  item->mouseMove(QPointF(49, 11), Qt::LeftButton, Qt::ShiftModifier);
  item->mouseRelease(QPointF(49, 11), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(storedOrder(kOrdering), (QStringList{"com.x.b", "com.x.c", "com.x.a"}));
}

TEST_F(CombinedItem, TheStripWindowCarriesAShiftDragAndBothSurviveARestart) {
  setCombined(kABC);
  h.start(kABC, {30, 40, 50});
  auto* strip = new tv::StripPresenter;
  tv::StatusBar::systemStatusBar()->setPresenter(strip);
  h.presenter = nullptr;
  tvtest::settle();
  QWidget* window = strip->window();
  const QRect r = strip->itemRect(h.statusItem());
  ASSERT_EQ(r.width(), 152);
  auto send = [&](QEvent::Type type, double x, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const QPointF p(r.x() + x, 11);
    QMouseEvent e(type, p, window->mapToGlobal(p), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  modifiers);
    QCoreApplication::sendEvent(window, &e);
  };
  // b (46..86) dragged right past its 40 points: it swaps with c.
  send(QEvent::MouseButtonPress, 50, Qt::LeftButton, Qt::ShiftModifier);
  send(QEvent::MouseMove, 70, Qt::NoButton, Qt::ShiftModifier);
  send(QEvent::MouseMove, 91, Qt::NoButton, Qt::ShiftModifier);
  send(QEvent::MouseButtonRelease, 91, Qt::LeftButton, Qt::ShiftModifier);
  const QStringList order{"com.x.a", "com.x.c", "com.x.b"};
  EXPECT_EQ(storedOrder(kOrdering), order);
  EXPECT_FALSE(h.combinedItem()->window());  // no click came of it

  // A plain click in the strip still opens the window.
  send(QEvent::MouseButtonPress, 50, Qt::LeftButton, Qt::NoModifier);
  send(QEvent::MouseButtonRelease, 50, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(h.combinedItem()->window());

  h.restart();
  EXPECT_EQ(h.statusView()->viewOrderArray(), order);
  EXPECT_EQ(originsOf(h, order), (QList<double>{0, 46, 112}));
}

}  // namespace
