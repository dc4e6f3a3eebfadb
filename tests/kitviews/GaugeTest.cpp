/*
 * Renders gauges to images and checks single pixels, frames, scales and redraw counts against
 * worked-out values. Every test of a single gauge starts from gauge(), whose three distinct
 * colours let one pixel tell which part of the drawing covers it. A value is set first and the
 * image taken afterwards, so a new value needs a new render. The row tests build their row
 * directly, because the order of its setters is part of what they check.
 */
#include "common/kit/VKMGaugeViewMultiple.h"
#include "common/kit/VKMGaugeview.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kv::near;
using kv::pixelAt;

namespace {
const QColor kInner(255, 0, 0);
const QColor kOuter(0, 0, 255);
const QColor kInner2(0, 160, 0);

// The caller owns the result. The object is really a kv::Counting<VKMGaugeview>, which RedrawRules
// relies on when it casts back to read the redraw counter.
VKMGaugeview* gauge(int type, QWidget* parent = nullptr) {
  auto* g = new kv::Counting<VKMGaugeview>(QRectF(0, 0, 30, 22), parent);
  g->setInnerColor(kInner);
  g->setOuterColor(kOuter);
  g->setInnerColor2(kInner2);
  g->setGaugeDefinedType(type);
  return g;
}

// A point on the circle of radius r around the gauges' centre (8, 11).
QPointF polar(double degrees, double r) {
  // The sine is added because y grows upwards here: 90 degrees at radius 6 gives (8, 17), above
  // the centre.
  const double a = degrees * M_PI / 180;
  return QPointF(8 + r * std::cos(a), 11 + r * std::sin(a));
}
}  // namespace

TEST(Gauge, TypeSetsTheWidthAndUnknownTypesDrawNothing) {
  struct Case {
    int type;
    double width;
  };
  // Types 0 and 5 keep the 30 passed to the constructor; the drawing types replace it with their
  // own width.
  for (const Case& c : {Case{0, 30}, Case{1, 6}, Case{2, 16}, Case{3, 16}, Case{4, 20}, Case{5, 30}}) {
    std::unique_ptr<VKMGaugeview> g(gauge(c.type));
    g->setCurrentValue(100);
    EXPECT_EQ(g->frame(), QRectF(0, 0, c.width, 22)) << c.type;
    if (c.type == 0 || c.type == 5) {
      const QImage img = kv::render(g.get());
      for (int y = 0; y < 22; y += 3)
        for (int x = 0; x < 30; x += 3) ASSERT_TRUE(kv::blank(pixelAt(img, x, y))) << c.type;
    }
  }
}

TEST(Gauge, BarFillHeightIsTheCeilingOfTheShareOf15) {
  struct Case {
    float value;
    int filledRows;  // rows above y 4 in the value colour
  };
  // The 15 rows stand for 0 to 100, so 50 gives 7.5 and fills 8 rows, while 1 gives 0.15 and still
  // fills one.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{50, 8}, Case{100, 15}}) {
    std::unique_ptr<VKMGaugeview> g(gauge(1));
    g->setCurrentValue(c.value);
    const QImage img = kv::render(g.get());
    for (int row = 0; row < 15; ++row) {
      // Row 0 is the bottom of the track, at y 4, and the fill rises from there.
      const QColor px = pixelAt(img, 3, 4 + row);
      EXPECT_TRUE(near(px, row < c.filledRows ? kInner : kOuter, 40)) << c.value << " row " << row;
    }
    EXPECT_TRUE(kv::blank(pixelAt(img, 3, 2))) << "nothing below y 4";
    EXPECT_TRUE(kv::blank(pixelAt(img, 3, 20))) << "nothing above the track";
  }
}

TEST(Gauge, PieAndRingStartAtTwelveAndGrowClockwise) {
  struct Probe {
    double angle;  // degrees, counter-clockwise from three o'clock
    bool value;    // in the value colour at 25 %
  };
  // A quarter clockwise from twelve covers 90 down to 0 degrees, so 60 and 30 lie inside it. The
  // probes stay away from both edges, where blended pixels would match neither colour.
  const Probe probes[] = {{60, true}, {30, true}, {120, false}, {200, false}, {-60, false}};
  for (int type : {2, 3}) {
    const double r = type == 2 ? 5.0 : 6.5;
    std::unique_ptr<VKMGaugeview> g(gauge(type));
    g->setCurrentValue(25);
    QImage img = kv::render(g.get());
    for (const Probe& p : probes) {
      const QPointF at = polar(p.angle, r);
      EXPECT_TRUE(near(pixelAt(img, at.x(), at.y()), p.value ? kInner : kOuter, 40))
          << "type " << type << " angle " << p.angle;
    }
    // Values beyond either end are full or empty, never wrapped round.
    for (const float value : {100.0f, 101.0f, 0.0f, -5.0f}) {
      const bool full = value >= 100;
      // The same gauge goes from full to empty, so a leftover of the earlier drawing would show up
      // too.
      g->setCurrentValue(value);
      img = kv::render(g.get());
      for (double angle = 0; angle < 360; angle += 45) {
        const QPointF at = polar(angle, r);
        // The ring's round cap may show at twelve o'clock; elsewhere only the track.
        if (!full && type == 3 && angle == 90) continue;
        EXPECT_TRUE(near(pixelAt(img, at.x(), at.y()), full ? kInner : kOuter, 40))
            << "type " << type << " at " << value << ", " << angle;
      }
    }
  }
}

TEST(Gauge, RedrawRules) {
  auto* bar = static_cast<kv::Counting<VKMGaugeview>*>(gauge(1));
  std::unique_ptr<VKMGaugeview> owner(bar);
  // Building the gauge may already have caused redraws, so counting starts here.
  bar->redraws = 0;
  bar->setCurrentValue(40);
  bar->setCurrentValue(40);
  EXPECT_EQ(bar->redraws, 1) << "an unchanged value does not redraw";
  bar->setInnerColor(kInner);
  bar->setOuterColor(kOuter);
  EXPECT_EQ(bar->redraws, 1) << "an unchanged colour does not redraw";
  bar->setInnerColor(kInner2);
  EXPECT_EQ(bar->redraws, 2);
  bar->setCurrentValue2(10);
  bar->setInnerColor2(kInner);
  EXPECT_EQ(bar->redraws, 2) << "the second value and colour never redraw";

  auto* graph = static_cast<kv::Counting<VKMGaugeview>*>(gauge(4));
  std::unique_ptr<VKMGaugeview> owner2(graph);
  graph->redraws = 0;
  graph->setCurrentValue(40);
  graph->setCurrentValue(40);
  graph->setCurrentValue2(40);
  EXPECT_EQ(graph->redraws, 2) << "the mini graph appends and redraws on every value";
  // New values enter at the end: the first 40 has moved to slot 18 and the second is in slot 19.
  // The newest point has x 20, one more than its slot.
  EXPECT_EQ(graph->pointArray()[18].y(), 40);
  EXPECT_EQ(graph->pointArray()[19], QPointF(20, 40));
  EXPECT_EQ(graph->pointArray2()[19], QPointF(20, 40));
}

TEST(Gauge, MaximaAndDynamicScale) {
  std::unique_ptr<VKMGaugeview> g(gauge(4));
  EXPECT_FLOAT_EQ(g->scale(), 0.15f);
  // Zero or a negative maximum leaves the scale at 15 / 100, which also avoids a division by zero.
  for (float bad : {0.0f, -5.0f}) {
    g->setMaxValue(bad);
    g->setMaxValue2(bad);
  }
  EXPECT_EQ(g->maxValue(), 0);
  EXPECT_FLOAT_EQ(g->scale(), 0.15f);
  EXPECT_FLOAT_EQ(g->scale2(), 0.15f);

  g->setIsMaxValueDynamic(true);
  g->setCurrentValue(0);
  EXPECT_FLOAT_EQ(g->scale(), 0.15f) << "all zero: the scale stays";
  // The larger value is in the second series, yet both scales become 15 / 80, so the two curves
  // stay comparable.
  g->setCurrentValue2(80);
  g->setCurrentValue(40);
  EXPECT_FLOAT_EQ(g->maxValue(), 80);
  EXPECT_FLOAT_EQ(g->scale(), 15.0f / 80);
  EXPECT_FLOAT_EQ(g->scale2(), 15.0f / 80);

  // A maximum set by hand for the second series gives 15 / 30 and leaves the first scale alone.
  g->setMaxValue2(30);
  EXPECT_FLOAT_EQ(g->scale(), 15.0f / 80);
  EXPECT_FLOAT_EQ(g->scale2(), 0.5f);

  // Leaving the mini graph and coming back starts an empty history at 0..100.
  g->setGaugeDefinedType(1);
  g->setGaugeDefinedType(4);
  EXPECT_FLOAT_EQ(g->scale(), 0.15f);
  EXPECT_EQ(g->currentMaxValue(), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(g->pointArray()[i], QPointF(i, 0));
}

TEST(Gauge, MiniGraphDrawsEachGraphType) {
  struct Case {
    int type;
    double y;
    QColor expected;
  };
  // Both series at 50 on a 15-point graph standing at y 4.
  const Case cases[] = {
      {0, 6, kInner}, {0, 13, kOuter},                         // 7.5 up from the bottom
      {1, 9, kInner}, {1, 6, kOuter},     {1, 13.5, kInner2},  // from the middle, down and up 3.75
      {2, 5, kInner}, {2, 17.5, kInner2}, {2, 11.5, kOuter},   // from the bottom and from the top
      {3, 5, kInner}, {3, 13, kInner2},   {3, 16.5, kOuter},   // lower and upper half
  };
  for (const Case& c : cases) {
    std::unique_ptr<VKMGaugeview> g(gauge(4));
    g->setGraphDefinedType(c.type);
    // Twenty rounds fill all 20 slots, so both curves are flat at x 10, where the pixel is read.
    for (int i = 0; i < 20; ++i) {
      g->setCurrentValue2(50);
      g->setCurrentValue(50);
    }
    const QImage img = kv::render(g.get());
    EXPECT_TRUE(near(pixelAt(img, 10, c.y), c.expected, 40)) << "type " << c.type << " y " << c.y;
  }
}

TEST(GaugeRow, WidthsFollowTheTypeAndCountWithOnePointGaps) {
  VKMGaugeViewMultiple row(QRectF(0, 0, 100, 22));
  row.setNumberOfGauges(4);
  row.setGaugeDefinedType(1);
  EXPECT_EQ(row.frame().width(), 4 * 6 + 3);
  row.setGaugeDefinedType(2);
  EXPECT_EQ(row.frame().width(), 4 * 16 + 3);
  // Three gauges of 16 and three gaps of 1 put the fourth at x 51.
  EXPECT_EQ(row.unitGaugeViews()[3]->frame(), QRectF(51, 0, 16, 22));
}

TEST(GaugeRow, FirstBuildAppliesNothingARebuildAppliesTheStoredSettings) {
  VKMGaugeViewMultiple row(QRectF(0, 0, 100, 22));
  row.setInnerColor(kInner);
  row.setGaugeDefinedType(3);
  row.setNumberOfGauges(2);
  EXPECT_EQ(row.unitGaugeViews()[0]->gaugeDefinedType(), 0);
  EXPECT_FALSE(row.unitGaugeViews()[0]->innerColor().isValid());
  EXPECT_FALSE(row.isGaugeAlreadyBuiltOnce());

  // The count is the same, yet this second call is the one that applies the type and colour stored
  // above.
  row.setNumberOfGauges(2);
  EXPECT_TRUE(row.isGaugeAlreadyBuiltOnce());
  EXPECT_EQ(row.unitGaugeViews()[1]->gaugeDefinedType(), 3);
  EXPECT_EQ(row.unitGaugeViews()[1]->innerColor(), kInner);
  // Two gauges of 16 and one gap.
  EXPECT_EQ(row.frame().width(), 33);

  // The value comes first, then the zero-based index.
  row.currentValue(30, 1);
  row.currentValue(70, 2);  // the index equal to the count is ignored
  row.currentValue(70, -1);
  EXPECT_EQ(row.unitGaugeViews()[1]->currentValue(), 30);
  EXPECT_EQ(row.unitGaugeViews()[0]->currentValue(), 0);
  row.innerColor(kInner2, 0);
  EXPECT_EQ(row.unitGaugeViews()[0]->innerColor(), kInner2);
  // The bar is type 1 but stands first, so a position in this list is one less than the type
  // number.
  EXPECT_EQ(VKMGaugeViewMultiple::gaugeListAvailable(), (QStringList{"Bar", "Pie chart", "Circular chart", "Graph"}));
}
