// A tray's pixels become the points of the screen they fall on, each screen at
// its own scale.
#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/ScreenPixels.h"
#include "tests/support/TestSupport.h"

namespace {

using tv::ScreenPixels::Screen;

// A screen at `scale` whose pixels start at `origin`; Qt keeps the corner and
// scales the size.
Screen at(const QPoint& origin, const QSize& pixels, double scale) {
  return Screen{QRect(origin, pixels), QRectF(QPointF(origin), QSizeF(pixels) / scale)};
}

TEST(ScreenPixels, EachPixelTakesTheScaleOfItsScreen) {
  const Screen one = at({0, 0}, {1600, 1000}, 1.0);
  const Screen two = at({0, 0}, {1600, 1000}, 2.0);
  // Two screens side by side: 200 % on the left, 100 % on the right.
  const Screen left = two, right = at({1600, 0}, {1280, 1024}, 1.0);
  const Screen fractional = at({0, 0}, {1920, 1200}, 1.5);
  struct Case {
    const char* name;
    QList<Screen> screens;
    QPointF pixel;
    QPointF points;
  };
  const Case cases[] = {
      {"one screen at 100 %", {one}, {600, 40}, {600, 40}},
      {"one screen at 200 %", {two}, {600, 40}, {300, 20}},
      {"the last pixel of a 200 % screen", {two}, {1599, 999}, {799.5, 499.5}},
      {"the left of two, at 200 %", {left, right}, {1500, 20}, {750, 10}},
      {"the right of two, at 100 %: its corner stays", {left, right}, {1700, 20}, {1700, 20}},
      {"on the edge between them: the right one's", {left, right}, {1600, 30}, {1600, 30}},
      {"a second screen listed first", {right, left}, {1500, 20}, {750, 10}},
      {"fractional 150 %", {fractional}, {601, 45}, {400.666666666, 30}},
      {"above the screens: the nearest one's scale", {left, right}, {400, -10}, {200, -5}},
      {"past the right one's right edge", {left, right}, {2900, 100}, {2900, 100}},
      {"no screens: as it came", {}, {600, 40}, {600, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF p = tv::ScreenPixels::toPoints(c.pixel, c.screens);
    EXPECT_NEAR(p.x(), c.points.x(), 1e-6);
    EXPECT_NEAR(p.y(), c.points.y(), 1e-6);
  }
}

TEST(ScreenPixels, RectanglesGoBothWaysByTheScreenOfTheirCentre) {
  const QList<Screen> screens{at({0, 0}, {1600, 1000}, 2.0), at({1600, 0}, {1280, 1024}, 1.0)};
  // A panel along the top of the 200 % screen.
  EXPECT_EQ(tv::ScreenPixels::toPoints(QRectF(0, 0, 1600, 60), screens), QRectF(0, 0, 800, 30));
  EXPECT_EQ(tv::ScreenPixels::toPixels(QRectF(0, 0, 800, 30), screens), QRectF(0, 0, 1600, 60));
  // A window reaching past its screen's right edge keeps its screen's scale.
  EXPECT_EQ(tv::ScreenPixels::toPoints(QRectF(1400, 0, 300, 40), screens), QRectF(700, 0, 150, 20));
  EXPECT_EQ(tv::ScreenPixels::toPixels(QRectF(1700, 10, 100, 20), screens), QRectF(1700, 10, 100, 20));
}

// The application's own screens: what Qt says of them.
TEST(ScreenPixels, TheApplicationsScreensAreQtsAtTheirRatio) {
  const QList<Screen> screens = tv::ScreenPixels::screens();
  ASSERT_EQ(screens.size(), QGuiApplication::screens().size());
  ASSERT_FALSE(screens.isEmpty());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const qreal ratio = primary->devicePixelRatio();
  EXPECT_EQ(screens[0].points, QRectF(primary->geometry()));
  EXPECT_EQ(screens[0].pixels.size(), (QSizeF(primary->geometry().size()) * ratio).toSize());
  const QPoint centre = primary->geometry().center();
  const QPoint pixel = screens[0].pixels.topLeft() + (centre - primary->geometry().topLeft()) * ratio;
  EXPECT_EQ(tv::ScreenPixels::toPoints(pixel), centre);
}

}  // namespace
