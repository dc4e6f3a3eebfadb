// Where module windows go: the drop-down placement, the on-screen rule, frame
// memory across screens, rectangle strings. All in y-up screen coordinates.
#include "app/core/VKMWindowPlacement.h"

#include <gtest/gtest.h>

namespace {
using namespace VKMWindowPlacement;

// Two 1920x1080 screens side by side, the second to the right; a 24-point panel
// at the top of the first, none on the second.
const Screen kLeft{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1056)};
const Screen kRight{QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};

TEST(Placement, DropDownUnderTheItem) {
  struct Case {
    const char* name;
    Screen screen;
    QRectF item;
    std::optional<QPointF> point;
    QRectF expected;
  };
  const QSizeF panel(270, 300);
  const Case cases[] = {
      // Without a click point: 1 point under a 25-point menu bar, 2 points left of the item.
      {"no point", kLeft, QRectF(1000, 1058, 60, 22), std::nullopt, QRectF(998, 1080 - 300 - 25 - 1, 270, 300)},
      // The strip's point lies on its bottom edge; a top panel reaching lower wins.
      {"strip", kLeft, QRectF(1000, 1058, 60, 22), QPointF(1030, 1058), QRectF(998, 1056 - 1 - 300, 270, 300)},
      {"point below panel", kRight, QRectF(2000, 1058, 60, 22), QPointF(2030, 1058), QRectF(1998, 1058 - 1 - 300, 270, 300)},
      // Near the right edge (item x + width >= right - 5): right edges meet.
      {"right edge", kLeft, QRectF(1700, 1058, 60, 22), QPointF(1730, 1058), QRectF(1760 - 270, 1056 - 1 - 300, 270, 300)},
      {"just inside", kLeft, QRectF(1644, 1058, 60, 22), QPointF(1674, 1058), QRectF(1642, 1055 - 300, 270, 300)},
      {"just at limit", kLeft, QRectF(1645, 1058, 60, 22), QPointF(1675, 1058), QRectF(1705 - 270, 1055 - 300, 270, 300)},
      // A tray at the bottom of the screen: the panel opens above the point.
      {"tray at bottom", kLeft, QRectF(1000, 0, 60, 22), QPointF(1030, 12), QRectF(998, 13, 270, 300)},
  };
  for (const Case& c : cases) {
    Anchor anchor{c.item, c.point};
    EXPECT_EQ(dropDownFrame(c.screen, QRectF(QPointF(5, 5), panel), anchor), c.expected) << c.name;
  }
}

TEST(Placement, TheClickedScreenHoldsThePanel) {
  const QList<Screen> screens{kLeft, kRight};
  auto s = screenContaining(screens, QPointF(2500, 1058));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frame, kRight.frame);
  // A point on the shared edge belongs to the first screen; off every screen, none.
  EXPECT_EQ(screenContaining(screens, QPointF(1920, 500))->frame, kLeft.frame);
  EXPECT_FALSE(screenContaining(screens, QPointF(-10, 500)));

  // Through the on-screen rule: mode 0 is placed on the clicked screen, not the primary one.
  Anchor anchor{QRectF(2500, 1058, 60, 22), QPointF(2530, 1058)};
  const QRectF f(0, 0, 270, 300);
  const QRectF r = constrainFrameRect(f, f, 0, kLeft.visibleFrame, 2, s, anchor);
  EXPECT_EQ(r, QRectF(2498, 1058 - 1 - 300, 270, 300));
}

TEST(Placement, KeepsWindowsOnScreen) {
  struct Case {
    const char* name;
    qint64 mode;
    int screens;
    QRectF frame;
    QRectF expected;
  };
  const QRectF v = kLeft.visibleFrame;  // top at 1056
  const Case cases[] = {
      // Mode 2: left alone.
      {"mode 2", 2, 1, QRectF(5000, 5000, 270, 300), QRectF(5000, 5000, 270, 300)},
      // Top edge held inside the usable area.
      {"top above", 1, 2, QRectF(100, 900, 270, 300), QRectF(100, 756, 270, 300)},
      {"top below", 1, 2, QRectF(100, -400, 270, 300), QRectF(100, 0 - 300, 270, 300)},
      // One screen: the right edge is held inside, too.
      {"right edge, one screen", 1, 1, QRectF(1800, 100, 270, 300), QRectF(1650, 100, 270, 300)},
      // Two screens: it is not.
      {"right edge, two screens", 1, 2, QRectF(1800, 100, 270, 300), QRectF(1800, 100, 270, 300)},
      // Right edge left of the area: moved so that it meets the area's left edge, then
      // no overlap is left, so it is centred on the area's size.
      {"far left", 1, 1, QRectF(-800, 100, 270, 300), QRectF((1920 - 270) * 0.5, (1056 - 300) * 0.5, 270, 300)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(constrainFrameRect(c.frame, c.frame, c.mode, v, c.screens, std::nullopt, Anchor{}), c.expected) << c.name;
}

TEST(Placement, RemembersDetachedFramesAcrossScreens) {
  const QRectF remembered(2200, 400, 270, 300);  // on the right screen
  // The right screen is detached: the window is now on the left one, nothing meets the frame.
  EXPECT_FALSE(restoredOrigin(remembered, kLeft.frame, {kLeft}));
  // Attached again: back to the remembered origin.
  auto origin = restoredOrigin(remembered, kLeft.frame, {kLeft, kRight});
  ASSERT_TRUE(origin);
  EXPECT_EQ(*origin, QPointF(2200, 400));
  // Already on a screen that meets it: stays.
  EXPECT_FALSE(restoredOrigin(remembered, kRight.frame, {kLeft, kRight}));
}

TEST(Placement, RectangleStrings) {
  EXPECT_EQ(stringFromRect(QRectF(10, 20.5, 400, 300)), "{{10, 20.5}, {400, 300}}");
  EXPECT_EQ(rectFromString("{{10, 20.5}, {400, 300}}"), QRectF(10, 20.5, 400, 300));
  EXPECT_EQ(rectFromString("{{-10, -20}, {1e2, 3}}"), QRectF(-10, -20, 100, 3));
  EXPECT_FALSE(rectFromString(""));
  EXPECT_FALSE(rectFromString("{{1, 2}, {3}}"));
  EXPECT_FALSE(rectFromString("rm -rf {{1, 2}, {3, 4}}"));
  // A restored frame is 270 wide at the saved origin and height.
  EXPECT_EQ(reAdjustSavedFrameWithCurrentHeight("{{50, 60}, {400, 500}}"), QRectF(50, 60, 270, 500));
}

TEST(Placement, MovesFramesProportionally) {
  // Same relative left and top; pulled 5 points inside a narrower target's right edge.
  EXPECT_EQ(moveFrame(QRectF(960, 480, 200, 300), kLeft.frame, kRight.frame), QRectF(2880, 480, 200, 300));
  const QRectF small(0, 0, 800, 600);
  const QRectF moved = moveFrame(QRectF(1800, 480, 200, 300), kLeft.frame, small);
  EXPECT_EQ(moved.x(), 800 - 200 - 5);
  EXPECT_NEAR(moved.y(), 600 * (780.0 / 1080) - 300, 1e-3);
  // A source of no size maps to the target's left and bottom.
  EXPECT_EQ(moveFrame(QRectF(5, 5, 10, 10), QRectF(), small).topLeft(), QPointF(0, -10));
}

TEST(Placement, DesignCoordinatesMeetQtOnce) {
  const QRectF primary(0, 0, 1920, 1080);
  const QRectF qt(100, 30, 270, 300);  // 30 from the top
  const QRectF design = designRect(qt, primary);
  EXPECT_EQ(design, QRectF(100, 1080 - 330, 270, 300));
  EXPECT_EQ(qtRect(design, primary), qt);
  EXPECT_EQ(designPoint(QPointF(5, 22), primary), QPointF(5, 1058));
}

}  // namespace
