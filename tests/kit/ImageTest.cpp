/*
 * Checks tinting, composing and loading of images by reading pixels of their bitmaps, then draws a
 * loaded vector image in a view to see that it lands upright in the right place. Small one-colour
 * images built in memory serve as input, so that the colour of a pixel tells which part covered
 * it. Points, bitmap pixels and the direction of y differ between these steps, and most expected
 * numbers follow from converting one to the other.
 */
#include "common/kit/VKMImageTools.h"
#include "platform/gui/Image.h"
#include "tests/kit/KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::painted;
using kittest::pixelAt;

namespace {

// A bitmap has whole pixels, so its size is rounded up and the exact point size is set afterwards.
// For a width of 16.5 that means 17 pixels shown as 16.5 points.
tv::Image solid(double w, double h, const QColor& color, double scale = 1) {
  QImage px(int(std::ceil(w * scale)), int(std::ceil(h * scale)), QImage::Format_ARGB32_Premultiplied);
  px.fill(color);
  tv::Image img = tv::Image::fromBitmap(px, scale);
  img.setSize(QSizeF(w, h));
  return img;
}

// Tinted and composed images have two pixels per point, so asking for scale 2 allows their pixels
// to be checked at exact positions.
QImage pixels(const tv::Image& img) { return img.bitmap(2.0); }

TEST(ImageTools, TintingRendersAtTwiceThePointSizeTruncated) {
  // Twice 16.3 is 32.6, which is cut to 32 pixels and not rounded to 33, while the point size
  // stays 16.3.
  for (const auto& [w, px] : std::vector<std::pair<double, int>>{{16.5, 33}, {16.3, 32}}) {
    const tv::Image tinted = VKMImageTools::tintedImageWithColor(solid(w, 10, Qt::black), Qt::red);
    EXPECT_EQ(tinted.size(), QSizeF(w, 10));
    EXPECT_EQ(pixels(tinted).size(), QSize(px, 20)) << w;
  }
}

TEST(ImageTools, TintingKeepsCoverageAndIgnoresTheColoursAlpha) {
  QImage half(10, 10, QImage::Format_ARGB32_Premultiplied);
  half.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) half.setPixelColor(x, y, Qt::black);
  QColor green(0, 200, 0);
  // The colour carries alpha 0.2 and the call passes 0.5. The covered half must come out at 0.5,
  // which shows that the argument alone sets the opacity.
  green.setAlphaF(0.2f);
  const QImage out = pixels(VKMImageTools::tintedImageWithColor(tv::Image::fromBitmap(half), green, 0.5f));
  // The result is 20 pixels wide, so x 2 falls in the black left half of the source and x 15 in
  // its transparent right half.
  const QColor left = out.pixelColor(2, 10), right = out.pixelColor(15, 10);
  EXPECT_EQ(right.alpha(), 0);
  EXPECT_NEAR(left.alphaF(), 0.5, 0.02);
  EXPECT_NEAR(left.green(), 200, 2);  // premultiplied at half alpha
  EXPECT_EQ(left.red(), 0);
}

TEST(ImageTools, ComposingPlacesTheCapsInBitmapPixels) {
  const tv::Image base = solid(20, 10, Qt::transparent);
  const tv::Image cap = solid(2, 10, Qt::red);
  const tv::Image mid = solid(1, 10, Qt::green);
  // The rectangle starts at pixel 4, that is 2 points from the left edge.
  const QImage out = pixels(VKMImageTools::composeWithTreePartImageInRect(base, QRectF(4, 0, 20, 20), cap, mid, cap));
  EXPECT_EQ(out.size(), QSize(40, 20));
  EXPECT_EQ(out.pixelColor(3, 10).alpha(), 0);
  // The caps also count in bitmap pixels: a cap 2 wide covers pixels 4 and 5, not four pixels. The
  // rectangle ends before pixel 24, so the right cap takes 22 and 23 and the middle fills 6 to 21.
  EXPECT_EQ(out.pixelColor(4, 10), QColor(Qt::red));
  EXPECT_EQ(out.pixelColor(5, 10), QColor(Qt::red));
  EXPECT_EQ(out.pixelColor(6, 10), QColor(Qt::green));
  EXPECT_EQ(out.pixelColor(22, 10), QColor(Qt::red));
  EXPECT_EQ(out.pixelColor(24, 10).alpha(), 0);

  // Vertical: the first image is the top end (y up: the highest pixels).
  const tv::Image top = solid(10, 2, Qt::red);
  const tv::Image fill = solid(10, 1, Qt::green);
  const tv::Image bottom = solid(10, 2, Qt::blue);
  const QImage v =
      pixels(VKMImageTools::composeWithVerticalTreePartImageInRect(base, QRectF(0, 0, 10, 20), top, fill, bottom));
  // QImage rows count downwards, so row 0 is the top end and row 19 the last row of the 20-pixel
  // rectangle.
  EXPECT_EQ(v.pixelColor(5, 0), QColor(Qt::red));
  EXPECT_EQ(v.pixelColor(5, 19), QColor(Qt::blue));
  EXPECT_EQ(v.pixelColor(5, 10), QColor(Qt::green));
}

TEST(ImageTools, ImagesOfABundleByFileName) {
  const QString dir = kittest::fixtureResources();
  const tv::Image arrow = VKMImageTools::imageNamed(QStringLiteral("picot_popup.pdf"), dir);  // ships as SVG
  ASSERT_FALSE(arrow.isNull());
  EXPECT_TRUE(arrow.isVector());
  EXPECT_EQ(arrow.size(), QSizeF(8, 5));
  // The vector image stands in for a request ending in pdf, but not for a png of the same name. A
  // name that is not found, or an empty directory, gives a null image.
  EXPECT_TRUE(VKMImageTools::imageNamed(QStringLiteral("picot_popup.png"), dir).isNull());
  EXPECT_TRUE(VKMImageTools::imageNamed(QStringLiteral("picto_eject.pdf"), dir).isNull());
  EXPECT_TRUE(VKMImageTools::imageNamed(QStringLiteral("picot_popup.pdf"), QString()).isNull());

  // A PNG and its @2x sibling: 4 points either way, the sharper one at 2x.
  const tv::Image dot = VKMImageTools::imageNamed(QStringLiteral("dot.png"), dir);
  ASSERT_FALSE(dot.isNull());
  EXPECT_EQ(dot.size(), QSizeF(4, 4));
  // The two files differ in colour, so the colour tells which of them supplied the bitmap at a
  // given scale.
  EXPECT_EQ(dot.bitmap(1).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(dot.bitmap(2).size(), QSize(8, 8));
  EXPECT_EQ(dot.bitmap(2).pixelColor(0, 0), QColor(Qt::blue));
}

// A view that draws an image upright at a y-up position.
class ImageView : public tv::View {
 public:
  ImageView(const tv::Image& image) : tv::View(QRectF(0, 0, 20, 20)), image_(image) {}
  void drawRect(tv::Painter& painter, const QRectF&) override { image_.draw(painter, QRectF(2, 10, 8, 5)); }
  tv::Image image_;
};

TEST(Images, DrawnUprightAtTheirYUpPlaceAtEveryScale) {
  const tv::Image arrow = VKMImageTools::imageNamed(QStringLiteral("picot_popup.pdf"), kittest::fixtureResources());
  ImageView view(arrow);
  for (const double scale : {1.0, 2.0}) {
    const QImage img = tv::renderToImage(&view, scale);
    EXPECT_EQ(img.size(), QSize(int(20 * scale), int(20 * scale)));
    // The arrow points down: wide at its top (y 14.5), a tip at the bottom (y 10).
    EXPECT_TRUE(painted(pixelAt(img, 3, 14.5, scale))) << scale;
    // The image covers x 2 to 10 and y 10 to 15. At x 3 the arrow is filled near its top and empty
    // near its tip, so a flipped drawing would swap the two results. Measured from the top of the
    // view, the image would lie at y 5 to 10, which the probe at y 5 looks for.
    EXPECT_FALSE(painted(pixelAt(img, 3, 10.5, scale))) << scale;
    EXPECT_TRUE(painted(pixelAt(img, 6, 12, scale))) << scale;
    EXPECT_FALSE(painted(pixelAt(img, 6, 5, scale))) << scale;
  }
}

}  // namespace
