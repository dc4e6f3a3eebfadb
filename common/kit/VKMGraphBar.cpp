/*
 * Draws the newest samples of a data source as bars gathered in one path, scaled vertically so
 * that the set maximum reaches the view's height. The whole-number width drives the rest:
 * initVariables records it and sizes the source, and from then on setFrame resizes the source when
 * that width changes. The source may be set before or after initVariables; whichever comes second
 * does the sizing.
 */
#include "common/kit/VKMGraphBar.h"

#include <algorithm>
#include <cmath>

VKMGraphBar::VKMGraphBar(QWidget* parent) : tv::View(parent) { path_.reserve(1024); }

VKMGraphBar::VKMGraphBar(const QRectF& frame, QWidget* parent) : VKMGraphBar(parent) { setFrame(frame); }

void VKMGraphBar::setGraphObject(VKMGraphDataSource* source) {
  graphObject_.set(source);
  if (maxSize_ > 0) graphObject_.ensureSize(seriesLength());
}

void VKMGraphBar::awakeFromNib() {
  if (colorObject_) {
    setGraphColor(colorObject_->windowGraphBlueColor());
    connect(colorObject_, &VKMColor::windowGraphBlueColorChanged, this,
            [this] { setGraphColor(colorObject_->windowGraphBlueColor()); });
  }
  initVariables();
}

// Keeps requests within the range a source accepts: width 0 gives 1, width 2000 gives 350.
qint64 VKMGraphBar::seriesLength() const { return std::clamp<qint64>(maxSize_, 1, VKMGraphDataSource::kCapacity); }

void VKMGraphBar::initVariables() {
  maxSize_ = int(bounds().width());
  setUp_ = true;
  setAccessibilityElement(QStringLiteral("AXGrowArea"), tv::mainBundleLocalizedString(QStringLiteral("AccessGraph")));
  if (maxSize_ > 0) graphObject_.ensureSize(seriesLength());
}

void VKMGraphBar::setFrame(const QRectF& frame) {
  tv::View::setFrame(frame);
  const int width = int(frame.width());
  // A graph that once shrank to nothing still follows its width afterwards.
  if (setUp_ && width != maxSize_) {
    maxSize_ = width;
    updateArrayDueToWidthChange();
  }
}

void VKMGraphBar::updateArrayDueToWidthChange() { graphObject_.resize(seriesLength()); }

void VKMGraphBar::setMaxValue(float value) {
  maxValue_ = value;
  // A maximum of zero or less keeps the previous scale, which avoids dividing by zero. Height 40
  // and maximum 100 give 0.4.
  if (value > 0) scale_ = float(bounds().height() / value);
}

tv::BezierPath& VKMGraphBar::bar(tv::BezierPath& path, float value, float position) const {
  // Bars start 5 apart and are 4 wide, so position 3 spans x 15 to 19 and leaves a gap of 1.
  const double x = double(position) * 5.0;
  const double v = value;
  path.moveTo(QPointF(x, 0));
  path.lineTo(QPointF(x + 4, 0));
  path.appendArc(QPointF(x + 3, v - 1), 1, 0, 90);
  path.appendArc(QPointF(x + 1, v - 1), 1, 90, 180);
  path.closePath();
  return path;
}

tv::BezierPath& VKMGraphBar::addPointToBezier(tv::BezierPath& path, const QPointF* points) const {
  if (!points || maxSize_ <= 0) return path;
  const qint64 n = seriesLength();
  for (qint64 i = 0; i < n; ++i) path.lineTo(points[i]);
  return path;
}

void VKMGraphBar::updateGraph(tv::Painter& painter) {
  scaleCoeffAsPerGraphType1_ = 1;
  yPosAsPerGraphType1_ = 0;
  VKMGraphDataSource* source = graphObject_.get();
  // The scale stays 0 until a positive maximum arrives, so nothing is drawn before then.
  if (!source || maxSize_ <= 0 || scale_ == 0 || !std::isfinite(scale_)) return;
  // The loop below takes the newest value from index n - 1, so the source must have its size
  // before its points are read.
  graphObject_.ensureSize(seriesLength());
  const QPointF* points = source->arrayToDisplay();
  if (!points) return;
  const qint64 m = maxSize_;
  const qint64 n = seriesLength();
  const qint64 q = m / 5;
  path_.removeAllPoints();
  path_.moveTo(QPointF(0, 0));
  // The newest value stands at position q; a graph wider than the data shows
  // only as many bars as the data holds, against the right edge.
  for (qint64 k = 1; k <= q + 1; ++k) {
    // At width 2000, n is 350 and q is 400: index 349 lands at position 400, index 0 at position
    // 51, and the loop ends there.
    const qint64 index = n - k;
    if (index < 0) break;
    bar(path_, float(points[index].y()), float(q + 1 - k));
  }
  painter.save();
  painter.translate(0, yPosAsPerGraphType1_);
  painter.scale(1, scaleCoeffAsPerGraphType1_ * scale_);
  painter.fill(path_, graphColor_);
  painter.restore();
}

void VKMGraphBar::drawRect(tv::Painter& painter, const QRectF&) { updateGraph(painter); }
