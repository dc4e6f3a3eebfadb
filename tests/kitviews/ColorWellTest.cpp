/*
 * Exercises the colour well with its three ways of receiving a colour: the popover grid, the
 * shared colour panel and drops. Most events are handed straight to the handlers in y-up
 * coordinates, and one test sends real Qt clicks to check the flip. A colour change ends in the
 * well's action, which a small recording target collects, so the tests can count how often it was
 * sent as well as read the result. The panel is shared by all wells, so a change in it can reach
 * several of them.
 */
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorGridViewDefaultDelegate.h"
#include "common/kit/KPColorWell.h"
#include "platform/gui/Color.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTest>

using kv::near;
using kv::pixelAt;

namespace {

// Records the well's colour at each action. The method is looked up by name at run time, so it
// must stay invokable, and the list's length shows repeated or missing sends.
class Owner : public QObject {
  Q_OBJECT
 public:
  QList<QColor> received;
  Q_INVOKABLE void wellChanged(QObject* sender) {
    if (auto* well = qobject_cast<KPColorWell*>(sender)) received.append(well->color());
  }
};

// A well as a preference pane prepares it.
std::unique_ptr<KPColorWell> makeWell(Owner* owner, quint64 sizeType = 0, QColor stored = QColor()) {
  auto well = std::make_unique<KPColorWell>(QRectF(0, 0, 70, 24));
  well->setSizeType(sizeType);
  well->setIsShowAlpha(true);
  well->initcontrol();
  // An invalid colour stands for nothing stored and leaves the well's default. This comes before
  // the target is set, because setting a colour sends the action and would add an entry to the
  // owner's list.
  if (stored.isValid()) well->setColor(stored);
  if (owner) {
    well->setTarget(owner);
    well->setAction("wellChanged:");
  }
  return well;
}

// The centre of a grid cell, in the grid's y-up coordinates.
QPointF cell(KPColorGridView* grid, quint64 column, quint64 row) {
  return grid->frameForColorAreaAtColumn(column, row).center();
}

// A click on the swatch toggles the popover, so calling this on a well whose grid is showing
// closes it instead.
KPColorGridView* openGrid(KPColorWell* well) {
  well->mouseUp(well->controlColorSwatchFrame().center());
  return well->colorGridView();
}

}  // namespace

TEST(ColorWell, IntrinsicSizeDependsOnSizeTypeAndScreen) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The extra size is 1 on a 2x screen and 2 otherwise, so the larger well measures 66 by 22 or 67
  // by 23.
  const double e = screen && screen->devicePixelRatio() == 2.0 ? 1 : 2;
  EXPECT_EQ(makeWell(nullptr, 0)->intrinsicContentSize(), QSizeF(65 + e, 21 + e));
  EXPECT_EQ(makeWell(nullptr, 1)->intrinsicContentSize(), QSizeF(52 + e, 17 + e));
  auto small = makeWell(nullptr, 1);
  EXPECT_EQ(small->controlButtonFrame(), QRectF(35.5, 0.25, 17, 17));
  EXPECT_EQ(small->mouseOverIndicatorFrame(), QRectF(18.25, 2, 13, 13));
}

TEST(ColorWell, DrawsTheColourTheWheelAndTheIndicator) {
  Owner owner;
  auto well = makeWell(&owner, 0, QColor(200, 30, 30));
  EXPECT_TRUE(owner.received.isEmpty()) << "stored colours are applied before the target is set";
  QImage img = kv::render(well.get());
  EXPECT_TRUE(near(pixelAt(img, 10, 11), QColor(200, 30, 30), 3));
  // The wheel fills the button inset by 3: its centre is light, its rim coloured.
  const QColor wheelRim = pixelAt(img, 44.5 + 10.5, 0.25 + 3 + 2.5);
  EXPECT_TRUE(kv::painted(wheelRim));
  // Adds the red and green distances from blue. Any grey gives 0, so more than 40 asks for a real
  // hue without naming which.
  EXPECT_GT(std::abs(wheelRim.red() - wheelRim.blue()) + std::abs(wheelRim.green() - wheelRim.blue()), 40);

  well->mouseEntered(KPColorWell::Area::Swatch);
  img = kv::render(well.get());
  const QRectF indicator = well->mouseOverIndicatorFrame();
  EXPECT_FALSE(near(pixelAt(img, indicator.center().x() - 4, indicator.center().y()), QColor(200, 30, 30), 3));
  well->mouseExited(KPColorWell::Area::Swatch);
  EXPECT_FALSE(well->shouldDrawMouseOverIndicator());

  // A translucent colour shows over the black and white split.
  well->setColor(QColor(0, 0, 255, 128));
  img = kv::render(well.get());
  // The samples lie in opposite corners of the swatch, one over the black half and one over the
  // white. At alpha 128 the backdrop shows through, so they must differ.
  EXPECT_NE(pixelAt(img, 40, 3), pixelAt(img, 5, 18));
}

TEST(ColorWell, SetColorSendsTheActionOnceAndIgnoresNil) {
  Owner owner;
  auto well = makeWell(&owner);
  EXPECT_EQ(well->color(), QColor::fromRgbF(1, 1, 1, 1)) << "white when none was stored";
  // An invalid colour plays the part of nil: the well keeps its colour and sends nothing.
  well->setColor(QColor());
  EXPECT_TRUE(owner.received.isEmpty());
  well->setColor(Qt::green);
  EXPECT_EQ(owner.received, QList<QColor>{QColor(Qt::green)});
  well->setAction("noSuchMethod:");
  well->setColor(Qt::red);  // a target that does not answer gets nothing
  EXPECT_EQ(owner.received.size(), 1);
  // The colour is taken even though no action could be delivered.
  EXPECT_EQ(well->color(), QColor(Qt::red));
}

TEST(ColorGrid, GeometryOfTheDefaultGrid) {
  auto well = makeWell(nullptr);
  KPColorGridView* grid = openGrid(well.get());
  ASSERT_NE(grid, nullptr);
  // Six columns of 44 with five gaps of 2 and a margin of 6 on each side: 264 + 10 + 12 = 286.
  // Five rows of 23 with four gaps: 115 + 8 + 12 = 135.
  EXPECT_EQ(grid->intrinsicContentSize(), QSizeF(286, 135));
  EXPECT_EQ(grid->frame().size(), QSizeF(286, 135));
  // Row 0 is the top row, so in y-up coordinates it has the largest y: 6 + 4 * 25 = 106.
  EXPECT_EQ(grid->frameForColorAreaAtColumn(0, 0), QRectF(6, 106, 44, 23));
  EXPECT_EQ(grid->frameForColorAreaAtColumn(5, 4), QRectF(236, 6, 44, 23));
  auto* presets = dynamic_cast<KPColorGridViewDefaultDelegate*>(well->delegate());
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(presets->colorWell(well.get(), 5, 4), QColor::fromHsvF(0, 0, 0, 1));
  EXPECT_EQ(presets->colorWell(well.get(), 0, 4), QColor::fromHsvF(0, 0, 1, 1));
  // Columns run from 0 to 5; one past the end gives an invalid colour rather than wrapping round.
  EXPECT_FALSE(presets->colorWell(well.get(), 6, 0).isValid());

  const QImage img = kv::render(grid);
  // The samples are cell centres: 6 + 22 = 28 across for the first column and 236 + 22 = 258 for
  // the last. The third, at 51, falls in the gap from 50 to 52.
  EXPECT_TRUE(near(pixelAt(img, 28, 117), presets->colorWell(well.get(), 0, 0), 3));
  EXPECT_TRUE(near(pixelAt(img, 258, 17), Qt::black, 3));
  EXPECT_FALSE(kv::painted(pixelAt(img, 51, 117))) << "the gap between cells shows only the borders' edges";

  KPColorGridView orphan(QRectF(0, 0, 100, 100));  // no well: no cells
  // Without a well the size still allows for one cell inside the margins: 6 + 44 + 6 by 6 + 23 +
  // 6.
  EXPECT_EQ(orphan.intrinsicContentSize(), QSizeF(56, 35));
}

TEST(ColorGrid, PressAndReleaseOnACellChoosesItsColour) {
  Owner owner;
  auto well = makeWell(&owner);
  KPColorGridView* grid = openGrid(well.get());
  ASSERT_TRUE(well->isPopoverShown());
  grid->mouseDown(cell(grid, 2, 1));
  EXPECT_TRUE(grid->shouldDrawSelectorRing());
  grid->mouseUp(cell(grid, 2, 1));
  const QColor expected = QColor::fromHsvF(0.1666667f, 0.8f, 0.8f, 1.0f);
  EXPECT_EQ(well->color(), expected);
  EXPECT_EQ(owner.received, QList<QColor>{expected});
  EXPECT_FALSE(well->isPopoverShown()) << "choosing closes the popover";
}

TEST(ColorGrid, DraggingOutHidesTheRingAndOnlyTheSameCellChooses) {
  Owner owner;
  auto well = makeWell(&owner);
  KPColorGridView* grid = openGrid(well.get());
  grid->mouseDown(cell(grid, 0, 0));
  grid->mouseDragged(cell(grid, 3, 3));
  EXPECT_FALSE(grid->shouldDrawSelectorRing());
  EXPECT_TRUE(grid->mouseDraggedOutsideMouseDownCell());
  // Coming back to the pressed cell makes the press count again, so the release below still
  // chooses.
  grid->mouseDragged(cell(grid, 0, 0));
  EXPECT_TRUE(grid->shouldDrawSelectorRing());
  grid->mouseUp(cell(grid, 0, 0));
  ASSERT_EQ(owner.received.size(), 1);

  // The choice above closed the popover, but the well keeps its grid, so the grid can still be
  // driven directly.
  grid->mouseDown(cell(grid, 1, 1));
  grid->mouseUp(cell(grid, 2, 1));
  EXPECT_EQ(owner.received.size(), 1) << "released on another cell";

  // The gap between two cells hits none.
  const QRectF a = grid->frameForColorAreaAtColumn(3, 2);
  // One point past the cell's edge is the middle of the 2-point gap.
  const QPointF gap(a.right() + 1, a.center().y());
  grid->mouseDown(gap);
  EXPECT_EQ(grid->mouseDownInColumnIndex(), 1u) << "a press in a gap keeps the earlier record";
  grid->mouseUp(gap);
  // The record still names the cell pressed earlier, yet a release in the gap matches no cell and
  // chooses nothing.
  EXPECT_EQ(owner.received.size(), 1);
}

TEST(ColorGrid, RealClicksMapThroughTheFlip) {
  Owner owner;
  auto well = makeWell(&owner);
  KPColorGridView* grid = openGrid(well.get());
  // Qt's y-down point of the cell in column 4, row 0 (top row).
  const QRectF f = grid->frameForColorAreaAtColumn(4, 0);
  // Qt counts y from the top: the cell's centre at 117.5 in a grid 135 high becomes 17.5, cut to
  // 17. Without the flip, the click would land in the bottom row.
  const QPoint qt(int(f.center().x()), int(grid->height() - f.center().y()));
  QTest::mousePress(grid, Qt::LeftButton, {}, qt);
  QTest::mouseRelease(grid, Qt::LeftButton, {}, qt);
  ASSERT_EQ(owner.received.size(), 1);
  EXPECT_EQ(owner.received[0], QColor::fromHsvF(1.0f, 0.7f, 0.9f, 1.0f));
}

TEST(ColorWell, EveryOpeningShowsTheSameGridInANewPopover) {
  auto well = makeWell(nullptr);
  KPColorGridView* grid = openGrid(well.get());
  // A guarded pointer, because the popover may be deleted once closed. It then reads as null
  // instead of dangling in the comparison below.
  QPointer<QWidget> first = well->popover();
  ASSERT_TRUE(well->isPopoverShown());
  well->mouseUp(well->controlColorSwatchFrame().center());
  EXPECT_FALSE(well->isPopoverShown()) << "a second click closes it";
  openGrid(well.get());
  EXPECT_TRUE(well->isPopoverShown());
  EXPECT_NE(well->popover(), first.data());
  EXPECT_EQ(well->colorGridView(), grid);
  // The grid is moved into the new popover, so it must not be destroyed along with the old one.
  EXPECT_EQ(grid->parentWidget(), well->popover());
  // This point is inside the well's 70 by 24 frame but belongs to neither the swatch nor the
  // button.
  well->mouseUp(QPointF(69, 23));  // outside both parts: nothing
  EXPECT_TRUE(well->isPopoverShown());
}

TEST(ColorWell, TheSharedPanelIsFollowedByEveryWellThatOpenedIt) {
  Owner a, b;
  auto first = makeWell(&a, 0, QColor(10, 10, 10));
  auto second = makeWell(&b, 0, QColor(200, 200, 200));
  QColorDialog* panel = KPColorWell::sharedColorPanel();

  first->mouseUp(first->controlButtonFrame().center());
  EXPECT_TRUE(first->shouldDrawButtonRegionWithSelectedColor());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->testOption(QColorDialog::ShowAlphaChannel));
  EXPECT_EQ(a.received, QList<QColor>{QColor(10, 10, 10)}) << "opening sends the well's colour once";

  second->mouseUp(second->controlButtonFrame().center());
  // Opening from the second well puts its colour into the panel, and the first well, still
  // following, takes it on. Opening order therefore decides which colour wins.
  EXPECT_EQ(first->color(), QColor(200, 200, 200)) << "the first well follows the panel too";
  panel->setCurrentColor(QColor(0, 128, 255));
  EXPECT_EQ(first->color(), QColor(0, 128, 255));
  EXPECT_EQ(second->color(), QColor(0, 128, 255));

  // Clicking the button again closes the panel; the button turns darker.
  second->mouseUp(second->controlButtonFrame().center());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(second->shouldDrawButtonRegionWithSelectedColor());
  // Closing from one well releases the others too, although the first was never clicked again.
  EXPECT_FALSE(first->shouldDrawButtonRegionWithSelectedColor());
  EXPECT_TRUE(second->shouldDrawDarkerButtonRegion());
  // Counted after the panel closed, so the changes made while it was open do not blur the
  // comparison.
  const int before = int(a.received.size());
  panel->setCurrentColor(QColor(1, 2, 3));
  EXPECT_EQ(int(a.received.size()), before) << "nobody follows a closed panel";
}

TEST(ColorWell, DropsAcceptColoursButNotTheWellsOwn) {
  Owner owner;
  auto well = makeWell(&owner);
  QMimeData colour;
  colour.setColorData(QColor(Qt::magenta));
  QMimeData text;
  text.setText("not a colour");

  // The second argument is the drag's source. A well refuses its own colour, while a null source
  // stands for a drag from elsewhere and is accepted.
  EXPECT_EQ(well->draggingEntered(&colour, well.get()), KPColorWell::kDragOperationNone);
  EXPECT_FALSE(well->shouldDrawFocusRing());
  EXPECT_EQ(well->draggingEntered(&colour, nullptr), KPColorWell::kDragOperationMove);
  EXPECT_TRUE(well->shouldDrawFocusRing());
  EXPECT_FALSE(well->prepareForDragOperation(&text));
  // Called although preparation already refused the text: the drop itself must also reject data
  // without a colour and leave the target untold.
  EXPECT_FALSE(well->performDragOperation(&text));
  EXPECT_TRUE(owner.received.isEmpty());
  EXPECT_TRUE(well->performDragOperation(&colour));
  EXPECT_EQ(owner.received, QList<QColor>{QColor(Qt::magenta)});
  // The ring lit when the drag entered, and the completed drop has to put it out.
  EXPECT_FALSE(well->shouldDrawFocusRing());
  EXPECT_EQ(well->draggingSourceOperationMask(), 17);
  EXPECT_EQ(well->toolTipAt(QPointF(5, 5)), "Click to choose a colour.");
  EXPECT_EQ(well->toolTipAt(QPointF(50, 5)), "Click to show more colours or show your own.");
  EXPECT_EQ(well->toolTipAt(QPointF(69, 23)), "");
}

#include "ColorWellTest.moc"
