/*
 * Builds a row of gauges side by side and passes settings and values on to them. Setters for the
 * whole row store what they get before forwarding it, which lets a rebuild bring new gauges to the
 * same settings. Calls for a single gauge go through one lookup that turns a bad index into no
 * action. Gauge types change widths, so setting one ends with a new layout, which also resizes the
 * row.
 */
#include "common/kit/VKMGaugeViewMultiple.h"

VKMGaugeViewMultiple::VKMGaugeViewMultiple(QWidget* parent) : tv::View(parent) {}

VKMGaugeViewMultiple::VKMGaugeViewMultiple(const QRectF& frame, QWidget* parent) : VKMGaugeViewMultiple(parent) {
  setFrame(frame);
}

void VKMGaugeViewMultiple::setNumberOfGauges(qint64 count) {
  // Tested before the list is cleared, because afterwards the old gauges could no longer be seen.
  // Once true the flag stays true, even after a rebuild to zero gauges.
  if (!unitGaugeViews_.isEmpty()) isGaugeAlreadyBuiltOnce_ = true;
  numberOfGauges_ = count;
  isReconfiguring_ = true;
  unitGaugeViews_.clear();
  for (QWidget* sub : subviews()) delete sub;
  const double height = frame().height();
  for (qint64 i = 0; i < count; ++i) {
    auto* gauge = new VKMGaugeview(QRectF(0, 0, 1.0, height));
    unitGaugeViews_.append(gauge);
    addSubview(gauge);
  }
  reLayoutGauge();
  if (isGaugeAlreadyBuiltOnce_) {
    setInnerColor(innerColor_);
    setInnerColor2(innerColor2_);
    setOuterColor(outerColor_);
    setIsMaxValueDynamic(isMaxValueDynamic_);
    setGraphDefinedType(graphDefinedType_);
    setGaugeDefinedType(gaugeDefinedType_);
  }
  isReconfiguring_ = false;
}

void VKMGaugeViewMultiple::reLayoutGauge() {
  float x = 0;
  // Three gauges 6 wide stand at 0, 7 and 14; x ends at 21, and taking off the last gap gives a
  // row width of 20.
  for (VKMGaugeview* gauge : unitGaugeViews_) {
    gauge->setFrameOrigin(QPointF(x, 0));
    x = float(x + gauge->frame().width()) + 1.0f;
  }
  setFrameSize(QSizeF(double(x) - 1, frame().height()));
}

void VKMGaugeViewMultiple::setInnerColor(const QColor& color) {
  innerColor_ = color;
  for (VKMGaugeview* g : unitGaugeViews_) g->setInnerColor(color);
}

void VKMGaugeViewMultiple::setInnerColor2(const QColor& color) {
  innerColor2_ = color;
  for (VKMGaugeview* g : unitGaugeViews_) g->setInnerColor2(color);
}

void VKMGaugeViewMultiple::setOuterColor(const QColor& color) {
  outerColor_ = color;
  for (VKMGaugeview* g : unitGaugeViews_) g->setOuterColor(color);
}

void VKMGaugeViewMultiple::setIsMaxValueDynamic(bool dynamic) {
  isMaxValueDynamic_ = dynamic;
  for (VKMGaugeview* g : unitGaugeViews_) g->setIsMaxValueDynamic(dynamic);
}

void VKMGaugeViewMultiple::setGaugeDefinedType(int type) {
  gaugeDefinedType_ = type;
  for (VKMGaugeview* g : unitGaugeViews_) g->setGaugeDefinedType(type);
  reLayoutGauge();
}

void VKMGaugeViewMultiple::setGraphDefinedType(int type) {
  graphDefinedType_ = type;
  for (VKMGaugeview* g : unitGaugeViews_) g->setGraphDefinedType(type);
  reLayoutGauge();
}

VKMGaugeview* VKMGaugeViewMultiple::gaugeAt(qint64 index, bool value) const {
  // While a rebuild fills the list it is shorter than the count, so both limits are checked.
  if (index < 0 || index >= numberOfGauges_ || index >= unitGaugeViews_.size()) return nullptr;
  if (value && isReconfiguring_) return nullptr;
  return unitGaugeViews_[index];
}

// Leaves the stored row colour alone, so the next setInnerColor or rebuild replaces this gauge's
// own colour.
void VKMGaugeViewMultiple::innerColor(const QColor& color, qint64 index) {
  if (VKMGaugeview* g = gaugeAt(index, false)) g->setInnerColor(color);
}

void VKMGaugeViewMultiple::currentValue(float value, qint64 index) {
  if (VKMGaugeview* g = gaugeAt(index, true)) g->setCurrentValue(value);
}

void VKMGaugeViewMultiple::currentValue2(float value, qint64 index) {
  if (VKMGaugeview* g = gaugeAt(index, true)) g->setCurrentValue2(value);
}

void VKMGaugeViewMultiple::maxValue(float value, qint64 index) {
  if (VKMGaugeview* g = gaugeAt(index, true)) g->setMaxValue(value);
}

void VKMGaugeViewMultiple::maxValue2(float value, qint64 index) {
  if (VKMGaugeview* g = gaugeAt(index, true)) g->setMaxValue2(value);
}
