/*
 * Fills a faint rounded track over the whole view, then a rounded level from its left edge, sized
 * as a percentage of the width.
 */
#include "common/kit/VKMMiniProgressbar.h"

#include "platform/gui/Color.h"

#include <cmath>

VKMMiniProgressbar::VKMMiniProgressbar(QWidget* parent) : tv::View(parent) {}

VKMMiniProgressbar::VKMMiniProgressbar(const QRectF& frame, QWidget* parent) : VKMMiniProgressbar(parent) {
  setFrame(frame);
}

void VKMMiniProgressbar::setProgressValue(float value) {
  if (value == progressValue_) return;
  progressValue_ = value;
  setNeedsDisplay(true);
}

void VKMMiniProgressbar::setInnerColor(const QColor& color) {
  innerColor_ = color;
  setNeedsDisplay(true);
}

void VKMMiniProgressbar::drawRect(tv::Painter& painter, const QRectF&) {
  painter.save();
  QRectF level = bounds();
  // Rounded up to whole points, so a small level still shows: 1 on a 50-point bar gives 0.5, drawn
  // as 1.
  level.setWidth(std::ceil(double(progressValue_) * level.width() / 100.0));
  painter.fill(tv::BezierPath::roundedRect(bounds(), 2, 2), QColor(0, 0, 0, 51));
  QColor color = innerColor_;
  // The limit is strict: 9.9 turns red, 10 keeps innerColor.
  if (progressValue_ < 10 && isProgressHasAlertColor_) {
    color = tv::systemColors::red();
    color.setAlphaF(0.9f);
  }
  painter.fill(tv::BezierPath::roundedRect(level, 2, 2), color);
  painter.restore();
}
