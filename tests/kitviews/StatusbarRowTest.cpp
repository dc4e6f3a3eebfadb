// The rules every module's menu-bar view shares through its base: the row of
// parts laid out by the sub-items mask, and the text alpha over a highlighted
// item background.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeStatusbarview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/bundle/Binding.h"
#include "platform/gui/Painter.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

namespace {

// A part that fills its frame, so the rendering shows where it stands.
class Block : public tv::View {
 public:
  Block(double width, QWidget* parent) : tv::View(QRectF(50, 0, width, 22), parent) {}
  void drawRect(tv::Painter& painter, const QRectF&) override { painter.fillRect(bounds(), Qt::black); }
};

class Row : public VKMGenericStatusbarview {
 public:
  Row() : VKMGenericStatusbarview() { tv::View::setFrameOf(this, QRectF(0, 0, 100, 22)); }
  using VKMGenericStatusbarview::applyStatusLabelColor;
  using VKMGenericStatusbarview::layOutRow;
  using VKMGenericStatusbarview::showSubItems;
};

constexpr qint64 kText = 1, kGauge = 2, kName = 4;

// A text-name-gauge view that counts how often its gauge is recoloured.
class Recolouring : public VKMGaugeStatusbarview {
 public:
  int recolours = 0;
  void updateGaugeColor() override { ++recolours; }
  using VKMGaugeStatusbarview::awakeParts;
};

}  // namespace

TEST(StatusbarRow, PartsStandLeftToRightByTheMaskWithGapsAroundTheGauge) {
  Row row;
  auto* text = new Block(30, &row);
  auto* name = new Block(10, &row);
  auto* gauge = new Block(16, &row);
  const struct {
    qint64 mask;
    double width, gaugeX;
  } cases[] = {
      {kText | kName | kGauge, 2 + 30 + 10 + 1 + 16 + 1 + 3, 2 + 30 + 10 + 1},
      {kGauge, 2 + 1 + 16 + 1 + 3, 2 + 1},
      {kText | kName, 2 + 30 + 10 + 3, -1},
      {0, 2 + 3, -1},
  };
  for (const auto& c : cases) {
    const double gaugeWas = tv::View::frameOf(gauge).x();
    Row::showSubItems(c.mask, {{text, kText}, {name, kName}, {gauge, kGauge}, {nullptr, kGauge}});
    EXPECT_EQ(text->isHidden(), !(c.mask & kText)) << c.mask;
    EXPECT_EQ(gauge->isHidden(), !(c.mask & kGauge)) << c.mask;
    const double width = row.layOutRow(
        2, {{text, c.mask & kText}, {name, c.mask & kName}, Row::gaugePart(gauge, c.mask & kGauge)}, 3);
    EXPECT_EQ(width, c.width) << c.mask;
    EXPECT_EQ(row.width(), c.width) << c.mask;
    // A hidden part stays where it was.
    EXPECT_EQ(tv::View::frameOf(gauge).x(), c.gaugeX >= 0 ? c.gaugeX : gaugeWas) << c.mask;
  }

  // Rendered: the gauge is drawn 1 point clear of the name and of the right edge.
  row.showSubItems(kText | kName | kGauge, {{text, kText}, {name, kName}, {gauge, kGauge}});
  row.layOutRow(0, {{text, 1}, {name, 1}, Row::gaugePart(gauge, 1)});
  ASSERT_EQ(row.width(), 30 + 10 + 1 + 16 + 1);
  const QImage image = kv::render(&row);
  for (const auto& [x, drawn] : std::initializer_list<std::pair<double, bool>>{
           {0.5, true}, {39.5, true}, {40.5, false}, {41.5, true}, {56.5, true}, {57.5, false}})
    EXPECT_EQ(kv::painted(kv::pixelAt(image, x, 11)), drawn) << x;
}

TEST(StatusbarRow, MissingPartsTakeNoRoomAndAPartCanKeepItsPlaceOrOverlap) {
  Row row;
  auto* text = new Block(30, &row);
  auto* name = new Block(10, &row);
  auto* gauge = new Block(16, &row);
  // No view: neither its width nor its gaps count.
  EXPECT_EQ(row.layOutRow(0, {{text, 1}, Row::gaugePart(nullptr, 1)}), 30);
  // A hidden text that keeps its place moves to the start and takes no room;
  // a negative gap lets the gauge meet the name.
  text->setHidden(true);
  tv::View::setFrameOriginOf(text, QPointF(40, 3));
  EXPECT_EQ(row.layOutRow(0, {Row::keepingPlace(text, 0), {name, 1, 0, -1}, {gauge, 1, 1, 0}}), 10 - 1 + 1 + 16);
  EXPECT_EQ(tv::View::frameOf(text).topLeft(), QPointF(0, 3));
  EXPECT_EQ(tv::View::frameOf(gauge).x(), 10);
}

TEST(StatusbarRow, TextsDimOnlyOverAHighlightedBackground) {
  const QColor label = kv::rgba(10, 20, 30, 0.8);
  const struct {
    qint64 style;
    double alpha;
  } cases[] = {{0, 1.0}, {1, 0.95}, {2, 0.95}};
  for (const auto& c : cases) {
    VKMColor colors;
    colors.setStatusItemBackgroundStyle(c.style);  // the style sets its own colours first
    colors.setStatusLabelColor(label);
    VKMMenuBarText text;
    VKMModuleNameStatusBarView name;
    EXPECT_EQ(Row::applyStatusLabelColor(&colors, &text, &name), label) << c.style;
    EXPECT_NEAR(text.textColor().alphaF(), 0.8 * c.alpha, 0.005) << c.style;
    EXPECT_EQ(text.textColor().rgb(), label.rgb()) << c.style;
    EXPECT_EQ(name.alphaValue(), c.alpha) << c.style;
    EXPECT_EQ(Row::statusTextAlpha(&colors), c.alpha) << c.style;
    EXPECT_EQ(Row::statusTextColor(&colors), text.textColor()) << "one colour for every text of a row";
  }
  // Without colours: no text colour, nothing dimmed.
  VKMMenuBarText text;
  VKMModuleNameStatusBarView name;
  name.setAlphaValue(0.5);
  EXPECT_FALSE(Row::applyStatusLabelColor(nullptr, &text, &name).isValid());
  EXPECT_FALSE(text.textColor().isValid());
  EXPECT_EQ(name.alphaValue(), 1.0);
  Row::applyStatusLabelColor(nullptr, nullptr, nullptr);  // missing outlets are skipped
}

TEST(StatusbarRow, TheColourBindingsEndWithTheView) {
  VKMColor colors;
  VKMGaugeview gauge;  // outlives the view
  {
    Recolouring view;
    view.setColorObject(&colors);
    view.setGaugeView(&gauge);
    view.awakeParts(QStringLiteral("gpu"));
    EXPECT_EQ(gauge.gaugeDefinedType(), 2);
    const int before = view.recolours;
    colors.setStatusLabelColor(QColor(1, 2, 3));
    EXPECT_EQ(view.dummyColor(), QColor(1, 2, 3));
    EXPECT_GT(view.recolours, before) << "a new label colour recolours the gauge";
    EXPECT_TRUE(tv::isBound(&gauge, "outerColor"));
  }
  EXPECT_FALSE(tv::isBound(&gauge, "outerColor"));
  colors.setStatusLabelColor(QColor(4, 5, 6));  // reaches no one
}
