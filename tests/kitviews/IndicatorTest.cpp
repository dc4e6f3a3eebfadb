#include "common/kit/VKMMenubarIndicatorsView.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

using kv::near;
using kv::pixelAt;
using kv::rgba;

namespace {
const QColor kBase(255, 255, 255);
const QColor kArrow(0, 200, 0);

// Inside the stem of the up arrow and of the down arrow (and inside every shape).
constexpr double kStemX = 3.5, kUpStemY = 1, kDownStemY = 4.5;

std::unique_ptr<VKMMenubarIndicator> glyph(int mode, float power, qint64 direction = 1, int shape = 0) {
  auto g = std::make_unique<VKMMenubarIndicator>(QRectF(0, 0, 8, 6));
  g->setArrowDirection(direction);
  g->setIndicatorShape(shape);
  g->setUpDownIconColor(kBase);
  g->setUpArrowColor(kArrow);
  g->setDownArrowColor(kArrow);
  g->setIsUsingColoredArrow(mode);
  g->setUploadColorPower(power);
  g->setDownloadColorPower(power);
  return g;
}
}  // namespace

TEST(Indicator, ColourModes) {
  struct Case {
    int mode;
    float power;
    QColor expected;
  };
  const Case cases[] = {
      {0, 1.0f, kBase},                      // levels and arrow colours change nothing
      {2, 0.0f, rgba(255, 255, 255, 0.3)},   // only the dimmed base
      {2, 1.0f, kArrow},                     // the full arrow colour over it
      {1, 0.2f, kArrow},                     // the arrow colour whatever the level
      {3, 0.5f, rgba(255, 255, 255, 0.65)},  // base at 0.5 over base at 0.3
  };
  for (const Case& c : cases) {
    const QColor px = pixelAt(kv::render(glyph(c.mode, c.power).get()), kStemX, kUpStemY);
    EXPECT_TRUE(near(px, c.expected, 4)) << "mode " << c.mode << " power " << c.power << " got "
                                         << px.name(QColor::HexArgb).toStdString();
  }
}

TEST(Indicator, ShapesAndDirections) {
  // The up arrow's stem is at the bottom, the down arrow's at the top; beside
  // the stem is empty.
  QImage up = kv::render(glyph(0, 0, 1).get());
  EXPECT_TRUE(kv::painted(pixelAt(up, kStemX, kUpStemY)));
  EXPECT_TRUE(kv::blank(pixelAt(up, 0.5, 0.5)));
  EXPECT_TRUE(kv::painted(pixelAt(up, 3.5, 4)));
  QImage down = kv::render(glyph(0, 0, 0).get());
  EXPECT_TRUE(kv::painted(pixelAt(down, kStemX, kDownStemY)));
  EXPECT_TRUE(kv::blank(pixelAt(down, 0.5, 5)));
  EXPECT_TRUE(kv::blank(pixelAt(down, 0.5, 0.5)));

  for (auto [direction, shape] : {std::pair<qint64, int>{2, 0}, {1, 3}}) {
    const QImage img = kv::render(glyph(0, 1, direction, shape).get());
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_TRUE(kv::blank(pixelAt(img, x, y))) << direction << " " << shape;
  }
}

TEST(IndicatorsView, StackForwardAndSkipUnchangedLevels) {
  VKMMenubarIndicatorsView view(QRectF(0, 0, 8, 15));
  view.setIsUsingColoredUPArrow(2);  // before waking: does not reach the glyphs
  view.setIndicatorShape(1);
  view.setUpDownIconColor(kBase);
  view.awakeFromNib();
  ASSERT_NE(view.upArrow(), nullptr);
  EXPECT_EQ(view.upArrow()->frame(), QRectF(0, 9, 8, 6));
  EXPECT_EQ(view.downArrow()->frame(), QRectF(0, 0, 8, 6));
  EXPECT_EQ(view.upArrow()->arrowDirection(), 1);
  EXPECT_EQ(view.downArrow()->arrowDirection(), 0);
  EXPECT_EQ(view.upArrow()->indicatorShape(), 1);
  EXPECT_EQ(view.downArrow()->upDownIconColor(), kBase);
  EXPECT_EQ(view.upArrow()->isUsingColoredArrow(), 0);

  // Both glyphs are circles now: the same picture.
  const QImage img = kv::render(&view);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(img, x, y), pixelAt(img, x, y + 9)) << x << "," << y;

  // A level equal to the stored one (both start at 0) is not passed on.
  view.upArrow()->setUploadColorPower(0.25f);  // marks the glyph, so a forward would show
  view.setUploadColorPower(0);
  EXPECT_EQ(view.upArrow()->uploadColorPower(), 0.25f);
  view.setUploadColorPower(0.5f);
  EXPECT_EQ(view.upArrow()->uploadColorPower(), 0.5f);
  view.upArrow()->setUploadColorPower(0.25f);
  view.setUploadColorPower(0.5f);  // unchanged on the container: not forwarded
  EXPECT_EQ(view.upArrow()->uploadColorPower(), 0.25f);
  view.setDownloadColorPower(0.7f);
  EXPECT_EQ(view.downArrow()->downloadColorPower(), 0.7f);
  EXPECT_EQ(view.upArrow()->downloadColorPower(), 0);
}
