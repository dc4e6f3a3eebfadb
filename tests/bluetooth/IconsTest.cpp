// The device glyphs: which glyph a type gives, where glyphs sit in their image
// and that every glyph's holes are real holes under either winding rule.
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QRect>

namespace {

// Fixes the scale at 1 and the format at ARGB32, so comparisons do not depend on the format the
// bitmap came in.
QImage pixels(const tv::Image& image) { return image.bitmap(1.0).convertToFormat(QImage::Format_ARGB32); }

// Unites a 1 x 1 rectangle for each pixel with alpha 128 or more. With no such pixel the result
// stays a null QRect.
QRect opaqueBox(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 127) box |= QRect(x, y, 1, 1);
  return box;
}

// The path comes by value, so forcing a rule on it leaves the caller's path as it was.
QImage renderWithRule(tv::BezierPath path, tv::BezierPath::WindingRule rule) {
  path.setWindingRule(rule);
  return pixels(VKMBluetoothIcons::iconImageForBezierPath(&path));
}

}  // namespace

TEST(BluetoothIcons, OutOfRangeTypesGiveTheGenericGlyph) {
  const tv::BezierPath generic = VKMBluetoothIcons::bezierPathForGeneric();
  const QImage expected = pixels(VKMBluetoothIcons::iconImageForBezierPath(&generic));
  for (int type : {0, -1, 34, 1000}) EXPECT_EQ(pixels(VKMBluetoothIcons::iconForDeviceType(type)), expected) << type;
  // 33 is the last type with a glyph of its own; the fallback begins at 34.
  EXPECT_NE(pixels(VKMBluetoothIcons::iconForDeviceType(33)), expected);
}

TEST(BluetoothIcons, EveryTypeHasItsOwnGlyphAndEachCallANewImage) {
  QList<QImage> images;
  for (int type = 1; type <= 33; ++type) images << pixels(VKMBluetoothIcons::iconForDeviceType(type));
  for (int a = 0; a < images.size(); ++a)
    for (int b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a], images[b]) << "types " << a + 1 << " and " << b + 1;
  const tv::Image first = VKMBluetoothIcons::iconForDeviceType(18);
  const tv::Image second = VKMBluetoothIcons::iconForDeviceType(18);
  // Different addresses with equal pixels show that the two calls share no bitmap.
  EXPECT_NE(first.bitmap(1.0).constBits(), second.bitmap(1.0).constBits());
  EXPECT_EQ(pixels(first), pixels(second));
}

TEST(BluetoothIcons, GlyphsSitLowAndLeftInOpaqueBlack) {
  QList<tv::Image> all;
  for (int type = 0; type <= 33; ++type) all << VKMBluetoothIcons::iconForDeviceType(type);
  all << VKMBluetoothIcons::iconForModuleStatusBar();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QImage img = pixels(all[i]);
    ASSERT_EQ(img.size(), QSize(184, 184));
    EXPECT_EQ(all[i].size(), QSizeF(184, 184));
    int drawn = 0;
    for (int y = 0; y < 184; ++y)
      for (int x = 0; x < 184; ++x) {
        const QRgb p = img.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        ++drawn;
        // y grows downwards, so the bands that must stay empty are the top 18 rows and the right
        // 18 columns, 166 to 183.
        ASSERT_FALSE(y < 18 || x >= 166) << "glyph " << i << " reaches (" << x << ", " << y << ")";
        // Blended edge pixels are left out; only fully opaque ones must be black.
        if (qAlpha(p) == 255) {
          ASSERT_EQ(p & 0xffffff, 0u) << "glyph " << i;
        }
      }
    EXPECT_GT(drawn, 500) << "glyph " << i;
  }
}

TEST(BluetoothIcons, HolesAreHolesUnderEitherWindingRule) {
  for (int type = 0; type <= 33; ++type) {
    const tv::BezierPath path = VKMBluetoothIcons::bezierPathForDeviceType(type);
    const auto rule = (type == 5 || type == 15) ? tv::BezierPath::WindingRule::EvenOdd : tv::BezierPath::WindingRule::NonZero;
    EXPECT_EQ(path.windingRule(), rule) << type;
    EXPECT_EQ(renderWithRule(path, tv::BezierPath::WindingRule::NonZero),
              renderWithRule(path, tv::BezierPath::WindingRule::EvenOdd))
        << type;
    // 46 units at the scale of 3.6 are 165.6 pixels, which keeps a glyph out of column 166 in the
    // test above.
    const QRectF bounds = path.controlPointBounds();
    EXPECT_GE(bounds.left(), 0.0) << type;
    EXPECT_GE(bounds.top(), 0.0) << type;
    EXPECT_LE(bounds.right(), 46.0) << type;
    EXPECT_LE(bounds.bottom(), 46.0) << type;
  }
}

TEST(BluetoothIcons, NoPathGivesAClearImage) {
  const QImage img = pixels(VKMBluetoothIcons::iconImageForBezierPath(nullptr));
  ASSERT_EQ(img.size(), QSize(184, 184));
  EXPECT_TRUE(opaqueBox(img).isNull());
  // Samples every seventh pixel for faint ones, which opaqueBox does not count.
  for (int y = 0; y < 184; y += 7)
    for (int x = 0; x < 184; x += 7) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
}

TEST(BluetoothIcons, TrackpadIsItsRoundedRectangleScaledFromTheLowerLeft) {
  // (2.5, 6.27) 42 x 34.73 at 3.6: x 9 to 160.2, y up 22.6 to 147.6, so rows 36.4 to
  // 161.4; a pixel counts when more than half of it is covered.
  const QRect box = opaqueBox(pixels(VKMBluetoothIcons::iconForDeviceType(26)));
  EXPECT_EQ(box.left(), 9);
  // QRect's right() is the last column inside. The edge at 160.2 covers a fifth of column 160, so
  // 159 is the last.
  EXPECT_EQ(box.right(), 159);
  // Row 36 is covered from 36.4 down, 0.6 of it, and counts; row 161 has only 0.4 and does not.
  EXPECT_EQ(box.top(), 36);
  EXPECT_EQ(box.bottom(), 160);
}
