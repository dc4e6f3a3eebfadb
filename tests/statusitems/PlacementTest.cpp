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

TEST(Placement, DropDownUnderTheStripItem) {
  // The strip knows the item's exact rectangle.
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
      // An item at the very left: 2 points left of it would leave the screen.
      {"left edge", kLeft, QRectF(0, 1058, 60, 22), QPointF(30, 1058), QRectF(0, 1055 - 300, 270, 300)},
  };
  for (const Case& c : cases) {
    Anchor anchor{c.item, c.point, true};
    EXPECT_EQ(dropDownFrame(c.screen, QRectF(QPointF(5, 5), panel), anchor), c.expected) << c.name;
  }
}

TEST(Placement, ATrayPointStandsForTheItemsLeftEdgeWithinTheUsableArea) {
  // A tray reports only the clicked point. Screens of 1280x800 (y up) with a
  // 28-point panel on one edge, as LXQt's and Xfce's panels are by default.
  const QRectF s(0, 0, 1280, 800);
  const Screen top{s, QRectF(0, 0, 1280, 772)};
  const Screen bottom{s, QRectF(0, 28, 1280, 772)};
  const Screen left{s, QRectF(40, 0, 1240, 800)};
  const Screen right{s, QRectF(0, 0, 1240, 800)};
  const Screen small{QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 572)};
  // A second screen left of the primary one, its panel at the top.
  const Screen west{QRectF(-1280, 0, 1280, 1024), QRectF(-1280, 0, 1280, 996)};
  struct Case {
    const char* name;
    Screen screen;
    std::optional<QPointF> point;
    QSizeF size;
    QRectF expected;
  };
  const QSizeF panel(270, 300);
  const Case cases[] = {
      // Top: hangs under the panel, the point standing for the item's left
      // edge: the panel's left edge 2 points left of it where there is room...
      {"top left", top, QPointF(20, 786), panel, QRectF(18, 771 - 300, 270, 300)},
      {"top left corner", top, QPointF(0, 799), panel, QRectF(0, 771 - 300, 270, 300)},
      // (a square right of the middle, as GNOME's are, the panel hanging
      // from it to the right, not under the squares left of it)
      {"top, right of the middle", top, QPointF(800, 786), panel, QRectF(798, 471, 270, 300)},
      {"just room", top, QPointF(1004, 786), panel, QRectF(1002, 471, 270, 300)},
      // ... else its right edge at the point.
      {"no room", top, QPointF(1005, 786), panel, QRectF(735, 471, 270, 300)},
      {"top right", top, QPointF(1270, 786), panel, QRectF(1000, 471, 270, 300)},
      {"top right corner", top, QPointF(1280, 800), panel, QRectF(1010, 471, 270, 300)},
      // Bottom: stands on the panel.
      {"bottom right", bottom, QPointF(1260, 14), panel, QRectF(990, 29, 270, 300)},
      {"bottom left corner", bottom, QPointF(0, 0), panel, QRectF(0, 29, 270, 300)},
      // Side panels: beside the panel, never under it.
      {"left edge", left, QPointF(20, 600), panel, QRectF(40, 299, 270, 300)},
      {"right edge, low", right, QPointF(1260, 200), panel, QRectF(970, 201, 270, 300)},
      // A panel taller than the usable area: its top (and title bar) stays on screen.
      {"small screen", small, QPointF(700, 590), QSizeF(270, 700), QRectF(430, 572 - 700, 270, 700)},
      // Another screen, at negative coordinates.
      {"west screen", west, QPointF(-10, 1010), panel, QRectF(-280, 995 - 300, 270, 300)},
      {"west screen left", west, QPointF(-1275, 1010), panel, QRectF(-1277, 695, 270, 300)},
      // No point yet (a second start opens the combined window): under the top panel, on screen.
      {"no point", top, std::nullopt, panel, QRectF(0, 471, 270, 300)},
      {"no point, no panel", Screen{s, s}, std::nullopt, panel, QRectF(0, 800 - 25 - 1 - 300, 270, 300)},
  };
  for (const Case& c : cases) {
    Anchor anchor{c.point ? QRectF(c.point->x() - 11, c.point->y() - 11, 22, 22) : QRectF(), c.point, false};
    const QRectF r = dropDownFrame(c.screen, QRectF(QPointF(5, 5), c.size), anchor);
    EXPECT_EQ(r, c.expected) << c.name;
    if (c.size.height() < c.screen.visibleFrame.height()) {
      EXPECT_TRUE(c.screen.visibleFrame.contains(r)) << c.name;
    }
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
  Anchor anchor{QRectF(2500, 1058, 60, 22), QPointF(2530, 1058), true};
  const QRectF f(0, 0, 270, 300);
  const QRectF r = constrainFrameRect(f, 0, screens, kLeft, s, anchor);
  EXPECT_EQ(r, QRectF(2498, 1058 - 1 - 300, 270, 300));
}

TEST(Placement, KeepsWindowsOnScreen) {
  struct Case {
    const char* name;
    qint64 mode;
    QList<Screen> screens;
    QRectF frame;
    QRectF expected;
  };
  const QList<Screen> one{kLeft};
  const QList<Screen> two{kLeft, kRight};
  const Case cases[] = {
      // Top edge held inside the usable area (1056 high).
      {"top above", 1, two, QRectF(100, 900, 270, 300), QRectF(100, 756, 270, 300)},
      {"top below", 1, two, QRectF(100, -400, 270, 300), QRectF(100, 0, 270, 300)},
      // One screen: the right edge is held inside.
      {"right edge, one screen", 1, one, QRectF(1800, 100, 270, 300), QRectF(1650, 100, 270, 300)},
      // Two screens: a window mostly on the left one stays on it...
      {"right edge, two screens", 1, two, QRectF(1700, 100, 270, 300), QRectF(1650, 100, 270, 300)},
      // ... and one mostly on the right screen stays there.
      {"straddling to the right", 1, two, QRectF(1850, 100, 270, 300), QRectF(1920, 100, 270, 300)},
      // Right edge left of the area: moved so that it meets the area's left edge, then
      // no overlap is left, so it is centred on the area's size.
      {"far left", 1, one, QRectF(-800, 100, 270, 300), QRectF((1920 - 270) * 0.5, (1056 - 300) * 0.5, 270, 300)},
      // Mode 2 keeps the window system's place, but on screen.
      {"mode 2 inside", 2, one, QRectF(500, 500, 270, 300), QRectF(500, 500, 270, 300)},
      {"mode 2 past the corner", 2, one, QRectF(1800, 900, 270, 300), QRectF(1650, 756, 270, 300)},
      // Off every screen: back onto the window's own.
      {"mode 2 nowhere", 2, two, QRectF(5000, 5000, 270, 300), QRectF(1650, 756, 270, 300)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(constrainFrameRect(c.frame, c.mode, c.screens, kLeft, std::nullopt, Anchor{}), c.expected) << c.name;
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
  const struct {
    const char* text;
    std::optional<QRectF> rect;
  } cases[] = {
      {"{{10, 20.5}, {400, 300}}", QRectF(10, 20.5, 400, 300)},
      {"{{-10, -20}, {1e2, 3}}", QRectF(-10, -20, 100, 3)},
      {"{{1e308, 0}, {1, 1}}", QRectF(1e308, 0, 1, 1)},  // large, but a number
      {"", std::nullopt},
      {"{{1, 2}, {3}}", std::nullopt},
      {"rm -rf {{1, 2}, {3, 4}}", std::nullopt},
      // Too large for a double: infinite, which no frame can hold.
      {"{{1e999, 20}, {400, 300}}", std::nullopt},
      {"{{10, 1e999}, {400, 300}}", std::nullopt},
      {"{{10, 20}, {-1e999, 300}}", std::nullopt},
      {"{{10, 20}, {400, 1E+999}}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rectFromString(c.text), c.rect) << c.text;
  // A restored frame is 270 wide at the saved origin and height.
  EXPECT_EQ(reAdjustSavedFrameWithCurrentHeight("{{50, 60}, {400, 500}}"), QRectF(50, 60, 270, 500));
  EXPECT_FALSE(reAdjustSavedFrameWithCurrentHeight("{{50, 1e999}, {400, 500}}"));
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

TEST(Placement, PlacementCoordinatesMeetQtOnce) {
  const QRectF primary(0, 0, 1920, 1080);
  const QRectF qt(100, 30, 270, 300);  // 30 from the top
  const QRectF placed = placementRect(qt, primary);
  EXPECT_EQ(placed, QRectF(100, 1080 - 330, 270, 300));
  EXPECT_EQ(qtRect(placed, primary), qt);
  EXPECT_EQ(placementPoint(QPointF(5, 22), primary), QPointF(5, 1058));
}

}  // namespace
