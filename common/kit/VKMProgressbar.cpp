/*
 * Draws a level bar from a percentage: storing a new value asks for a redraw, and drawRect paints
 * the track, then the level over it in the colour fillColor picks.
 */
#include "common/kit/VKMProgressbar.h"

#include "platform/gui/Color.h"

#include <cmath>

VKMProgressbar::VKMProgressbar(QWidget* parent) : tv::View(parent) {}

VKMProgressbar::VKMProgressbar(const QRectF& frame, QWidget* parent) : VKMProgressbar(parent) { setFrame(frame); }

void VKMProgressbar::setProgressValue(float value) {
  if (value == progressValue_) return;
  progressValue_ = value;
  setNeedsDisplay(true);
}

void VKMProgressbar::setInnerColor(const QColor& color) {
  innerColor_ = color;
  setNeedsDisplay(true);
}

QColor VKMProgressbar::fillColor() const {
  if (isProgressHasAlertAndWarningColor_) {
    const float f = progressValue_ / 100.0f;
    // Alert is tested first, or a level above both limits would stop at the warning colour. With
    // limits 0.7 and 0.9, 85 becomes 0.85 and gives the warning colour, 95 the alert colour.
    if (f > alertValue_) return colorObject_ ? colorObject_->alertColor() : QColor();
    if (f > warningValue_) return colorObject_ ? colorObject_->warningColor() : QColor();
    return innerColor_;
  }
  if (progressValue_ < 10 && isProgressHasAlertColor_) {
    QColor red = tv::systemColors::red();
    red.setAlphaF(0.9f);
    return red;
  }
  return innerColor_;
}

void VKMProgressbar::drawTrack(tv::Painter& painter) const {
  painter.fill(tv::BezierPath::roundedRect(bounds(), 2, 2), QColor(0, 0, 0, 51));
}

void VKMProgressbar::drawRect(tv::Painter& painter, const QRectF&) {
  painter.save();
  QRectF level = bounds();
  // Rounding up keeps a tiny level visible: 0.4 percent of 100 points still fills 1 point.
  level.setWidth(std::ceil(double(progressValue_) * level.width() / 100.0));
  drawTrack(painter);
  painter.fill(tv::BezierPath::roundedRect(level, 2, 2), fillColor());
  painter.restore();
}
