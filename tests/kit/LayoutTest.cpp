/*
 * Checks view frames, edge constraints, the order of text fields, animation groups and the panel
 * block by comparing exact frames. Frames count y upwards from the bottom of the parent, while the
 * Qt geometry below them counts downwards. Constraints take effect when layoutSubtreeIfNeeded runs
 * on the superview, so the tests set them up, run the layout and then read the frames. Animated
 * changes arrive later, through the event loop, and have to be waited for.
 */
#include "common/kit/VKMPanelLabels.h"
#include "common/kit/YRAnimator.h"
#include "common/kit/YRView.h"
#include "platform/gui/LayoutConstraint.h"
#include "platform/gui/View.h"
#include "tests/kit/KitTestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>

using tv::LayoutConstraint;

namespace {

TEST(View, FramesAreYUpAndKeepTheirDistanceFromTheBottom) {
  tv::View parent(QRectF(0, 0, 100, 50));
  tv::View child(QRectF(10, 5, 20, 10.5), &parent);
  // The edges are rounded, not the height: 15.5 becomes 16, so the top lies at 50 - 16 = 34 and
  // the height is 16 - 5 = 11.
  EXPECT_EQ(child.geometry(), QRect(10, 34, 20, 11));  // edges 5 and 15.5 rounded
  parent.setFrame(QRectF(0, 0, 100, 80));
  EXPECT_EQ(child.frame(), QRectF(10, 5, 20, 10.5));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge itself.
  EXPECT_EQ(child.geometry().bottom() + 1, 80 - 5);
  EXPECT_EQ(child.convertPoint(QPointF(0, 0), &parent), QPointF(10, 5));
}

TEST(Layout, EdgeConstraintsPinASubview) {
  YRView super;
  super.setFrame(QRectF(0, 0, 200, 100));
  auto* filled = new tv::View(QRectF(3, 3, 5, 5), &super);
  YRView::addEdgeToEdgeConstraintsForSuperview(&super, filled);
  super.layoutSubtreeIfNeeded();
  EXPECT_EQ(filled->frame(), QRectF(0, 0, 200, 100));

  // Leading, trailing and bottom at 0, top 22 points below the top.
  auto* panel = new tv::View(QRectF(0, 0, 10, 10), &super);
  for (qint64 edge : {5, 6, 4}) YRView::addEdgeConstraintWithConstant(edge, &super, panel, 0);
  YRView::addEdgeConstraintWithConstant(3, &super, panel, 22);
  super.setFrame(QRectF(0, 0, 270, 122));
  super.layoutSubtreeIfNeeded();
  // The bottom is at 0 and the top 22 below 122, which leaves a height of 100.
  EXPECT_EQ(panel->frame(), QRectF(0, 0, 270, 100));
  EXPECT_EQ(filled->frame(), QRectF(0, 0, 270, 122));
}

TEST(Layout, NilViewsMakeNothingAndSizesAndChainsResolve) {
  YRView super;
  super.setFrame(QRectF(0, 0, 100, 100));
  YRView::addEdgeConstraint(3, nullptr, &super);
  YRView::addEdgeConstraint(3, &super, nullptr);
  // Without a view there is nothing to constrain, so the result is null, and callers have to check
  // it before activating it.
  EXPECT_EQ(YRView::edgeConstraint(7, nullptr, 10.0f), nullptr);
  EXPECT_EQ(YRView::edgeConstraint(7, &super, nullptr, 1.0f), nullptr);
  EXPECT_TRUE(LayoutConstraint::constraintsOf(&super).isEmpty());

  // A stack: the first under the top, each next under the previous one.
  auto* a = new tv::View(QRectF(0, 0, 100, 30), &super);
  auto* b = new tv::View(QRectF(0, 0, 100, 20), &super);
  // This link is added before the first view has a position of its own, so the result must not
  // depend on the order in which constraints were made.
  LayoutConstraint::create(b, LayoutConstraint::Top, LayoutConstraint::Equal, a, LayoutConstraint::Bottom)
      ->setActive(true);
  YRView::addEdgeConstraint(3, &super, a);
  LayoutConstraint* height = YRView::edgeConstraint(8, b, 25.0f);
  ASSERT_NE(height, nullptr);
  // edgeConstraint returns an inactive constraint that has no effect until it is activated, unlike
  // the add functions, which apply theirs at once.
  EXPECT_FALSE(height->isActive());
  height->setActive(true);
  super.layoutSubtreeIfNeeded();
  // The first view hangs from the top: 100 - 30 = 70. The second takes its height of 25 from the
  // constraint instead of its frame's 20, so it starts at 70 - 25 = 45.
  EXPECT_EQ(a->frame(), QRectF(0, 70, 100, 30));
  EXPECT_EQ(b->frame(), QRectF(0, 45, 100, 25));

  // An inequality bounds what the equalities leave; a lower priority yields.
  auto* c = new tv::View(QRectF(0, 0, 10, 10), &super);
  LayoutConstraint::create(c, LayoutConstraint::Width, LayoutConstraint::GreaterThanOrEqual, nullptr,
                           LayoutConstraint::NotAnAttribute, 1, 40)
      ->setActive(true);
  YRView::addEdgeConstraintWithPriority(5, &super, c, 250);
  auto* pin = LayoutConstraint::create(c, LayoutConstraint::Leading, LayoutConstraint::Equal, &super,
                                       LayoutConstraint::Leading, 1, 7);
  pin->setActive(true);
  super.layoutSubtreeIfNeeded();
  // The leading edge is asked to be at 0 with priority 250 and at 7 by the pin, which wins. No
  // equality sets the width, so the minimum of 40 raises it from 10. Nothing constrains y and the
  // height, which stay as they were.
  EXPECT_EQ(c->frame(), QRectF(7, 0, 40, 10));
}

TEST(Layout, TextFieldsInScreenOrder) {
  tv::View root(QRectF(0, 0, 100, 100));
  auto* low = new QLineEdit(&root);
  auto* high = new QLabel(&root);
  auto* box = new tv::View(QRectF(0, 0, 100, 100), &root);
  auto* same = new QLineEdit(box);
  tv::View::setFrameOf(low, QRectF(0, 10, 50, 20));
  tv::View::setFrameOf(high, QRectF(0, 60, 50, 20));
  tv::View::setFrameOf(same, QRectF(50, 10, 50, 20));
  const QList<QWidget*> all = YRView::allSubviewsFor(&root);
  // The list starts with the root itself and goes depth first in order of creation, so the field
  // inside the box follows the box.
  EXPECT_EQ(all, (QList<QWidget*>{&root, low, high, box, same}));
  const QList<QWidget*> fields = YRView::allSubviewsToIncludeInLoopFor(&root);
  EXPECT_EQ(fields, (QList<QWidget*>{low, high, same}));
  // Higher fields come first, and fields at the same height go from left to right: y 60, then y 10
  // at x 0 and at x 50. The box starts at the root's origin, so positions inside it compare
  // directly.
  EXPECT_EQ(YRView::viewsScreenOrdered(fields), (QList<QWidget*>{high, low, same}));
}

TEST(Animator, NoDurationRunsAtOnceAPositiveOneAnimatesThenCompletes) {
  for (const double d : {0.0, -1.0}) {
    QStringList order;
    YRAnimator::animateWithDuration(
        d, [&] { order << "a"; }, [&] { order << "c"; });
    // Both blocks have run by the time the call returns, without an event loop, and the changes
    // come before the completion.
    EXPECT_EQ(order, (QStringList{"a", "c"})) << d;
  }

  tv::View super(QRectF(0, 0, 200, 100));
  auto* v = new tv::View(QRectF(0, 0, 10, 10), &super);
  bool done = false;
  YRAnimator::animateWithDuration(
      0.1, [&] { YRAnimator::animatorProxyFor(v).setValue("frame", QRectF(100, 0, 10, 10)); }, [&] { done = true; });
  EXPECT_FALSE(done);
  // The event loop has not run since the call, so the view is still at its old place; the new
  // frame is a target and not yet a value.
  EXPECT_EQ(v->frame().x(), 0);
  ASSERT_TRUE(tvtest::waitFor([&] { return done; }));
  EXPECT_EQ(v->frame(), QRectF(100, 0, 10, 10));

  // A layout run inside a group animates the frames it changes.
  YRView::addEdgeToEdgeConstraintsForSuperview(&super, v);
  done = false;
  YRAnimator::animateWithDuration(
      0.1, [&] { super.layoutSubtreeIfNeeded(); }, [&] { done = true; });
  // The layout has computed the new frame, but inside the group it becomes the end of an animation
  // instead of being set at once.
  EXPECT_NE(v->frame(), QRectF(0, 0, 200, 100));
  ASSERT_TRUE(tvtest::waitFor([&] { return done; }));
  EXPECT_EQ(v->frame(), QRectF(0, 0, 200, 100));

  // With 0 as its second argument the proxy sets the value directly, so the frame can be read on
  // the next line.
  YRAnimator::animatorProxyFor(v, 0).setValue("frame", QRectF(1, 2, 3, 4));
  EXPECT_EQ(v->frame(), QRectF(1, 2, 3, 4));
}

TEST(YRViewScale, WithoutAWindowIsTwo) { EXPECT_EQ(YRView::layerContentScale(), 2.0f); }

}  // namespace

namespace {

// A panel's block of rows over its graph's room: showing the graph makes the
// room, hiding it gives back the bottom the block was made with, and the
// graph keeps its own x (panels place it differently) 5 points up.
TEST(PanelBlock, TheGraphsRoomFollowsTheGraphAndTheGraphKeepsItsPlace) {
  tv::View panel(QRectF(0, 0, 270, 100));
  VKMPanelBlock block(270, 8, 6);
  QWidget* rows = block.build(&panel, 3);
  auto* graph = new tv::View(QRectF(8, 30, 254, VKMPanelBlock::kGraphHeight), &panel);
  // Rows are 18 high and numbered from the top, while y counts upwards inside the block: row 0 of
  // 3 is at 36 and row 2 at 0.
  EXPECT_EQ(block.rowY(0), 36);
  EXPECT_EQ(block.rowY(2), 0);
  const struct {
    bool shown;
    double room;
  } cases[] = {{true, VKMPanelBlock::kGraphRoom}, {false, 6}, {true, VKMPanelBlock::kGraphRoom}};
  // The graph is shown again at the end to check that hiding it lost neither the room nor its
  // place.
  for (const auto& c : cases) {
    block.showGraph(&panel, graph, c.shown);
    // The test does not show the panel, so isVisible would be false in either case; isHidden
    // reflects the graph's own state.
    EXPECT_EQ(graph->isHidden(), !c.shown);
    EXPECT_EQ(block.bottom(), c.room);
    EXPECT_EQ(tv::View::frameOf(rows), QRectF(0, c.room, 270, 54));
    // The panel's height is the 8 above the rows, three rows of 18 and the room below, so with the
    // graph hidden it shrinks to 8 + 54 + 6 = 68.
    EXPECT_EQ(tv::View::frameOf(&panel).size(), QSizeF(270, 8 + 54 + c.room));
    EXPECT_EQ(tv::View::frameOf(graph), QRectF(8, 5, 254, VKMPanelBlock::kGraphHeight));
  }
}

}  // namespace
