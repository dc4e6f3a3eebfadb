/*
 * Stores each setting and passes it to whichever of the two glyphs it concerns. Setters may run
 * before the glyphs exist: the value is then only stored, and initVariables hands shape and
 * colours over once it has made them. Repainting is left to the glyphs' own setters.
 */
#include "common/kit/VKMMenubarIndicatorsView.h"

VKMMenubarIndicatorsView::VKMMenubarIndicatorsView(QWidget* parent) : tv::View(parent) {}

VKMMenubarIndicatorsView::VKMMenubarIndicatorsView(const QRectF& frame, QWidget* parent)
    : VKMMenubarIndicatorsView(parent) {
  setFrame(frame);
}

void VKMMenubarIndicatorsView::initVariables() {
  // Removes the glyphs of an earlier call, so waking twice doesn't stack a second pair. On the
  // first call both pointers are null and delete does nothing.
  delete upArrow_.data();
  delete downArrow_.data();
  // The down glyph covers y 0 to 6 and the up glyph 9 to 15, leaving a gap of 3 points.
  downArrow_ = newIndicator(QRectF(0, 0, 8, 6));
  upArrow_ = newIndicator(QRectF(0, 9, 8, 6));
  addSubview(upArrow_);
  addSubview(downArrow_);
  upArrow_->setFrame(QRectF(0, 9, 8, 6));
  downArrow_->setFrame(QRectF(0, 0, 8, 6));
  upArrow_->setArrowDirection(1);
  downArrow_->setArrowDirection(0);
  // Values given before waking reach the new glyphs; modes and levels do not.
  setIndicatorShape(indicatorShape_);
  setUpDownIconColor(upDownIconColor_);
  setUpArrowColor(upArrowColor_);
  setDownArrowColor(downArrowColor_);
}

void VKMMenubarIndicatorsView::setIndicatorShape(int shape) {
  indicatorShape_ = shape;
  if (upArrow_) upArrow_->setIndicatorShape(shape);
  if (downArrow_) downArrow_->setIndicatorShape(shape);
}

void VKMMenubarIndicatorsView::setUpDownIconColor(const QColor& color) {
  upDownIconColor_ = color;
  if (upArrow_) upArrow_->setUpDownIconColor(color);
  if (downArrow_) downArrow_->setUpDownIconColor(color);
}

void VKMMenubarIndicatorsView::setUpArrowColor(const QColor& color) {
  upArrowColor_ = color;
  if (upArrow_) upArrow_->setUpArrowColor(color);
}

void VKMMenubarIndicatorsView::setDownArrowColor(const QColor& color) {
  downArrowColor_ = color;
  if (downArrow_) downArrow_->setDownArrowColor(color);
}

void VKMMenubarIndicatorsView::setUploadColorPower(float power) {
  if (power == uploadColorPower_) return;
  uploadColorPower_ = power;
  if (upArrow_) upArrow_->setUploadColorPower(power);
}

void VKMMenubarIndicatorsView::setDownloadColorPower(float power) {
  if (power == downloadColorPower_) return;
  downloadColorPower_ = power;
  if (downArrow_) downArrow_->setDownloadColorPower(power);
}

// Each glyph has its own mode, unlike the shared shape and base colour, and the mode is forwarded
// even when unchanged.
void VKMMenubarIndicatorsView::setIsUsingColoredUPArrow(int mode) {
  isUsingColoredUPArrow_ = mode;
  if (upArrow_) upArrow_->setIsUsingColoredArrow(mode);
}

void VKMMenubarIndicatorsView::setIsUsingColoredDOWNArrow(int mode) {
  isUsingColoredDOWNArrow_ = mode;
  if (downArrow_) downArrow_->setIsUsingColoredArrow(mode);
}
