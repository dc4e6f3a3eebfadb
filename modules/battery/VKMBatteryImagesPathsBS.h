#pragma once
// The vector drawings of the battery glyph (y upwards, in points), selected by
// an index from 0 to 17, and the images made from them: a bitmap at twice the
// canvas size, made a tv::Image of scale 2. Nothing is kept: every call builds
// anew (the glyph builder calls this once, at its creation).
#include "common/kit/YRBezierPath.h"
#include "platform/gui/Image.h"

#include <QColor>
#include <QRectF>

class VKMBatteryImagesPathsBS {
 public:
  VKMBatteryImagesPathsBS() = delete;

  // The path of an index; an empty path for any index outside 0 to 17.
  static YRBezierPath bezierPathFor(int index);
  static YRBezierPath bezierPathGeneric();
  // The canvas of an index: origin (0,0); 23 x 14 outside 0 to 15.
  static QRectF rectForBezierPath(int index);

  static YRBezierPath bezierPathClassicChargedAndPlugged();
  static YRBezierPath bezierPathClassicCharging();
  static YRBezierPath bezierPathClassicDeadCropped();
  static YRBezierPath bezierPathClassicEmpty();
  static YRBezierPath bezierPathClassicNone();
  static YRBezierPath ClassicLevelCapBL();
  static YRBezierPath ClassicLevelCapBM();
  static YRBezierPath ClassicLevelCapBR();
  static YRBezierPath bezierVerticalChargedAndPlugged();
  static YRBezierPath bezierVerticalCharging();
  static YRBezierPath bezierVerticalDeadCropped();
  static YRBezierPath bezierVerticalEmpty();
  static YRBezierPath bezierVerticalNone();
  static YRBezierPath VerticalLevelCapBT();
  static YRBezierPath VerticalLevelCapBM();
  static YRBezierPath VerticalLevelCapBB();
  static YRBezierPath bezierPathClassicChargedAndPluggedFront();
  static YRBezierPath bezierPathClassicChargingFront();

  // The path filled in `color` on its canvas.
  static tv::Image iconImageForBezierPath(int index, const QColor& color);
  static tv::Image iconImageForBezierPath(int index);
  // The background path at 40 % opacity under the foreground path, on the
  // background's canvas.
  static tv::Image iconImageForBackgroundBezierPath(int background, int foreground, const QColor& color);
  static tv::Image iconImageForBackgroundBezierPath(int background, int foreground);
};
