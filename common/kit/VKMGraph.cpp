/*
 * Paints the history of a data source as filled areas and keeps the source's length in step with
 * the view's width. Setup through initVariables reads the width and turns on the tracking of later
 * width changes; sources may be set before or after it. At each redraw the maximum is refreshed
 * first if it is dynamic, then the source is chosen and sized, and only then are its samples read
 * and filled.
 */
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphDataSource.h"

#include <algorithm>
#include <cmath>

VKMGraph::VKMGraph(QWidget* parent) : tv::View(parent) { path_.reserve(int(VKMGraphDataSource::kCapacity) + 4); }

VKMGraph::VKMGraph(const QRectF& frame, QWidget* parent) : VKMGraph(parent) { setFrame(frame); }

void VKMGraph::setGraphObject(VKMGraphDataSource* source) {
  graphObject_.set(source);
  // Before initVariables the width is still unknown, so sizing is left to that method.
  if (maxSize_ > 0) graphObject_.ensureSize(seriesLength());
}

void VKMGraph::setExternGraphObject(VKMGraphDataSource* source) {
  externGraphObject_.set(source);
  if (maxSize_ > 0) externGraphObject_.ensureSize(seriesLength());
}

// The colour object must be set before this runs, as the colours are read and followed from here.
// The graph is the context of both connections, so they end with it.
void VKMGraph::awakeFromNib() {
  if (colorObject_) {
    setGraphColor(colorObject_->windowGraphBlueColor());
    setGraphColor2(colorObject_->windowGraphBlueColor2());
    connect(colorObject_, &VKMColor::windowGraphBlueColorChanged, this,
            [this] { setGraphColor(colorObject_->windowGraphBlueColor()); });
    connect(colorObject_, &VKMColor::windowGraphBlueColor2Changed, this,
            [this] { setGraphColor2(colorObject_->windowGraphBlueColor2()); });
  }
  initVariables();
}

// Gives 1 even for a width of 0, which is why callers that need a real width test maxSize_ first.
qint64 VKMGraph::seriesLength() const { return std::clamp<qint64>(maxSize_, 1, VKMGraphDataSource::kCapacity); }

void VKMGraph::initVariables() {
  maxSize_ = int(bounds().width());
  setUp_ = true;
  setAccessibilityElement(QStringLiteral("AXGrowArea"), tv::mainBundleLocalizedString(QStringLiteral("AccessGraph")));
  // A source still at another size (a nib-made buffer holds 350 points) would
  // show its oldest samples; give it this graph's size now.
  if (maxSize_ > 0) {
    graphObject_.ensureSize(seriesLength());
    externGraphObject_.ensureSize(seriesLength());
  }
}

void VKMGraph::setFrame(const QRectF& frame) {
  tv::View::setFrame(frame);
  // Only a change of the sample count discards the history; a move does not.
  const int width = int(frame.width());
  // A graph that once shrank to nothing still follows its width afterwards.
  if (setUp_ && width != maxSize_) {
    maxSize_ = width;
    updateArrayDueToWidthChange();
  }
}

void VKMGraph::updateArrayDueToWidthChange() {
  graphObject_.resize(seriesLength());
  externGraphObject_.resize(seriesLength());
}

void VKMGraph::setMaxValue(float value) {
  maxValue_ = value;
  // A maximum of 0 is stored but leaves the scales alone, avoiding a division by zero. A height of
  // 60 and a maximum of 120 give 0.5 points per unit.
  if (value > 0) {
    scale_ = float(bounds().height() / value);
    scale2_ = scale_;
  }
}

void VKMGraph::updateMax() {
  VKMGraphDataSource* own = graphObject_.get();
  setMaxValue(own ? own->maxValue() : 0.0f);
}

tv::BezierPath& VKMGraph::addPointToBezier(tv::BezierPath& path, const QPointF* points) const {
  if (!points || maxSize_ <= 0) return path;
  const qint64 n = seriesLength();
  for (qint64 i = 0; i < n; ++i) path.lineTo(points[i]);
  return path;
}

void VKMGraph::fillSeries(tv::Painter& painter, const QPointF* points, float base, float factor, const QColor& color) {
  // The scale is 0 until a positive maximum arrives, so nothing is filled before then.
  if (!points || maxSize_ <= 0 || factor == 0 || !std::isfinite(factor)) return;
  const qint64 n = seriesLength();
  path_.removeAllPoints();
  path_.moveTo(QPointF(0, 0));
  addPointToBezier(path_, points);
  path_.lineTo(QPointF(double(n), 0));
  path_.closePath();
  painter.save();
  // Graphs wider than a series keep the newest sample on the right edge.
  painter.translate(double(std::max<qint64>(0, maxSize_ - n)), base);
  painter.scale(1, factor);
  painter.fill(path_, color);
  painter.restore();
}

void VKMGraph::updateGraph(tv::Painter& painter) {
  if (isMaxValueDynamic_) updateMax();
  const float h = float(bounds().height());
  // The extern source wins over the graph's own when both are set.
  VKMGraphSourceRef& ref = externGraphObject_ ? externGraphObject_ : graphObject_;
  VKMGraphDataSource* source = ref.get();
  // Must come before the arrays are fetched, since fillSeries reads seriesLength() points from
  // them.
  if (source && maxSize_ > 0) ref.ensureSize(seriesLength());
  if (source && !VKMGraphDataSource::holdsHistory(*source)) return;
  // A source without a second series (the memory module's) keeps graph type 0.
  const QPointF* second = graphDefinedType_ != 0 && source ? source->arrayToDisplay2() : nullptr;
  applyGraphType(second ? graphDefinedType_ : 0, h, yPosAsPerGraphType1_, scaleCoeffAsPerGraphType1_,
                 yPosAsPerGraphType2_, scaleCoeffAsPerGraphType2_);
  fillSeries(painter, source ? source->arrayToDisplay() : nullptr, yPosAsPerGraphType1_,
             scaleCoeffAsPerGraphType1_ * scale_, graphColor_);
  if (second) fillSeries(painter, second, yPosAsPerGraphType2_, scaleCoeffAsPerGraphType2_ * scale2_, graphColor2_);
}

void VKMGraph::drawRect(tv::Painter& painter, const QRectF&) { updateGraph(painter); }
