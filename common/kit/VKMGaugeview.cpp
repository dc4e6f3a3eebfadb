/*
 * Draws one percentage as a bar, pie, ring or small history graph, and keeps the samples that the
 * graph needs. The type setter picks the width and, for the graph, starts an empty history; from
 * then on each new value is appended to it as well as stored. Samples stay in value units and are
 * scaled to points only while painting, so a new maximum rescales old samples without rewriting
 * them. In a refresh with two series the second value goes first, because the first value's setter
 * combines both maxima and asks for the redraw.
 */
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMGraphDataSource.h"

#include "common/kit/YRBezierPath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kOffset = 4.0;  // the bar and the mini graph stand 4 points up
// The middle of the 16-point circle whose top or bottom edge lies at y 3: 3 + 8 = 11.
constexpr QPointF kCenter(8, 11);
}  // namespace

VKMGaugeview::VKMGaugeview(QWidget* parent) : tv::View(parent) { path_.reserve(kHistoryCapacity + 4); }

VKMGaugeview::VKMGaugeview(const QRectF& frame, QWidget* parent) : VKMGaugeview(parent) { setFrame(frame); }

// The order follows the gauge types from 1 on, so a list index plus one is the type.
QStringList VKMGaugeview::gaugeListAvailable() {
  return {QStringLiteral("Bar"), QStringLiteral("Pie chart"), QStringLiteral("Circular chart"),
          QStringLiteral("Graph")};
}

void VKMGaugeview::setGaugeDefinedType(int type) {
  gaugeDefinedType_ = type;
  QRectF f = frame();
  // Cleared for each type and set again only for the graph; otherwise a bar chosen after a graph
  // would go on appending samples. Choosing type 4 again also empties the history.
  isGraphActive_ = false;
  switch (type) {
    case 1:
      f.setWidth(6.0);
      break;
    case 2:
    case 3:
      f.setWidth(16.0);
      break;
    case 4:
      f.setWidth(20.0);
      isGraphActive_ = true;
      initGaugeGraphWithWidth(20.0f);
      break;
    default:
      break;
  }
  setFrame(f);
  setNeedsDisplay(true);
}

void VKMGaugeview::setGraphDefinedType(int type) {
  graphDefinedType_ = type;
  setNeedsDisplay(true);
}

void VKMGaugeview::setCurrentValue(float value) {
  // An unchanged value is still a new sample here, so the graph branch comes before the equality
  // test.
  if (isGraphActive_) {
    currentValue_ = value;
    addNewGraphValue(value);
    setNeedsDisplay(true);
    return;
  }
  if (value == currentValue_) return;
  currentValue_ = value;
  setNeedsDisplay(true);
}

void VKMGaugeview::setCurrentValue2(float value) {
  // The second series shows at the next redraw, which the first value asks for.
  if (isGraphActive_) {
    currentValue2_ = value;
    addNewGraphValue2(value);
  } else if (value != currentValue2_) {
    currentValue2_ = value;
  }
}

// Zero and negative maxima are ignored, which avoids a division by zero and keeps the last usable
// scale. A maximum of 50 gives 15 / 50 = 0.3 points per unit. Both scales are set, so a separate
// scale for the second series needs setMaxValue2 afterwards.
void VKMGaugeview::setMaxValue(float value) {
  if (value <= 0) return;
  maxValue_ = value;
  scale_ = maxHeight() / value;
  scale2_ = maxHeight() / value;
}

void VKMGaugeview::setMaxValue2(float value) {
  if (value <= 0) return;
  maxValue2_ = value;
  scale2_ = maxHeight() / value;
}

void VKMGaugeview::setInnerColor(const QColor& color) {
  if (color == innerColor_) return;
  innerColor_ = color;
  setNeedsDisplay(true);
}

void VKMGaugeview::setOuterColor(const QColor& color) {
  if (color == outerColor_) return;
  outerColor_ = color;
  setNeedsDisplay(true);
}

void VKMGaugeview::initGaugeGraphWithWidth(float width) {
  // The history is a fixed array: a wider gauge never reaches past it.
  maxSize_ = std::clamp(int(width), 0, kHistoryCapacity);
  // Until a maximum is set, 100 fills the height: 15 / 100 = 0.15 points per unit.
  scale_ = maxHeight() / 100.0f;
  scale2_ = maxHeight() / 100.0f;
  currentMaxValue_ = 0;
  currentMaxValue2_ = 0;
  for (int i = 0; i < maxSize_; ++i) {
    pointArray_[size_t(i)] = QPointF(i, 0);
    pointArray2_[size_t(i)] = QPointF(i, 0);
  }
}

// Moves the y values one slot left, drops the oldest and finds the maximum again from what
// remains, so a peak stops counting once it leaves the window. With three slots holding 10, 80,
// 30, appending 40 leaves 80, 30, 40 and a maximum of 80; appending 20 then leaves 30, 40, 20 and
// 40.
void VKMGaugeview::addNewGraphValue(float value) {
  const int n = maxSize_;
  if (n <= 0) return;
  currentMaxValue_ = 0;
  for (int i = 1; i < n; ++i) {
    const double y = pointArray_[size_t(i)].y();
    pointArray_[size_t(i - 1)].setY(y);
    currentMaxValue_ = std::max(currentMaxValue_, float(y));
  }
  currentMaxValue_ = std::max(currentMaxValue_, value);
  // The x is n, not n - 1, so the newest sample reaches the right edge.
  pointArray_[size_t(n - 1)] = QPointF(n, value);
  // With a dynamic maximum both series share one scale, set by the larger peak.
  currentMaxValue_ = std::max(currentMaxValue_, currentMaxValue2_);
  if (isMaxValueDynamic_) setMaxValue(currentMaxValue_);
}

void VKMGaugeview::addNewGraphValue2(float value) {
  const int n = maxSize_;
  if (n <= 0) return;
  currentMaxValue2_ = 0;
  for (int i = 1; i < n; ++i) {
    const double y = pointArray2_[size_t(i)].y();
    pointArray2_[size_t(i - 1)].setY(y);
    currentMaxValue2_ = std::max(currentMaxValue2_, float(y));
  }
  currentMaxValue2_ = std::max(currentMaxValue2_, value);
  pointArray2_[size_t(n - 1)] = QPointF(n, value);
}

void VKMGaugeview::drawRect(tv::Painter& painter, const QRectF&) {
  switch (gaugeDefinedType_) {
    case 1:
      updateGaugeSimple(painter);
      break;
    case 2:
      updateGaugePie(painter);
      break;
    case 3:
      updateGaugeRing(painter);
      break;
    case 4:
      updateGaugeGraph(painter);
      break;
    default:
      break;
  }
}

void VKMGaugeview::updateGaugeSimple(tv::Painter& painter) {
  const double h = maxHeight();
  // Rounded up to whole points: 50 gives 7.5 and so 8, and a value of 1 still shows one point.
  const double fill = std::ceil(double(currentValue_ / 100.0f * maxHeight()));
  const double w = bounds().width();
  painter.fill(tv::BezierPath::roundedRect(QRectF(0, kOffset, w, h), 2.0, 2.0), outerColor_);
  painter.fill(tv::BezierPath::roundedRect(QRectF(0, kOffset, w, fill), 2.0, 2.0), innerColor_);
}

void VKMGaugeview::updateGaugePie(tv::Painter& painter) {
  painter.fill(tv::BezierPath::oval(QRectF(0, 3, 16, 16)), outerColor_);
  tv::BezierPath slice;
  slice.moveTo(kCenter);
  slice.appendTrimmedArc(kCenter, 8, 90, double(currentValue_) / 100.0);
  slice.lineTo(kCenter);
  painter.fill(slice, innerColor_);
}

void VKMGaugeview::updateGaugeRing(tv::Painter& painter) {
  tv::BezierPath track;
  // A 3-point line around radius 6.5 covers radii 5 to 8, so the ring has the same outer size as
  // the pie.
  track.appendArc(kCenter, 6.5, 0, 360);
  track.setLineWidth(3.0);
  painter.stroke(track, outerColor_);
  tv::BezierPath arc;
  arc.appendTrimmedArc(kCenter, 6.5, 90, double(currentValue_) / 100.0);
  arc.setLineWidth(3.0);
  arc.setLineCapStyle(Qt::RoundCap);
  painter.stroke(arc, innerColor_);
}

void VKMGaugeview::fillSeries(tv::Painter& painter, const std::array<QPointF, kHistoryCapacity>& points, float base,
                              float factor, const QColor& color) {
  painter.save();
  // The offset is applied before the scale, so it stays in points while the samples are scaled
  // from value units.
  painter.translate(0, kOffset + double(base));
  painter.scale(1, double(factor));
  path_.removeAllPoints();
  path_.moveTo(QPointF(0, 0));
  for (int i = 0; i < maxSize_; ++i) path_.lineTo(points[size_t(i)]);
  // Returns to the baseline at the right edge, so that closing the path fills the area under the
  // samples.
  path_.lineTo(QPointF(maxSize_, 0));
  path_.closePath();
  painter.fill(path_, color);
  painter.restore();
}

void VKMGaugeview::updateGaugeGraph(tv::Painter& painter) {
  const float h = maxHeight();
  const double w = bounds().width();
  painter.save();
  painter.clip(YRBezierPath::bezierPathWithRoundedRectCornerRadius(QRectF(0, kOffset, w, h), 2.0f));
  painter.fillRect(QRectF(0, kOffset, w, h), outerColor_);
  // Sets the offset and factor of both series for this height, so it has to run before they are
  // filled.
  applyGraphType(graphDefinedType_, h, yPosAsPerGraphType1_, scaleCoeffAsPerGraphType1_, yPosAsPerGraphType2_,
                 scaleCoeffAsPerGraphType2_);
  fillSeries(painter, pointArray_, yPosAsPerGraphType1_, scaleCoeffAsPerGraphType1_ * scale_, innerColor_);
  if (graphDefinedType_ != 0)
    fillSeries(painter, pointArray2_, yPosAsPerGraphType2_, scaleCoeffAsPerGraphType2_ * scale2_, innerColor2_);
  painter.restore();
}
