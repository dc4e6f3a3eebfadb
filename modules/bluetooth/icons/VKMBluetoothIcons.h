#pragma once
// The Bluetooth device glyphs: one vector path per icon type in a 46-unit
// design square (y up), rendered on demand into a new 184 x 184 image, black
// on transparent, which callers tint. Nothing is cached.
#include "platform/gui/BezierPath.h"
#include "platform/gui/Image.h"

class VKMBluetoothIcons {
 public:
  static constexpr int kImagePixels = 184;
  static constexpr int kLastType = 33;

  // The glyph of an icon type (1 to 33); any other value gives the generic one.
  static tv::Image iconForDeviceType(int type);
  static tv::Image iconForModuleStatusBar();
  // Renders any path of the design space; no path gives a clear image.
  static tv::Image iconImageForBezierPath(const tv::BezierPath* path);
  // The path of a type as iconForDeviceType chooses it (generic fallback included).
  static tv::BezierPath bezierPathForDeviceType(int type);

  static tv::BezierPath bezierPathForAirpod();
  static tv::BezierPath bezierPathForEarbuds2();
  static tv::BezierPath bezierPathForEarbuds3();
  static tv::BezierPath bezierPathForEarbuds4();
  static tv::BezierPath bezierPathForBeats();
  static tv::BezierPath bezierPathForGenericHeadset();
  static tv::BezierPath bezierPathForHeadset2();
  static tv::BezierPath bezierPathForHeadset3();
  static tv::BezierPath bezierPathForHeadset4();
  static tv::BezierPath bezierPathForGenericSpeaker();
  static tv::BezierPath bezierPathForSpeaker2();
  static tv::BezierPath bezierPathForSpeaker3();
  static tv::BezierPath bezierPathForGenericMouse();
  static tv::BezierPath bezierPathForMouse2();
  static tv::BezierPath bezierPathForMouse3();
  static tv::BezierPath bezierPathForGenericGamepad();
  static tv::BezierPath bezierPathForGamepad2();
  static tv::BezierPath bezierPathForGenericKeyboard();
  static tv::BezierPath bezierPathForKeyboard2();
  static tv::BezierPath bezierPathForiPhone1();
  static tv::BezierPath bezierPathForiPhone2();
  static tv::BezierPath bezierPathForiPad1();
  static tv::BezierPath bezierPathForiPad2();
  static tv::BezierPath bezierPathForWatch1();
  static tv::BezierPath bezierPathForWatch2();
  static tv::BezierPath bezierPathForTrackpad1();
  static tv::BezierPath bezierPathForTrackpad2();
  static tv::BezierPath bezierPathForDrawingTablet1();
  static tv::BezierPath bezierPathForDrawingTablet2();
  static tv::BezierPath bezierPathForDrawingTablet3();
  static tv::BezierPath bezierPathForMicrophone();
  static tv::BezierPath bezierPathForAirpodPro();
  static tv::BezierPath bezierPathForLapTop();
  static tv::BezierPath bezierPathForGeneric();
  static tv::BezierPath bezierPathForStatusBarIcon();
};
