/*
 * Renders overview tiles and samples pixels to check what VKMGenericOverviewView draws for its
 * values, texts and colours. With one string value the tile shows a ring filled to currentValue
 * percent; with none, or with two, it shows a square backdrop. The helper onRing() turns an angle
 * into a point for pixelAt(), which reads in y-up points, while anyInk() takes Qt's top-down rows.
 * An image is a snapshot, so each changed value needs a new rendering before it is read.
 */
#include "common/modules/VKMGenericOverviewView.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kv::near;
using kv::pixelAt;

namespace {
const QColor kArc(255, 0, 0);

std::unique_ptr<VKMGenericOverviewView> tile(double w = 80, double h = 80) {
  auto t = std::make_unique<VKMGenericOverviewView>();
  t->setFrame(QRectF(0, 0, w, h));
  t->awakeFromNib();
  t->setInnerColor(kArc);
  return t;
}

// A point of the ring: radius R = (min(W, H) - 7) / 2 around the centre.
QPointF onRing(const VKMGenericOverviewView& t, double degrees) {
  // Angles start at the right and grow counterclockwise, since y points up. In a tile of 80 by 80,
  // r is 36.5 and 45 degrees gives about (65.8, 65.8).
  const double w = t.bounds().width(), h = t.bounds().height();
  const double r = std::min(w - 7, h - 7) / 2, a = degrees * M_PI / 180;
  return QPointF(w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
}

// Both ends of a QRect are inclusive: 16 rows from row 12 end at row 27. The rectangle must lie
// inside the image, as nothing clips it here. The limit of 100 keeps the ring's faint track, which
// stays below 40, from counting as ink.
bool anyInk(const QImage& img, const QRect& qtRect) {
  for (int y = qtRect.top(); y <= qtRect.bottom(); ++y)
    for (int x = qtRect.left(); x <= qtRect.right(); ++x)
      if (img.pixelColor(x, y).alpha() > 100) return true;
  return false;
}
}  // namespace

TEST(OverviewTile, RingShowsTheValueFromTheTopClockwise) {
  auto t = tile();
  // The text is needed for the ring: a current value alone leaves only the backdrop.
  t->setStringValue("25 %");
  t->setCurrentValue(25);
  QImage img = kv::render(t.get());
  // A quarter runs from 90 degrees down to 0, so these three angles lie on the arc and the three
  // of the next loop lie on the rest of the ring.
  for (double a : {80.0, 45.0, 10.0}) {
    const QPointF p = onRing(*t, a);
    EXPECT_TRUE(near(pixelAt(img, p.x(), p.y()), kArc, 30)) << a;
  }
  for (double a : {135.0, 200.0, -60.0}) {
    const QPointF p = onRing(*t, a);
    const QColor px = pixelAt(img, p.x(), p.y());
    EXPECT_TRUE(px.alpha() > 10 && px.alpha() < 40) << "only the faint track at " << a;
  }
  t->setCurrentValue(100);
  img = kv::render(t.get());
  for (double a = 0; a < 360; a += 30) {
    const QPointF p = onRing(*t, a);
    EXPECT_TRUE(near(pixelAt(img, p.x(), p.y()), kArc, 30)) << "full ring at " << a;
  }
  // Past 100 the arc must not start over as a sliver of 1 percent, and the negative value below
  // must not draw an arc backwards.
  t->setCurrentValue(101);
  img = kv::render(t.get());
  for (double a : {80.0, 200.0, -60.0}) {
    const QPointF p = onRing(*t, a);
    EXPECT_TRUE(near(pixelAt(img, p.x(), p.y()), kArc, 30)) << "beyond full: still the full ring at " << a;
  }
  for (const float empty : {0.0f, -5.0f}) {
    t->setCurrentValue(empty);
    img = kv::render(t.get());
    for (double a : {45.0, 135.0, 200.0, -60.0}) {
      const QPointF p = onRing(*t, a);
      EXPECT_LT(pixelAt(img, p.x(), p.y()).alpha(), 40) << "an empty arc at " << empty << ", " << a;
    }
  }

  t->setInnerColor(QColor());  // no colour: system blue
  t->setCurrentValue(50);
  img = kv::render(t.get());
  // Half a ring runs from 90 degrees down to -90, so angle 0 is the middle of the arc, far from
  // both ends.
  const QPointF q = onRing(*t, 0);
  const QColor blue = pixelAt(img, q.x(), q.y());
  EXPECT_GT(blue.blue(), 150);
  EXPECT_LT(blue.red(), 100);
}

TEST(OverviewTile, BackdropWithoutAValueOrWithTwoTexts) {
  for (const bool twoTexts : {false, true}) {
    auto t = tile(100, 60);
    t->setCurrentValue(80);
    if (twoTexts) {
      t->setStringValue("12 GB");
      t->setStringValue2("4 GB");
    }
    // The sample at (24, 3) is about 37 points from the centre (50, 30), well outside the ring
    // radius of 26.5, so ink there can only come from the backdrop's corner.
    const QImage img = kv::render(t.get());
    // A square of side min(W, H) - 3 = 57, centred: x 21.5 to 78.5.
    EXPECT_GT(pixelAt(img, 24, 3).alpha(), 10) << twoTexts;
    EXPECT_EQ(pixelAt(img, 19, 30).alpha(), 0) << twoTexts;
    EXPECT_EQ(pixelAt(img, 81, 30).alpha(), 0) << twoTexts;
    const QPointF p = onRing(*t, 45);
    EXPECT_FALSE(near(pixelAt(img, p.x(), p.y()), QColor(0, 122, 255), 60)) << "no ring";
    if (twoTexts) {
      EXPECT_TRUE(anyInk(img, QRect(7, 30, 86, 25))) << "both texts drawn";
    }
  }
}

TEST(OverviewTile, WiderThanHighTakesTheHeight) {
  auto t = tile(160, 60);
  t->setStringValue("50 %");
  t->setCurrentValue(100);
  const QImage img = kv::render(t.get());
  // With the height deciding, r is 26.5 around (80, 30) and the arc peaks at y 56.5, inside the
  // pixel sampled at 56. The point (30, 30) is 50 from the centre and stays empty.
  EXPECT_TRUE(near(pixelAt(img, 80, 60 - 4), kArc, 30)) << "the ring touches the top, 3.5 in";
  EXPECT_EQ(pixelAt(img, 30, 30).alpha(), 0) << "nothing beside the ring";
}

TEST(OverviewTile, NameNeedsTrigramAndColourWhichFollowsTheColourObject) {
  auto t = tile();
  ASSERT_NE(t->colorObject(), nullptr);
  EXPECT_EQ(t->iconColor(), t->colorObject()->windowTitleLabelColor());
  t->colorObject()->setWindowTitleLabelColor(QColor(0, 200, 0));
  EXPECT_EQ(t->iconColor(), QColor(0, 200, 0)) << "bound to the colour object";

  // The name band: y from H - 28 to H - 12, in Qt's rows 12 to 27.
  const QRect band(0, 12, 80, 16);
  // This tile has no string value, so its backdrop lies under the band and must stay too faint to
  // count as ink.
  EXPECT_FALSE(anyInk(kv::render(t.get()), band)) << "no trigram";
  t->setModuleTrigram("cpu");
  EXPECT_TRUE(anyInk(kv::render(t.get()), band));
  // The trigram is still set, so the band can only be empty because the colour is now invalid.
  t->setIconColor(QColor());
  EXPECT_FALSE(anyInk(kv::render(t.get()), band)) << "no colour";
}
