/*
 * Draws a battery glyph at fixed coordinates from the stored charge and colours. The setters here
 * store a value and ask for a redraw; drawRect then paints nub, outline and level, taking the
 * level's width from levelWidth.
 */
#include "common/kit/VKMBatteryBar.h"

#include "platform/gui/Color.h"

#include <cmath>

VKMBatteryBar::VKMBatteryBar(QWidget* parent) : tv::View(parent) {}

VKMBatteryBar::VKMBatteryBar(const QRectF& frame, QWidget* parent) : VKMBatteryBar(parent) { setFrame(frame); }

void VKMBatteryBar::setProgressValue(float value) {
  if (value == progressValue_) return;
  progressValue_ = value;
  setNeedsDisplay(true);
}

void VKMBatteryBar::setInnerColor(const QColor& color) {
  innerColor_ = color;
  setNeedsDisplay(true);
}

void VKMBatteryBar::setBorderColor(const QColor& color) {
  borderColor_ = color;
  setNeedsDisplay(true);
}

float VKMBatteryBar::levelWidth() const {
  // Rounds up to whole points: 50 gives 6.5, so 7; 5 gives 0.65, which rounds to 1 and is raised
  // to 2 by the last return. -1 gives -0.13, which rounds to zero.
  const float w = std::ceil(13.0f * progressValue_ / 100.0f);
  if (w >= 2 || progressValue_ == 0 || progressValue_ == -1) return w;
  return 2;
}

void VKMBatteryBar::drawRect(tv::Painter& painter, const QRectF&) {
  painter.save();
  tv::BezierPath nub;
  nub.moveTo(QPointF(18, 3));
  nub.curveTo(QPointF(19.5, 5), QPointF(18.83, 3), QPointF(19.5, 3.9));
  nub.curveTo(QPointF(18, 7), QPointF(19.5, 6.1), QPointF(18.83, 7));
  nub.curveTo(QPointF(18, 5), QPointF(18, 6.5), QPointF(18, 6.1));
  nub.curveTo(QPointF(18, 3), QPointF(18, 3.9), QPointF(18, 3.9));
  nub.closePath();
  painter.fill(nub, borderColor_);

  tv::BezierPath body = tv::BezierPath::roundedRect(QRectF(0.5, 0.5, 16, 9), 2, 2);
  body.setLineWidth(1);
  painter.stroke(body, borderColor_);

  QColor color = innerColor_;
  // 0 and -1 are below 11 too, but their width is zero, so no red shows.
  if (progressValue_ < 11 && isProgressHasAlertColor_) {
    color = tv::systemColors::red();
    color.setAlphaF(alertAlpha_);
  }
  const float width = levelWidth();
  if (width > 0) painter.fill(tv::BezierPath::roundedRect(QRectF(2, 2, width, 6), 1, 1), color);
  painter.restore();
}
