/*
 * Builds small icons as vector outlines, picked by number in bezierPathFor. Each icon method makes
 * a new path from closed subpaths and returns it by value. The coordinates lie in a 24 by 24
 * square, apart from one triangle of the gear, and most shapes are laid out about its centre (12,
 * 12). In curveTo the end point comes first, then the two control points. Where
 * yrUsesEvenOddFillRule is set, an area covered twice is empty: that cuts holes, and it means
 * parts that should both be filled must not overlap.
 */
#include "app/services/YRMiniIconsPaths.h"

// The numbers are the contract with callers: moving a case changes the icon a given number yields.
// 0 to 23 give a path; 24 gives nullopt, and so does -1, which the cast turns into 4294967295.
std::optional<YRBezierPath> YRMiniIconsPaths::bezierPathFor(int32_t index) {
  // Unsigned, so every negative index is out of range too.
  switch (static_cast<uint32_t>(index)) {
    case 0:
      return bezierPathForWinterTime();
    case 1:
      return bezierPathForWinterSummer();
    case 2:
      return bezierPathForPen();
    case 3:
      return bezierPathForHome();
    case 4:
      return bezierPathForCalendar();
    case 5:
      return bezierPathForTrash();
    case 6:
      return bezierPathForSunSet();
    case 7:
      return bezierPathForSunRise();
    case 8:
      return bezierPathForMostlySunny();
    case 9:
      return bezierPathForClearNight();
    case 10:
      return bezierPathForShare();
    case 11:
      return bezierPathForGear();
    case 12:
      return bezierPathForMore();
    case 13:
      return bezierPathForCalendarToday();
    case 14:
      return bezierPathForArrow();
    case 15:
      return bezierPathForArrowBackiOS();
    case 16:
      return bezierPathForArrowOpenClose();
    case 17:
      return bezierPathForArrowOpenCloseiOS();
    case 18:
      return bezierPathForCircle();
    case 19:
      return bezierPathForFacebook();
    case 20:
      return bezierPathForTwitter();
    case 21:
      return bezierPathForNubrix();
    case 22:
      return bezierPathForAppStore();
    case 23:
      return bezierPathForAnchor();
    default:
      return std::nullopt;
  }
}

// A six-armed snowflake with a clock in its middle. The arms, their barbs and the inner circle run
// clockwise; the outer circle and the hands run the other way. Those directions matter wherever
// shapes overlap under a winding rule, so keep them when changing points.
YRBezierPath YRMiniIconsPaths::bezierPathForWinterTime() {
  // Six arms, 60 degrees apart and 1.6 wide, start 4.2 from the centre and end at 10.5: the first
  // spans y 16.2 to 22.5. That leaves 0.8 free around the clock's radius of 3.4.
  YRBezierPath p;
  p.moveTo({11.2, 16.2});
  p.lineTo({11.2, 22.5});
  p.lineTo({12.8, 22.5});
  p.lineTo({12.8, 16.2});
  p.closePath();
  p.moveTo({15.24, 14.79});
  p.lineTo({20.69, 17.94});
  p.lineTo({21.49, 16.56});
  p.lineTo({16.04, 13.41});
  p.closePath();
  p.moveTo({7.96, 13.41});
  p.lineTo({2.51, 16.56});
  p.lineTo({3.31, 17.94});
  p.lineTo({8.76, 14.79});
  p.closePath();
  p.moveTo({8.76, 9.21});
  p.lineTo({3.31, 6.06});
  p.lineTo({2.51, 7.44});
  p.lineTo({7.96, 10.59});
  p.closePath();
  p.moveTo({12.8, 7.8});
  p.lineTo({12.8, 1.5});
  p.lineTo({11.2, 1.5});
  p.lineTo({11.2, 7.8});
  p.closePath();
  p.moveTo({16.04, 10.59});
  p.lineTo({21.49, 7.44});
  p.lineTo({20.69, 6.06});
  p.lineTo({15.24, 9.21});
  p.closePath();
  // Twelve barbs, two per arm, open outwards like a V. Each pair starts about 8 from the centre,
  // here near (12, 20), where its strips cross each other and the arm. All run the same way, so a
  // winding rule adds them up instead of cancelling them.
  p.moveTo({11.51, 20.34});
  p.lineTo({13.0, 22.47});
  p.lineTo({13.98, 21.79});
  p.lineTo({12.49, 19.66});
  p.closePath();
  p.moveTo({11.51, 19.66});
  p.lineTo({10.02, 21.79});
  p.lineTo({11.0, 22.47});
  p.lineTo({12.49, 20.34});
  p.closePath();
  p.moveTo({18.98, 16.6});
  p.lineTo({21.57, 16.37});
  p.lineTo({21.47, 15.18});
  p.lineTo({18.88, 15.4});
  p.closePath();
  p.moveTo({18.38, 16.25});
  p.lineTo({19.48, 18.61});
  p.lineTo({20.57, 18.1});
  p.lineTo({19.47, 15.75});
  p.closePath();
  p.moveTo({4.53, 15.75});
  p.lineTo({3.43, 18.1});
  p.lineTo({4.52, 18.61});
  p.lineTo({5.62, 16.25});
  p.closePath();
  p.moveTo({5.12, 15.4});
  p.lineTo({2.53, 15.18});
  p.lineTo({2.43, 16.37});
  p.lineTo({5.02, 16.6});
  p.closePath();
  p.moveTo({5.02, 7.4});
  p.lineTo({2.43, 7.63});
  p.lineTo({2.53, 8.82});
  p.lineTo({5.12, 8.6});
  p.closePath();
  p.moveTo({5.62, 7.75});
  p.lineTo({4.52, 5.39});
  p.lineTo({3.43, 5.9});
  p.lineTo({4.53, 8.25});
  p.closePath();
  p.moveTo({12.49, 3.66});
  p.lineTo({11.0, 1.53});
  p.lineTo({10.02, 2.21});
  p.lineTo({11.51, 4.34});
  p.closePath();
  p.moveTo({12.49, 4.34});
  p.lineTo({13.98, 2.21});
  p.lineTo({13.0, 1.53});
  p.lineTo({11.51, 3.66});
  p.closePath();
  p.moveTo({19.47, 8.25});
  p.lineTo({20.57, 5.9});
  p.lineTo({19.48, 5.39});
  p.lineTo({18.38, 7.75});
  p.closePath();
  p.moveTo({18.88, 8.6});
  p.lineTo({21.47, 8.82});
  p.lineTo({21.57, 7.63});
  p.lineTo({18.98, 7.4});
  p.closePath();
  // A circle from four curves. The control points sit about 0.5523 of the radius along the
  // tangents: 3.4 times 0.5523 is 1.88, hence 13.88 and 10.12 around 12. The other circles here
  // are built the same way.
  p.moveTo({15.4, 12.0});
  p.curveTo({12.0, 15.4}, {15.4, 13.88}, {13.88, 15.4});
  p.curveTo({8.6, 12.0}, {10.12, 15.4}, {8.6, 13.88});
  p.curveTo({12.0, 8.6}, {8.6, 10.12}, {10.12, 8.6});
  p.curveTo({15.4, 12.0}, {13.88, 8.6}, {15.4, 10.12});
  p.closePath();
  // The inner circle, radius 2.3, runs against the outer one, so the middle is empty under a
  // winding rule as well as under even-odd. What stays is a ring 1.1 wide.
  p.moveTo({14.3, 12.0});
  p.curveTo({12.0, 9.7}, {14.3, 10.73}, {13.27, 9.7});
  p.curveTo({9.7, 12.0}, {10.73, 9.7}, {9.7, 10.73});
  p.curveTo({12.0, 14.3}, {9.7, 13.27}, {10.73, 14.3});
  p.curveTo({14.3, 12.0}, {13.27, 14.3}, {14.3, 13.27});
  p.closePath();
  // The two hands share the square from 11.55 to 12.45, centred on 12. They run the same way, so
  // under a winding rule the shared corner stays filled.
  p.moveTo({11.55, 11.55});
  p.lineTo({12.45, 11.55});
  p.lineTo({12.45, 13.9});
  p.lineTo({11.55, 13.9});
  p.closePath();
  p.moveTo({11.55, 11.55});
  p.lineTo({13.6, 11.55});
  p.lineTo({13.6, 12.45});
  p.lineTo({11.55, 12.45});
  p.closePath();
  return p;
}

// A sun whose disc is a clock face, radius 5.5, with eight rays around it. The even-odd rule cuts
// the hands out of the disc.
YRBezierPath YRMiniIconsPaths::bezierPathForWinterSummer() {
  YRBezierPath p;
  p.moveTo({17.5, 12.0});
  p.curveTo({12.0, 17.5}, {17.5, 15.04}, {15.04, 17.5});
  p.curveTo({6.5, 12.0}, {8.96, 17.5}, {6.5, 15.04});
  p.curveTo({12.0, 6.5}, {6.5, 8.96}, {8.96, 6.5});
  p.curveTo({17.5, 12.0}, {15.04, 6.5}, {17.5, 8.96});
  p.closePath();
  // Both hands are one L-shaped outline of six points. Two overlapping rectangles would cover
  // their common corner three times together with the disc, and even-odd would fill it again.
  p.moveTo({11.3, 15.6});
  p.lineTo({12.7, 15.6});
  p.lineTo({12.7, 12.7});
  p.lineTo({15.2, 12.7});
  p.lineTo({15.2, 11.3});
  p.lineTo({11.3, 11.3});
  p.closePath();
  // The rays are 45 degrees apart and 1.7 wide, and reach from 7.4 to 10.6 from the centre, so 1.9
  // stays free between them and the disc.
  p.moveTo({19.4, 12.85});
  p.lineTo({22.6, 12.85});
  p.lineTo({22.6, 11.15});
  p.lineTo({19.4, 11.15});
  p.closePath();
  p.moveTo({16.63, 17.83});
  p.lineTo({18.89, 20.1});
  p.lineTo({20.1, 18.89});
  p.lineTo({17.83, 16.63});
  p.closePath();
  p.moveTo({11.15, 19.4});
  p.lineTo({11.15, 22.6});
  p.lineTo({12.85, 22.6});
  p.lineTo({12.85, 19.4});
  p.closePath();
  p.moveTo({6.17, 16.63});
  p.lineTo({3.9, 18.89});
  p.lineTo({5.11, 20.1});
  p.lineTo({7.37, 17.83});
  p.closePath();
  p.moveTo({4.6, 11.15});
  p.lineTo({1.4, 11.15});
  p.lineTo({1.4, 12.85});
  p.lineTo({4.6, 12.85});
  p.closePath();
  p.moveTo({7.37, 6.17});
  p.lineTo({5.11, 3.9});
  p.lineTo({3.9, 5.11});
  p.lineTo({6.17, 7.37});
  p.closePath();
  p.moveTo({12.85, 4.6});
  p.lineTo({12.85, 1.4});
  p.lineTo({11.15, 1.4});
  p.lineTo({11.15, 4.6});
  p.closePath();
  p.moveTo({17.83, 7.37});
  p.lineTo({20.1, 5.11});
  p.lineTo({18.89, 3.9});
  p.lineTo({16.63, 6.17});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A pencil lying on the diagonal: each corner (a, b) off that line has a twin (b, a), such as
// (7.67, 4.7) and (4.7, 7.67). Move such corners in pairs or the pencil becomes lopsided.
YRBezierPath YRMiniIconsPaths::bezierPathForPen() {
  YRBezierPath p;
  p.moveTo({3.0, 3.0});
  p.lineTo({7.67, 4.7});
  p.lineTo({16.51, 13.54});
  p.lineTo({13.54, 16.51});
  p.lineTo({4.7, 7.67});
  p.closePath();
  // The end piece is separate from the body: 0.42 in both x and y, about 0.6 along the diagonal,
  // stays empty between them.
  p.moveTo({16.93, 13.96});
  p.lineTo({18.77, 15.8});
  p.lineTo({15.8, 18.77});
  p.lineTo({13.96, 16.93});
  p.closePath();
  // This triangle lies over the body's tip, so even-odd clears it; the filled body begins at the
  // line from (4.66, 3.6) to (3.6, 4.66).
  p.moveTo({3.0, 3.0});
  p.lineTo({4.66, 3.6});
  p.lineTo({3.6, 4.66});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// Walls, roof and chimney are one outline, so they cannot cancel each other under even-odd. The
// right roof edge follows x + y = 32.5, and the chimney's feet (15, 17.5) and (17.5, 15) lie on
// it; a chimney moved off that line would bend the roof.
YRBezierPath YRMiniIconsPaths::bezierPathForHome() {
  YRBezierPath p;
  p.moveTo({2.5, 11.0});
  p.lineTo({12.0, 20.5});
  p.lineTo({15.0, 17.5});
  p.lineTo({15.0, 20.0});
  p.lineTo({17.5, 20.0});
  p.lineTo({17.5, 15.0});
  p.lineTo({21.5, 11.0});
  p.lineTo({19.0, 11.0});
  p.lineTo({19.0, 3.0});
  p.lineTo({5.0, 3.0});
  p.lineTo({5.0, 11.0});
  p.closePath();
  // The door is a hole. Its lower edge lies on the floor line at y 3, so the opening has no sill.
  p.moveTo({10.0, 3.0});
  p.lineTo({14.0, 3.0});
  p.lineTo({14.0, 9.5});
  p.lineTo({10.0, 9.5});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A header bar over twelve day cells, four columns by three rows. No two shapes overlap, so the
// icon looks the same under either fill rule.
YRBezierPath YRMiniIconsPaths::bezierPathForCalendar() {
  YRBezierPath p;
  p.moveTo({3.0, 16.0});
  p.lineTo({21.0, 16.0});
  p.lineTo({21.0, 20.5});
  p.lineTo({3.0, 20.5});
  p.closePath();
  // Each cell is 3.5 by 3. Columns start 4.75 apart, at 3, 7.75, 12.5 and 17.25, and rows 4 apart,
  // which leaves gaps of 1.25 and 1. The last column ends at 20.75, just inside the header's edge
  // at 21.
  p.moveTo({3.0, 11.5});
  p.lineTo({6.5, 11.5});
  p.lineTo({6.5, 14.5});
  p.lineTo({3.0, 14.5});
  p.closePath();
  p.moveTo({7.75, 11.5});
  p.lineTo({11.25, 11.5});
  p.lineTo({11.25, 14.5});
  p.lineTo({7.75, 14.5});
  p.closePath();
  p.moveTo({12.5, 11.5});
  p.lineTo({16.0, 11.5});
  p.lineTo({16.0, 14.5});
  p.lineTo({12.5, 14.5});
  p.closePath();
  p.moveTo({17.25, 11.5});
  p.lineTo({20.75, 11.5});
  p.lineTo({20.75, 14.5});
  p.lineTo({17.25, 14.5});
  p.closePath();
  p.moveTo({3.0, 7.5});
  p.lineTo({6.5, 7.5});
  p.lineTo({6.5, 10.5});
  p.lineTo({3.0, 10.5});
  p.closePath();
  p.moveTo({7.75, 7.5});
  p.lineTo({11.25, 7.5});
  p.lineTo({11.25, 10.5});
  p.lineTo({7.75, 10.5});
  p.closePath();
  p.moveTo({12.5, 7.5});
  p.lineTo({16.0, 7.5});
  p.lineTo({16.0, 10.5});
  p.lineTo({12.5, 10.5});
  p.closePath();
  p.moveTo({17.25, 7.5});
  p.lineTo({20.75, 7.5});
  p.lineTo({20.75, 10.5});
  p.lineTo({17.25, 10.5});
  p.closePath();
  p.moveTo({3.0, 3.5});
  p.lineTo({6.5, 3.5});
  p.lineTo({6.5, 6.5});
  p.lineTo({3.0, 6.5});
  p.closePath();
  p.moveTo({7.75, 3.5});
  p.lineTo({11.25, 3.5});
  p.lineTo({11.25, 6.5});
  p.lineTo({7.75, 6.5});
  p.closePath();
  p.moveTo({12.5, 3.5});
  p.lineTo({16.0, 3.5});
  p.lineTo({16.0, 6.5});
  p.lineTo({12.5, 6.5});
  p.closePath();
  p.moveTo({17.25, 3.5});
  p.lineTo({20.75, 3.5});
  p.lineTo({20.75, 6.5});
  p.lineTo({17.25, 6.5});
  p.closePath();
  return p;
}

// A lid with a handle above a tapering bin, with 1.0 free between lid and bin.
YRBezierPath YRMiniIconsPaths::bezierPathForTrash() {
  YRBezierPath p;
  p.moveTo({4.0, 17.8});
  p.lineTo({20.0, 17.8});
  p.lineTo({20.0, 19.5});
  p.lineTo({4.0, 19.5});
  p.closePath();
  // The handle starts at 19.5, exactly where the lid ends. Any overlap would show as a gap under
  // even-odd.
  p.moveTo({9.5, 19.5});
  p.lineTo({14.5, 19.5});
  p.lineTo({14.5, 21.2});
  p.lineTo({9.5, 21.2});
  p.closePath();
  p.moveTo({5.5, 16.8});
  p.lineTo({18.5, 16.8});
  p.lineTo({17.2, 3.0});
  p.lineTo({6.8, 3.0});
  p.closePath();
  // Three slots, each 1.3 wide and 2.95 from the next, are cut out of the bin. They have to stay
  // inside its outline: a part outside it would be covered once and so be filled.
  p.moveTo({8.4, 6.0});
  p.lineTo({9.7, 6.0});
  p.lineTo({9.7, 14.4});
  p.lineTo({8.4, 14.4});
  p.closePath();
  p.moveTo({11.35, 6.0});
  p.lineTo({12.65, 6.0});
  p.lineTo({12.65, 14.4});
  p.lineTo({11.35, 14.4});
  p.closePath();
  p.moveTo({14.3, 6.0});
  p.lineTo({15.6, 6.0});
  p.lineTo({15.6, 14.4});
  p.lineTo({14.3, 14.4});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A half sun over a horizon bar, with an arrow pointing down at it.
YRBezierPath YRMiniIconsPaths::bezierPathForSunSet() {
  YRBezierPath p;
  p.moveTo({2.0, 5.0});
  p.lineTo({22.0, 5.0});
  p.lineTo({22.0, 6.5});
  p.lineTo({2.0, 6.5});
  p.closePath();
  // The half disc has radius 5.4 about (12, 6.8). Only two quarter curves are drawn; closePath
  // adds the flat lower edge, 0.3 above the bar.
  p.moveTo({17.4, 6.8});
  p.curveTo({12.0, 12.2}, {17.4, 9.78}, {14.98, 12.2});
  p.curveTo({6.6, 6.8}, {9.02, 12.2}, {6.6, 9.78});
  p.closePath();
  p.moveTo({11.2, 16.2});
  p.lineTo({12.8, 16.2});
  p.lineTo({12.8, 22.0});
  p.lineTo({11.2, 22.0});
  p.closePath();
  // The head's point at y 13 stays 0.8 above the sun's top at 12.2.
  p.moveTo({8.4, 16.6});
  p.lineTo({15.6, 16.6});
  p.lineTo({12.0, 13.0});
  p.closePath();
  return p;
}

// The bar and half sun have the same points as in bezierPathForSunSet, so a change to one belongs
// in both. Here the arrow points up.
YRBezierPath YRMiniIconsPaths::bezierPathForSunRise() {
  YRBezierPath p;
  p.moveTo({2.0, 5.0});
  p.lineTo({22.0, 5.0});
  p.lineTo({22.0, 6.5});
  p.lineTo({2.0, 6.5});
  p.closePath();
  p.moveTo({17.4, 6.8});
  p.curveTo({12.0, 12.2}, {17.4, 9.78}, {14.98, 12.2});
  p.curveTo({6.6, 6.8}, {9.02, 12.2}, {6.6, 9.78});
  p.closePath();
  p.moveTo({11.2, 13.6});
  p.lineTo({12.8, 13.6});
  p.lineTo({12.8, 18.8});
  p.lineTo({11.2, 18.8});
  p.closePath();
  // The head's base at 18.4 lies 0.4 inside the shaft, which ends at 18.8, so no seam shows
  // between them. Both run anticlockwise and add up under a winding rule.
  p.moveTo({8.4, 18.4});
  p.lineTo({15.6, 18.4});
  p.lineTo({12.0, 22.2});
  p.closePath();
  return p;
}

// A plain disc of radius 5 with eight rays, 1.8 wide, from 7 to 10.6 from the centre. Disc and
// rays are 2 apart, so even-odd has nothing to cut here. The sizes differ from the sun in
// bezierPathForWinterSummer, so its points cannot be reused.
YRBezierPath YRMiniIconsPaths::bezierPathForMostlySunny() {
  YRBezierPath p;
  p.moveTo({17.0, 12.0});
  p.curveTo({12.0, 17.0}, {17.0, 14.76}, {14.76, 17.0});
  p.curveTo({7.0, 12.0}, {9.24, 17.0}, {7.0, 14.76});
  p.curveTo({12.0, 7.0}, {7.0, 9.24}, {9.24, 7.0});
  p.curveTo({17.0, 12.0}, {14.76, 7.0}, {17.0, 9.24});
  p.closePath();
  p.moveTo({19.0, 12.9});
  p.lineTo({22.6, 12.9});
  p.lineTo({22.6, 11.1});
  p.lineTo({19.0, 11.1});
  p.closePath();
  p.moveTo({16.31, 17.59});
  p.lineTo({18.86, 20.13});
  p.lineTo({20.13, 18.86});
  p.lineTo({17.59, 16.31});
  p.closePath();
  p.moveTo({11.1, 19.0});
  p.lineTo({11.1, 22.6});
  p.lineTo({12.9, 22.6});
  p.lineTo({12.9, 19.0});
  p.closePath();
  p.moveTo({6.41, 16.31});
  p.lineTo({3.87, 18.86});
  p.lineTo({5.14, 20.13});
  p.lineTo({7.69, 17.59});
  p.closePath();
  p.moveTo({5.0, 11.1});
  p.lineTo({1.4, 11.1});
  p.lineTo({1.4, 12.9});
  p.lineTo({5.0, 12.9});
  p.closePath();
  p.moveTo({7.69, 6.41});
  p.lineTo({5.14, 3.87});
  p.lineTo({3.87, 5.14});
  p.lineTo({6.41, 7.69});
  p.closePath();
  p.moveTo({12.9, 5.0});
  p.lineTo({12.9, 1.4});
  p.lineTo({11.1, 1.4});
  p.lineTo({11.1, 5.0});
  p.closePath();
  p.moveTo({17.59, 7.69});
  p.lineTo({20.13, 5.14});
  p.lineTo({18.86, 3.87});
  p.lineTo({16.31, 6.41});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A crescent moon with two stars to its right.
YRBezierPath YRMiniIconsPaths::bezierPathForClearNight() {
  YRBezierPath p;
  p.moveTo({9.31, 19.42});
  // Three curves go round the outer side, past the left and the bottom to the horn at (18.25,
  // 7.5). Two more come back along the hollow side through (8.5, 9.5) and end on the first point,
  // so closePath adds no visible edge.
  p.curveTo({2.01, 11.41}, {5.27, 18.85}, {2.21, 15.48});
  p.curveTo({8.51, 2.74}, {1.81, 7.33}, {4.54, 3.69});
  p.curveTo({18.25, 7.5}, {12.48, 1.78}, {16.57, 3.78});
  p.curveTo({8.5, 9.5}, {14.96, 5.61}, {10.78, 6.46});
  p.curveTo({9.31, 19.42}, {6.22, 12.54}, {6.57, 16.79});
  p.closePath();
  // A four-pointed star about (18.5, 19): tips 2.6 from its centre, notches 0.73 off in both x and
  // y. The smaller one below is built alike about (20.2, 12.2), with 1.8 and 0.5.
  p.moveTo({18.5, 21.6});
  p.lineTo({19.23, 19.73});
  p.lineTo({21.1, 19.0});
  p.lineTo({19.23, 18.27});
  p.lineTo({18.5, 16.4});
  p.lineTo({17.77, 18.27});
  p.lineTo({15.9, 19.0});
  p.lineTo({17.77, 19.73});
  p.closePath();
  p.moveTo({20.2, 14.0});
  p.lineTo({20.7, 12.7});
  p.lineTo({22.0, 12.2});
  p.lineTo({20.7, 11.7});
  p.lineTo({20.2, 10.4});
  p.lineTo({19.7, 11.7});
  p.lineTo({18.4, 12.2});
  p.lineTo({19.7, 12.7});
  p.closePath();
  return p;
}

// An arrow rising out of an open tray. The tray is one outline of eight points with walls and
// floor 2 thick, open at the top between x 6 and 18.
YRBezierPath YRMiniIconsPaths::bezierPathForShare() {
  YRBezierPath p;
  p.moveTo({4.0, 3.0});
  p.lineTo({20.0, 3.0});
  p.lineTo({20.0, 13.0});
  p.lineTo({18.0, 13.0});
  p.lineTo({18.0, 5.0});
  p.lineTo({6.0, 5.0});
  p.lineTo({6.0, 13.0});
  p.lineTo({4.0, 13.0});
  p.closePath();
  p.moveTo({11.0, 8.0});
  p.lineTo({13.0, 8.0});
  p.lineTo({13.0, 17.4});
  p.lineTo({11.0, 17.4});
  p.closePath();
  // The head begins at y 17 while the shaft runs to 17.4. Tray, shaft and head all run
  // anticlockwise, so that overlap stays filled under a winding rule.
  p.moveTo({8.0, 17.0});
  p.lineTo({16.0, 17.0});
  p.lineTo({12.0, 22.0});
  p.closePath();
  return p;
}

YRBezierPath YRMiniIconsPaths::bezierPathForGear() {
  YRBezierPath p;
  p.moveTo({18.99, 10.26});
  p.lineTo({21.48, 10.5});
  p.lineTo({21.48, 13.5});
  p.lineTo({18.99, 13.74});
  p.lineTo({18.17, 15.71});
  p.lineTo({19.77, 17.64});
  p.lineTo({17.64, 19.77});
  p.lineTo({15.71, 18.17});
  p.lineTo({13.74, 18.99});
  p.lineTo({13.5, 21.48});
  p.lineTo({10.5, 21.48});
  p.lineTo({10.26, 18.99});
  p.lineTo({8.29, 18.17});
  p.lineTo({6.36, 19.77});
  p.lineTo({4.23, 17.64});
  p.lineTo({5.83, 15.71});
  p.lineTo({5.01, 13.74});
  p.lineTo({2.52, 13.5});
  p.lineTo({2.52, 10.5});
  p.lineTo({5.01, 10.26});
  p.lineTo({5.83, 8.29});
  p.lineTo({4.23, 6.36});
  p.lineTo({6.36, 4.23});
  p.lineTo({8.29, 5.83});
  p.lineTo({10.26, 5.01});
  p.lineTo({10.5, 2.52});
  p.lineTo({13.5, 2.52});
  p.lineTo({13.74, 5.01});
  p.lineTo({15.71, 5.83});
  p.lineTo({17.64, 4.23});
  p.lineTo({19.77, 6.36});
  p.lineTo({18.17, 8.29});
  p.closePath();
  // The hub, radius 3, runs clockwise against the anticlockwise rim. The opposite direction makes
  // it a hole under a winding rule, as this path does not ask for even-odd.
  p.moveTo({15.0, 12.0});
  p.curveTo({12.0, 9.0}, {15.0, 10.34}, {13.66, 9.0});
  p.curveTo({9.0, 12.0}, {10.34, 9.0}, {9.0, 10.34});
  p.curveTo({12.0, 15.0}, {9.0, 13.66}, {10.34, 15.0});
  p.curveTo({15.0, 12.0}, {13.66, 15.0}, {15.0, 13.66});
  p.closePath();
  // A separate triangle off the gear's upper right. It reaches x 25.96, so drawing clipped to 24
  // would cut its tip.
  p.moveTo({21.2, 19.6});
  p.lineTo({25.96, 21.4});
  p.lineTo({22.4, 23.6});
  p.closePath();
  return p;
}

// Three dots of radius 2.2 in a row at y 12, with centres at x 5, 12 and 19. A step of 7 less a
// width of 4.4 leaves 2.6 between them.
YRBezierPath YRMiniIconsPaths::bezierPathForMore() {
  YRBezierPath p;
  p.moveTo({7.2, 12.0});
  p.curveTo({5.0, 14.2}, {7.2, 13.22}, {6.22, 14.2});
  p.curveTo({2.8, 12.0}, {3.78, 14.2}, {2.8, 13.22});
  p.curveTo({5.0, 9.8}, {2.8, 10.78}, {3.78, 9.8});
  p.curveTo({7.2, 12.0}, {6.22, 9.8}, {7.2, 10.78});
  p.closePath();
  p.moveTo({14.2, 12.0});
  p.curveTo({12.0, 14.2}, {14.2, 13.22}, {13.22, 14.2});
  p.curveTo({9.8, 12.0}, {10.78, 14.2}, {9.8, 13.22});
  p.curveTo({12.0, 9.8}, {9.8, 10.78}, {10.78, 9.8});
  p.curveTo({14.2, 12.0}, {13.22, 9.8}, {14.2, 10.78});
  p.closePath();
  p.moveTo({21.2, 12.0});
  p.curveTo({19.0, 14.2}, {21.2, 13.22}, {20.22, 14.2});
  p.curveTo({16.8, 12.0}, {17.78, 14.2}, {16.8, 13.22});
  p.curveTo({19.0, 9.8}, {16.8, 10.78}, {17.78, 9.8});
  p.curveTo({21.2, 12.0}, {20.22, 9.8}, {21.2, 10.78});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A solid sheet with two binding tabs. The tabs start at 17 and the sheet ends at 18.5, so they
// overlap by 1.5. All three run the same way and merge under a winding rule; asking for even-odd
// here would cut two notches instead.
YRBezierPath YRMiniIconsPaths::bezierPathForCalendarToday() {
  YRBezierPath p;
  p.moveTo({4.0, 3.0});
  p.lineTo({20.0, 3.0});
  p.lineTo({20.0, 18.5});
  p.lineTo({4.0, 18.5});
  p.closePath();
  p.moveTo({7.0, 17.0});
  p.lineTo({9.0, 17.0});
  p.lineTo({9.0, 21.0});
  p.lineTo({7.0, 21.0});
  p.closePath();
  p.moveTo({15.0, 17.0});
  p.lineTo({17.0, 17.0});
  p.lineTo({17.0, 21.0});
  p.lineTo({15.0, 21.0});
  p.closePath();
  return p;
}

// An open chevron with its point at (12, 12), mirrored about y 12. It is one outline, outer edge
// and then inner edge, so it does not overlap itself.
YRBezierPath YRMiniIconsPaths::bezierPathForArrow() {
  YRBezierPath p;
  p.moveTo({3.0, 4.5});
  p.lineTo({5.0, 3.0});
  p.lineTo({12.0, 12.0});
  p.lineTo({5.0, 21.0});
  p.lineTo({3.0, 19.5});
  p.lineTo({9.0, 12.0});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// The points of bezierPathForArrow moved right by 9: x 3, 5, 12 and 9 become 12, 14, 21 and 18. It
// points the same way, towards larger x.
YRBezierPath YRMiniIconsPaths::bezierPathForArrowBackiOS() {
  YRBezierPath p;
  p.moveTo({12.0, 4.5});
  p.lineTo({14.0, 3.0});
  p.lineTo({21.0, 12.0});
  p.lineTo({14.0, 21.0});
  p.lineTo({12.0, 19.5});
  p.lineTo({18.0, 12.0});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// A solid triangle pointing towards larger x, unlike the open chevrons around it.
YRBezierPath YRMiniIconsPaths::bezierPathForArrowOpenClose() {
  YRBezierPath p;
  p.moveTo({7.0, 4.0});
  p.lineTo({19.0, 12.0});
  p.lineTo({7.0, 20.0});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// The same chevron again, moved right by 4.5 from bezierPathForArrow, so its point lands at x
// 16.5.
YRBezierPath YRMiniIconsPaths::bezierPathForArrowOpenCloseiOS() {
  YRBezierPath p;
  p.moveTo({7.5, 4.5});
  p.lineTo({9.5, 3.0});
  p.lineTo({16.5, 12.0});
  p.lineTo({9.5, 21.0});
  p.lineTo({7.5, 19.5});
  p.lineTo({13.5, 12.0});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}

// Fills the square from edge to edge: radius 12, and 12 times 0.5523 gives the 6.63 in the control
// points, as in 12 + 6.63 = 18.63. A stroke along it would reach beyond the square.
YRBezierPath YRMiniIconsPaths::bezierPathForCircle() {
  YRBezierPath p;
  p.moveTo({24.0, 12.0});
  p.curveTo({12.0, 24.0}, {24.0, 18.63}, {18.63, 24.0});
  p.curveTo({0.0, 12.0}, {5.37, 24.0}, {0.0, 18.63});
  p.curveTo({12.0, 0.0}, {0.0, 5.37}, {5.37, 0.0});
  p.curveTo({24.0, 12.0}, {18.63, 0.0}, {24.0, 5.37});
  p.closePath();
  return p;
}

// The letter f as one outline: a stem from x 10 to 13 and a crossbar from y 12 to 14.6. The first
// curve is the inside of the hook, the second its outside; together they set the hook's thickness,
// so change them as a pair.
YRBezierPath YRMiniIconsPaths::bezierPathForFacebook() {
  YRBezierPath p;
  p.moveTo({10.0, 6.0});
  p.lineTo({13.0, 6.0});
  p.lineTo({13.0, 12.0});
  p.lineTo({15.5, 12.0});
  p.lineTo({15.9, 14.6});
  p.lineTo({13.0, 14.6});
  p.lineTo({13.0, 16.0});
  p.curveTo({14.1, 17.1}, {13.0, 16.7}, {13.4, 17.1});
  p.lineTo({15.9, 17.1});
  p.lineTo({15.9, 19.4});
  p.lineTo({13.6, 19.4});
  p.curveTo({10.0, 15.8}, {11.3, 19.4}, {10.0, 18.0});
  p.lineTo({10.0, 14.6});
  p.lineTo({8.4, 14.6});
  p.lineTo({8.4, 12.0});
  p.lineTo({10.0, 12.0});
  p.closePath();
  return p;
}

// A bird in one outline, starting and ending at the tail (4, 8).
YRBezierPath YRMiniIconsPaths::bezierPathForTwitter() {
  YRBezierPath p;
  p.moveTo({4.0, 8.0});
  p.curveTo({11.0, 8.0}, {6.5, 7.2}, {9.0, 7.2});
  p.curveTo({17.0, 15.5}, {15.0, 9.5}, {17.0, 13.0});
  // Four short straight edges make the beak and the points beneath the head; the curves then go
  // over the head, down the neck and out to the wing.
  p.lineTo({19.6, 16.8});
  p.lineTo({18.0, 16.3});
  p.lineTo({19.1, 17.7});
  p.lineTo({17.3, 17.1});
  p.curveTo({14.5, 18.4}, {16.6, 18.0}, {15.5, 18.5});
  p.curveTo({12.0, 15.0}, {12.8, 18.2}, {11.8, 16.7});
  p.curveTo({5.5, 18.0}, {9.5, 15.2}, {7.0, 16.2});
  p.curveTo({6.2, 14.6}, {4.9, 16.8}, {5.2, 15.5});
  // Short straight steps between the curves form the notches of the wing's edge. The last curve
  // ends on the starting point, so closePath adds no visible edge.
  p.lineTo({5.0, 14.8});
  p.curveTo({7.2, 12.4}, {5.2, 13.5}, {6.0, 12.7});
  p.lineTo({6.0, 12.2});
  p.curveTo({8.7, 10.0}, {6.4, 11.0}, {7.5, 10.2});
  p.curveTo({4.0, 8.0}, {7.4, 9.0}, {5.8, 8.4});
  p.closePath();
  return p;
}

// A pole with an arrow across it and a small ball on top. The five parts overlap and all run
// anticlockwise, so they merge under a winding rule; even-odd would leave gaps at each crossing.
YRBezierPath YRMiniIconsPaths::bezierPathForNubrix() {
  YRBezierPath p;
  p.moveTo({11.3, 5.0});
  p.lineTo({12.7, 5.0});
  p.lineTo({12.7, 17.8});
  p.lineTo({11.3, 17.8});
  p.closePath();
  p.moveTo({6.8, 12.9});
  p.lineTo({17.0, 12.9});
  p.lineTo({17.0, 14.3});
  p.lineTo({6.8, 14.3});
  p.closePath();
  // Head and bar share the middle line y 13.6. The head starts at x 16.6, 0.4 inside the bar's end
  // at 17, and the tail likewise reaches over the bar's left end.
  p.moveTo({16.6, 11.2});
  p.lineTo({20.0, 13.6});
  p.lineTo({16.6, 16.0});
  p.closePath();
  p.moveTo({4.6, 11.4});
  p.lineTo({8.2, 12.9});
  p.lineTo({8.2, 14.3});
  p.lineTo({4.6, 15.8});
  p.closePath();
  // The ball, radius 0.95 about (12, 18.5), dips to 17.55 and so overlaps the pole's end at 17.8.
  p.moveTo({12.95, 18.5});
  p.curveTo({12.0, 19.45}, {12.95, 19.02}, {12.52, 19.45});
  p.curveTo({11.05, 18.5}, {11.48, 19.45}, {11.05, 19.02});
  p.curveTo({12.0, 17.55}, {11.05, 17.98}, {11.48, 17.55});
  p.curveTo({12.95, 18.5}, {12.52, 17.55}, {12.95, 17.98});
  p.closePath();
  return p;
}

// Three bars forming a letter A. The two slanted ones mirror each other about x 12, as 6.04 and
// 17.96 do, and cross near the top. All three run clockwise, so the crossings stay filled under a
// winding rule.
YRBezierPath YRMiniIconsPaths::bezierPathForAppStore() {
  YRBezierPath p;
  p.moveTo({6.04, 6.63});
  p.lineTo({11.64, 19.03});
  p.lineTo({13.56, 18.17});
  p.lineTo({7.96, 5.77});
  p.closePath();
  p.moveTo({16.04, 5.77});
  p.lineTo({10.44, 18.17});
  p.lineTo({12.36, 19.03});
  p.lineTo({17.96, 6.63});
  p.closePath();
  p.moveTo({6.6, 11.5});
  p.lineTo({17.4, 11.5});
  p.lineTo({17.4, 9.7});
  p.lineTo({6.6, 9.7});
  p.closePath();
  return p;
}

// An anchor, with its ring at small y and its curved arms at large y. It uses even-odd, so the
// filled parts are set edge to edge.
YRBezierPath YRMiniIconsPaths::bezierPathForAnchor() {
  YRBezierPath p;
  p.moveTo({14.6, 4.5});
  p.curveTo({12.0, 7.1}, {14.6, 5.94}, {13.44, 7.1});
  p.curveTo({9.4, 4.5}, {10.56, 7.1}, {9.4, 5.94});
  p.curveTo({12.0, 1.9}, {9.4, 3.06}, {10.56, 1.9});
  p.curveTo({14.6, 4.5}, {13.44, 1.9}, {14.6, 3.06});
  p.closePath();
  // The smaller circle, half the outer radius of 2.6, becomes the hole of the ring.
  p.moveTo({13.3, 4.5});
  p.curveTo({12.0, 5.8}, {13.3, 5.22}, {12.72, 5.8});
  p.curveTo({10.7, 4.5}, {11.28, 5.8}, {10.7, 5.22});
  p.curveTo({12.0, 3.2}, {10.7, 3.78}, {11.28, 3.2});
  p.curveTo({13.3, 4.5}, {12.72, 3.2}, {13.3, 3.78});
  p.closePath();
  // The shank starts at 7.1, where the ring ends, and stops at 19.4, just short of the arms' inner
  // curve at 19.5. Longer at either end, it would overlap and leave a gap.
  p.moveTo({11.0, 7.1});
  p.lineTo({13.0, 7.1});
  p.lineTo({13.0, 19.4});
  p.lineTo({11.0, 19.4});
  p.closePath();
  // The crossbar comes in two halves, one on each side of the shank. A single bar from 7 to 17
  // would cover the shank a second time and clear that part.
  p.moveTo({7.0, 8.6});
  p.lineTo({11.0, 8.6});
  p.lineTo({11.0, 10.1});
  p.lineTo({7.0, 10.1});
  p.closePath();
  p.moveTo({13.0, 8.6});
  p.lineTo({17.0, 8.6});
  p.lineTo({17.0, 10.1});
  p.lineTo({13.0, 10.1});
  p.closePath();
  // The arms are one closed band: the inner curve runs from (6, 14) through (12, 19.5) to (18,
  // 14), the outer one back through (12, 22). The band is 2 wide at its ends and 2.5 in the
  // middle.
  p.moveTo({4.0, 14.0});
  p.lineTo({6.0, 14.0});
  p.curveTo({12.0, 19.5}, {6.0, 17.3}, {8.8, 19.5});
  p.curveTo({18.0, 14.0}, {15.2, 19.5}, {18.0, 17.3});
  p.lineTo({20.0, 14.0});
  p.curveTo({12.0, 22.0}, {20.0, 18.7}, {16.5, 22.0});
  p.curveTo({4.0, 14.0}, {7.5, 22.0}, {4.0, 18.7});
  p.closePath();
  p.yrUsesEvenOddFillRule(true);
  return p;
}
