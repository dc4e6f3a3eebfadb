/*
 * Feeds the sample buffers behind the graphs short runs of values and reads back the points they
 * hand out for drawing. A buffer gets a size, shifts its points left on an append and reports a
 * maximum over both of its series. The row of buffers adds an index on top of that. The bar buffer
 * differs on a resize: a smaller size keeps its newest points instead of clearing.
 */
#include "common/kit/VKMGraphArrays.h"
#include "tests/kit/KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The buffer hands out a bare pointer, so the caller supplies the length, which must not exceed
// the room behind it. The copy lets a whole series be compared at once.
std::vector<QPointF> series(const QPointF* p, qint64 n) { return std::vector<QPointF>(p, p + n); }

TEST(GraphArrays, AppendShiftsValuesAndPutsTheNewestOnTheRightEdge) {
  VKMGraphArrays a;
  a.initArraysWithMaxSize(5);
  for (float v : {1.f, 2.f, 3.f}) a.addNewValue(v);
  // Older points take their index as x, while the newest takes the size: after three appends to 5
  // slots, value 2 sits at x 3 and value 3 at x 5, with nothing at x 4.
  const std::vector<QPointF> expected{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}};
  EXPECT_EQ(series(a.arrayToDisplay(), 5), expected);
  EXPECT_FLOAT_EQ(a.maxValue(), 3);
}

TEST(GraphArrays, MaximumCoversExactlyTheWindow) {
  struct Case {
    qint64 size;
    std::vector<float> values;
    float max;
  };
  const Case cases[] = {
      {3, {9, 1, 1}, 9},     // the 9 is still in the window
      {3, {9, 1, 1, 1}, 1},  // it has left
      {3, {-4, -2, -9}, 0},  // never below 0
      {1, {7, 3}, 3},        // a single slot holds the last value only
  };
  for (const Case& c : cases) {
    VKMGraphArrays a;
    a.initArraysWithMaxSize(c.size);
    for (float v : c.values) a.addNewValue(v);
    EXPECT_FLOAT_EQ(a.currentMaxValue(), c.max) << "size " << c.size;
  }
  VKMGraphArrays one;
  one.initArraysWithMaxSize(1);
  one.addNewValue(7);
  // With a single slot the rule for the newest point wins over the index, so x is 1 and not 0.
  EXPECT_EQ(one.arrayToDisplay()[0], QPointF(1, 7));
}

TEST(GraphArrays, MaxValueIsTheLargerOfBothSeriesAndResetClearsBoth) {
  VKMGraphArrays a;
  a.initArraysWithMaxSize(4);
  a.addNewValue(12);
  a.addNewValue2(30);
  EXPECT_FLOAT_EQ(a.maxValue(), 30);
  a.initArraysWithMaxSize(4);  // the same size still clears
  EXPECT_FLOAT_EQ(a.maxValue(), 0);
  EXPECT_EQ(a.arrayToDisplay()[3], QPointF(3, 0));
  EXPECT_EQ(a.arrayToDisplay2()[3], QPointF(3, 0));
}

TEST(GraphArrays, SizesStayWithinTheRoomOfASeries) {
  VKMGraphArrays a;
  a.addNewValue(5);  // a bare buffer has no size yet and takes nothing
  EXPECT_EQ(a.maxSizeVar(), 0);
  EXPECT_FLOAT_EQ(a.maxValue(), 0);
  for (const auto& [asked, kept] : std::vector<std::pair<qint64, qint64>>{{0, 1}, {-20, 1}, {351, 350}, {5000, 350}}) {
    a.initArraysWithMaxSize(asked);
    EXPECT_EQ(a.maxSizeVar(), kept) << asked;
    a.addNewValue(8);
    EXPECT_EQ(a.arrayToDisplay()[kept - 1], QPointF(double(kept), 8)) << asked;
  }
}

TEST(GraphArraysMultiple, SameCountOrSizeKeepsHistoriesANewSizeResetsThem) {
  VKMGraphArraysMultiple m;
  m.setArrayMaxSize(10);
  m.setNumberOfGraphs(4);
  m.addNewValue(42, 2);
  VKMGraphArrays* third = m.graphArrayAtIndex(2);
  ASSERT_NE(third, nullptr);
  // New buffers take the row's size at once, so the value is on the right edge.
  EXPECT_EQ(third->arrayToDisplay()[9], QPointF(10, 42));

  m.setNumberOfGraphs(4);
  m.setArrayMaxSize(10);
  // An unchanged pointer shows that the buffers themselves were kept, not rebuilt with copied
  // values.
  EXPECT_EQ(m.graphArrayAtIndex(2), third);
  EXPECT_FLOAT_EQ(third->maxValue(), 42);

  m.setArrayMaxSize(20);
  EXPECT_FLOAT_EQ(third->maxValue(), 0);
  EXPECT_EQ(third->maxSizeVar(), 20);
}

TEST(GraphArraysMultiple, IndicesOutsideTheRowAreIgnored) {
  VKMGraphArraysMultiple m;
  m.setArrayMaxSize(5);
  m.setNumberOfGraphs(4);
  EXPECT_EQ(m.graphArrayAtIndex(4), nullptr);
  EXPECT_EQ(m.graphArrayAtIndex(-1), nullptr);
  m.addNewValue(9, 4);
  m.addNewValue2(9, -1);
  // An index clamped into the row would have left the 9 in the last or the first buffer.
  for (qint64 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m.graphArrayAtIndex(i)->maxValue(), 0);
}

TEST(GraphBarArrays, ShrinkingKeepsTheNewestGrowingClears) {
  VKMGraphBarArrays b;
  b.awakeFromNib();
  // Fills the 350 slots so that index i holds value i + 1 at x i, except the last, which has x
  // 350. The newest 100 are then indices 250 to 349.
  for (int i = 1; i <= 350; ++i) b.addNewValue(float(i));
  b.initArraysWithMaxSize(100);
  ASSERT_EQ(b.maxSizeVar(), 100);
  const QPointF* p = b.arrayToDisplay();
  EXPECT_EQ(p[0], QPointF(250, 251));  // x values are not renumbered
  EXPECT_EQ(p[98], QPointF(348, 349));
  EXPECT_EQ(p[99], QPointF(350, 350));

  b.initArraysWithMaxSize(350);
  for (int i = 0; i < 350; ++i) ASSERT_EQ(b.arrayToDisplay()[i], QPointF(i, 0));

  b.addNewValue(3);
  b.initArraysWithMaxSize(350);  // the same size clears too
  EXPECT_EQ(b.arrayToDisplay()[349], QPointF(349, 0));
  EXPECT_FLOAT_EQ(b.maxValue(), 0);

  b.initArraysWithMaxSize(0);  // never below one slot
  EXPECT_EQ(b.maxSizeVar(), 1);
}

}  // namespace
