#pragma once
// Twenty-four small vector glyphs in a 24-unit box (origin lower left, y up;
// the anchor, 23, alone is drawn y down), addressed by an index. Every call
// builds a new path the caller owns; nothing is cached. The about panel's link
// buttons draw the circle (18) as their body and one of 19 to 22 on it.
#include "common/kit/YRBezierPath.h"

#include <cstdint>
#include <optional>

class YRMiniIconsPaths {
 public:
  // The glyph of `index`, or none outside 0 to 23 (negative indexes included).
  static std::optional<YRBezierPath> bezierPathFor(int32_t index);

  static YRBezierPath bezierPathForWinterTime();  // 0: a snowflake with a clock hand at its centre
  static YRBezierPath bezierPathForWinterSummer();  // 1: a sun with rays whose disc holds a clock hand (even-odd)
  static YRBezierPath bezierPathForPen();  // 2: a pencil pointing to the lower left (even-odd)
  static YRBezierPath bezierPathForHome();  // 3: a house with a chimney and a door (even-odd)
  static YRBezierPath bezierPathForCalendar();  // 4: a header band over twelve day cells
  static YRBezierPath bezierPathForTrash();  // 5: a waste bin with a lid and three slots (even-odd)
  static YRBezierPath bezierPathForSunSet();  // 6: a half sun on the horizon, an arrow down at it
  static YRBezierPath bezierPathForSunRise();  // 7: a half sun on the horizon, an arrow up from it
  static YRBezierPath bezierPathForMostlySunny();  // 8: a sun with eight rays (even-odd)
  static YRBezierPath bezierPathForClearNight();  // 9: a crescent moon with two stars
  static YRBezierPath bezierPathForShare();  // 10: an open box with an arrow leaving it upward
  static YRBezierPath bezierPathForGear();  // 11: a cog with a small triangle at its upper right (reaches x 25.96)
  static YRBezierPath bezierPathForMore();  // 12: three dots in a row (even-odd)
  static YRBezierPath bezierPathForCalendarToday();  // 13: a blank calendar page with two binding rings
  static YRBezierPath bezierPathForArrow();  // 14: a right-pointing chevron at the left (even-odd)
  static YRBezierPath bezierPathForArrowBackiOS();  // 15: the same chevron at the right (even-odd)
  static YRBezierPath bezierPathForArrowOpenClose();  // 16: a solid right-pointing triangle (even-odd)
  static YRBezierPath bezierPathForArrowOpenCloseiOS();  // 17: a right-pointing chevron near the centre (even-odd)
  static YRBezierPath bezierPathForCircle();  // 18: the circle filling the box
  static YRBezierPath bezierPathForFacebook();  // 19: a lower-case f
  static YRBezierPath bezierPathForTwitter();  // 20: a bird
  static YRBezierPath bezierPathForNubrix();  // 21: the product's mark: a weather vane
  static YRBezierPath bezierPathForAppStore();  // 22: an A of three strokes
  static YRBezierPath bezierPathForAnchor();  // 23: an anchor, y down (even-odd)
};
