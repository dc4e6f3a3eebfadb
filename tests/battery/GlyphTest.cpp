// The battery glyph: the path images (canvases, fill rules, layers), the
// glyph builder's lengths, states and cache, and the icon view's drawing.
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMBatteryIcon.h"
#include "modules/battery/VKMBatteryImagesPathsBS.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using Paths = VKMBatteryImagesPathsBS;

// Alpha at a point of an image's 2x bitmap, in points, y upwards.
int alphaAt(const tv::Image& image, double x, double y) {
  const QImage b = image.bitmap(2);
  return qAlpha(b.pixel(int(x * 2), b.height() - 1 - int(y * 2)));
}

TEST(BatteryGlyphPaths, CanvasesAndImageSizes) {
  const std::pair<int, QSizeF> cases[] = {{0, {26, 14}},  {5, {2, 14}},   {8, {12, 20}},  {12, {10, 18}},
                                          {13, {12, 1}},  {16, {23, 14}}, {17, {23, 14}}, {18, {23, 14}},
                                          {-1, {23, 14}}};
  for (const auto& [index, size] : cases) {
    EXPECT_EQ(Paths::rectForBezierPath(index), QRectF(QPointF(0, 0), size)) << index;
    const tv::Image image = Paths::iconImageForBezierPath(index);
    EXPECT_EQ(image.size(), size) << index;
    EXPECT_EQ(image.bitmap(2).size(), (size * 2).toSize()) << index;
  }
  // Outside 0 to 17: an empty path, a transparent image.
  const QImage none = Paths::iconImageForBezierPath(18).bitmap(2);
  for (int y = 0; y < none.height(); ++y)
    for (int x = 0; x < none.width(); ++x) ASSERT_EQ(qAlpha(none.pixel(x, y)), 0);
}

TEST(BatteryGlyphPaths, OutlinesStayHollowAndUpright) {
  // Index 3 (opposite winding) and 11 (even-odd): opaque walls, clear insides.
  const tv::Image classic = Paths::iconImageForBezierPath(3);
  EXPECT_EQ(alphaAt(classic, 11.5, 6), 0);     // inside the body
  EXPECT_GT(alphaAt(classic, 11.5, 0.5), 200);  // bottom wall
  EXPECT_GT(alphaAt(classic, 0.5, 6), 200);     // left wall
  EXPECT_GT(alphaAt(classic, 24.6, 6), 200);    // the nub is on the right
  EXPECT_EQ(alphaAt(classic, 23.5, 6), 0);      // a gap between body and nub
  const tv::Image vertical = Paths::iconImageForBezierPath(11);
  EXPECT_EQ(alphaAt(vertical, 6.25, 8), 0);
  EXPECT_GT(alphaAt(vertical, 2.4, 8), 200);
  EXPECT_GT(alphaAt(vertical, 6.3, 17.5), 150);  // the nub is on top

  // Index 5 paints only the band y 2 to 10: a missing flip would show elsewhere.
  const tv::Image cap = Paths::iconImageForBezierPath(5);
  EXPECT_GT(alphaAt(cap, 1.5, 6), 200);
  EXPECT_EQ(alphaAt(cap, 1.5, 11), 0);
  EXPECT_EQ(alphaAt(cap, 1.5, 1), 0);
  EXPECT_EQ(alphaAt(cap, 0.25, 2.25), 0);  // the rounded bottom-left corner
}

// The horizontal warning (2) and cross (4) stand alone, without the battery's
// outline; the vertical warning (10) keeps it. Each mark's cut-outs stay clear
// (the dot's pixels at most a quarter covered: it is round).
TEST(BatteryGlyphPaths, MarksDrawnWithOrWithoutTheOutline) {
  const struct {
    int index;
    double x, y;
    bool painted;
    const char* what;
  } cases[] = {
      {2, 0.5, 6, false, "left wall"},
      {2, 11.5, 0.5, false, "bottom wall"},
      {2, 11.5, 11.5, false, "top wall"},
      {2, 24.6, 6, false, "nub"},
      {2, 8.5, 2.5, true, "triangle, left"},
      {2, 13.5, 3, true, "triangle, right"},
      {2, 11.5, 8.6, true, "triangle, near the apex"},
      {2, 11.5, 6.5, false, "the exclamation mark's bar"},
      {2, 11.5, 3.5, false, "the exclamation mark's dot"},
      {4, 0.5, 6, false, "left wall"},
      {4, 24.6, 6, false, "nub"},
      {4, 11.5, 6, true, "the cross"},
      {10, 2.4, 3, true, "left wall"},
      {10, 5.2, 6.6, true, "triangle"},
      {10, 6.25, 8.5, false, "the exclamation mark's bar"},
  };
  for (const auto& c : cases) {
    const tv::Image image = Paths::iconImageForBezierPath(c.index);
    const int alpha = alphaAt(image, c.x, c.y);
    if (c.painted)
      EXPECT_GT(alpha, 200) << c.index << ": " << c.what;
    else
      EXPECT_LT(alpha, 64) << c.index << ": " << c.what;
  }
}

TEST(BatteryGlyphPaths, TwoLayerImagesDrawTheBackgroundAtFortyPercent) {
  const tv::Image plugged = Paths::iconImageForBackgroundBezierPath(0, 16);
  EXPECT_EQ(plugged.size(), QSizeF(26, 14));
  EXPECT_NEAR(alphaAt(plugged, 0.5, 6), 102, 3);  // the cut outline
  EXPECT_NEAR(alphaAt(plugged, 24.6, 6), 102, 3);  // the nub
  EXPECT_EQ(alphaAt(plugged, 11.5, 1), 255);  // the cord
  EXPECT_EQ(alphaAt(plugged, 4, 6), 255);     // the left charge fill
  EXPECT_EQ(alphaAt(plugged, 11.5, 11.5), 0);  // the outline's opening
  const tv::Image charging = Paths::iconImageForBackgroundBezierPath(11, 9);
  EXPECT_EQ(charging.size(), QSizeF(12, 20));
  EXPECT_NEAR(alphaAt(charging, 2.4, 8), 102, 3);
  EXPECT_EQ(alphaAt(charging, 6.2, 8), 255);  // the bolt
}

TEST(BatteryGlyph, LengthAndStateTables) {
  const std::tuple<qint64, float, float> lengths[] = {
      {0, 3, 3},   {2, 3, 3},   {3, 8, 6},   {4, 8, 6},   {5, 10, 6},  {27, 10, 6}, {28, 12, 8},  {34, 15, 10},
      {41, 17, 12}, {48, 19, 12}, {55, 22, 14}, {60, 24, 16}, {65, 26, 18}, {71, 29, 18}, {80, 31, 20}, {85, 34, 20},
      {90, 36, 22}, {94, 36, 22}, {95, 38, 24}, {100, 38, 24}};
  for (const auto& [charge, horizontal, vertical] : lengths) {
    EXPECT_EQ(VKMBatteryIcon::horizontalLength(charge), horizontal) << charge;
    EXPECT_EQ(VKMBatteryIcon::verticalLength(charge), vertical) << charge;
  }
  using S = VKMBatteryIcon::State;
  const std::pair<QVariantMap, S> states[] = {
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, 0}}, S::PluggedAndCharged},
      {{{bat::kExternalConnected, true}}, S::PluggedAndCharged},
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, -1}}, S::Charging},
      {{{bat::kExternalConnected, true}, {bat::kTimeToFull, 40}}, S::Charging},
      {{{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 15}}, S::Low},
      {{{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 16}}, S::Normal},
      {{}, S::Low},
  };
  for (const auto& [data, state] : states) EXPECT_EQ(VKMBatteryIcon::stateFor(data), state);
}

TEST(BatteryGlyph, TheCacheRebuildsOnlyWhenSomethingShows) {
  VKMBatteryIcon icon;
  icon.setBatteryColor(Qt::black);
  const auto onBattery = [&](qint64 charge) {
    icon.setModelData({{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, charge}});
    return icon.image();
  };
  const VKMBatteryIcon::Answer first = onBattery(50);
  EXPECT_EQ(first.dichange, 1);
  const VKMBatteryIcon::Answer again = onBattery(50);
  EXPECT_EQ(again.dichange, 0);
  EXPECT_EQ(again.image.bitmap(2).cacheKey(), first.image.bitmap(2).cacheKey());
  EXPECT_EQ(onBattery(52).dichange, 0);  // same step
  EXPECT_EQ(onBattery(54).dichange, 0);
  EXPECT_EQ(onBattery(55).dichange, 1);  // a longer bar
  icon.setBatteryColor(Qt::black);       // the same colour again still rebuilds
  EXPECT_EQ(icon.image().dichange, 1);
  icon.setBatteryStyle(1);
  const VKMBatteryIcon::Answer vertical = icon.image();
  EXPECT_EQ(vertical.dichange, 1);
  EXPECT_EQ(vertical.image.size(), QSizeF(12, 20));
  // While charging, a step crossed rebuilds although the picture is the same.
  icon.setModelData({{bat::kExternalConnected, true}, {bat::kTimeToFull, 30}, {bat::kCurrentCapacity2, 40}});
  EXPECT_EQ(icon.image().dichange, 1);
  EXPECT_EQ(icon.image().dichange, 0);
  icon.setModelData({{bat::kExternalConnected, true}, {bat::kTimeToFull, 30}, {bat::kCurrentCapacity2, 41}});
  EXPECT_EQ(icon.image().dichange, 1);
}

TEST(BatteryGlyph, RecolouringKeepsCoverage) {
  VKMBatteryIcon icon;
  icon.setBatteryColor(QColor(200, 30, 30));
  icon.setModelData({{bat::kExternalConnected, true}, {bat::kTimeToFull, 0}});
  const tv::Image plugged = icon.image().image;
  EXPECT_NEAR(alphaAt(plugged, 0.5, 6), 102, 3);  // the 40 % layer stays near 102/255
  const QImage b = plugged.bitmap(2);
  const QRgb cord = b.pixel(23, b.height() - 1 - 2);
  EXPECT_EQ(qRed(cord), 200);
  EXPECT_EQ(qAlpha(cord), 255);
  // The low state keeps the red bar; the outline at half opacity.
  icon.setModelData({{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 10}});
  icon.setBatteryColor(Qt::black);
  const tv::Image low = icon.image().image;
  EXPECT_NEAR(alphaAt(low, 0.5, 6), 128, 4);
  const QImage lb = low.bitmap(2);
  const QRgb bar = lb.pixel(int(3 * 2), lb.height() - 1 - int(6 * 2));
  EXPECT_GT(qRed(bar), 150);
  EXPECT_LT(qGreen(bar), 100);
}

TEST(BatteryGlyph, TheIconViewDrawsTheImageInTheLabelColour) {
  tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
  const QColor label = tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1"));
  ASSERT_TRUE(label.isValid());
  VKMBatteryIconView view(QRectF(0, 0, 28, 22));
  view.setIsPostBS(true);
  // Nothing at all for an image of zero size, not even the colour fill.
  QImage empty = tv::renderToImage(&view, 2);
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);

  VKMBatteryIcon icon;
  icon.setBatteryColor(Qt::red);
  icon.setModelData({{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 100}});
  view.setImage(icon.image().image);
  EXPECT_EQ(view.imageRect(), QRectF(2, 5, 26, 14));  // 24 x 12.92 centred, whole points, 2 wider, 1 higher
  const QImage drawn = tv::renderToImage(&view, 2);
  int painted = 0;
  QColor ink;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) == 255) {
        ++painted;
        ink = QColor::fromRgb(drawn.pixel(x, y));
      }
  EXPECT_GT(painted, 100);
  // Recoloured with the label colour, whatever the tint.
  EXPECT_EQ(ink.rgb(), QColor(label.red(), label.green(), label.blue()).rgb());
  tv::NamedColors::setMainResourcesResolver({});
}

}  // namespace
