/*
 * Builds a row of equally wide graphs, each reading its own buffer from one shared set. The work
 * centres on setNumberOfGraphs: it sizes the buffers from the view's width, replaces the child
 * views, places them and hands them the stored settings, and layout calls it again after a width
 * change. The plain setters store their value for such rebuilds and pass it to the graphs now
 * present, whereas the indexed maxima reach one graph and are not stored.
 */
#include "common/kit/VKMGraphMultiple.h"

#include <cmath>

VKMGraphMultiple::VKMGraphMultiple(QWidget* parent) : tv::View(parent) {}

VKMGraphMultiple::VKMGraphMultiple(const QRectF& frame, QWidget* parent) : tv::View(parent) { setFrame(frame); }

void VKMGraphMultiple::awakeFromNib() {
  if (colorObject_) {
    setGraphColor(colorObject_->windowGraphBlueColor());
    setGraphColor2(colorObject_->windowGraphBlueColor2());
    connect(colorObject_, &VKMColor::windowGraphBlueColorChanged, this,
            [this] { setGraphColor(colorObject_->windowGraphBlueColor()); });
    connect(colorObject_, &VKMColor::windowGraphBlueColor2Changed, this,
            [this] { setGraphColor2(colorObject_->windowGraphBlueColor2()); });
  }
  setAccessibilityElement(QStringLiteral("AXGrowArea"),
                          tv::mainBundleLocalizedString(QStringLiteral("AccessMultiGraph")));
}

void VKMGraphMultiple::setNumberOfGraphs(qint64 n) {
  // Views from an earlier build mean this is a rebuild, and only then are the stored settings
  // handed to the new graphs below.
  if (!unitGraphViews_.isEmpty()) isGraphAlreadyBuiltOnce_ = true;
  numberOfGraphs_ = n;
  const qint64 gap = (n == 2 || n == 3) ? 15 : (n == 4 ? 10 : 5);
  gutGapBetweenGraphs_ = gap;
  // With width 200 and 4 graphs the gap is 10 and w is (200 - 30) / 4 = 42.5, so 42 points are
  // asked of each buffer.
  const float w = n > 0 ? (float(frame().width()) - float(n - 1) * float(gap)) / float(n) : 0.0f;
  if (graphObject_) {
    // The buffers are set up before the views, because each new view is given a pointer to one of
    // them.
    graphObject_->setNumberOfGraphs(n);
    graphObject_->setArrayMaxSize(std::isfinite(w) ? qint64(std::floor(w)) : 0);
  }

  isReconfiguring_ = true;
  // The list is emptied before the children are deleted, so that it never holds pointers to
  // deleted views.
  unitGraphViews_.clear();
  for (QWidget* sub : subviews()) delete sub;
  for (qint64 i = 0; i < n; ++i) {
    auto* graph = new VKMGraph(QRectF(0, 0, 1.0, frame().height()));
    graph->updateGraphObject(graphObject_ ? graphObject_->graphArrayAtIndex(i) : nullptr);
    unitGraphViews_.append(graph);
    addSubview(graph);
  }
  reLayoutGraph();
  if (isGraphAlreadyBuiltOnce_) {
    setMaxValue(maxValue_);
    setMaxValue2(maxValue2_);
    setGraphColor(graphColor_);
    setGraphColor2(graphColor2_);
    setIsMaxValueDynamic(isMaxValueDynamic_);
    setGraphDefinedType(graphDefinedType_);
  }
  isReconfiguring_ = false;
}

void VKMGraphMultiple::reLayoutGraph() {
  if (unitGraphViews_.isEmpty()) return;
  // The size the buffers really took sets the view width, not the computed one. Size 42 and gap 10
  // put the graphs at x 0, 52, 104 and 156; without buffers the views get no width.
  const qint64 size = graphObject_ ? graphObject_->arrayMaxSize() : 0;
  float x = 0;
  for (VKMGraph* graph : unitGraphViews_) {
    graph->setFrame(QRectF(x, 0, double(size), frame().height()));
    graph->initVariables();
    x += float(gutGapBetweenGraphs_ + size);
  }
  lastBoundsWidth_ = float(bounds().width());
}

void VKMGraphMultiple::layout() {
  tv::View::layout();
  if (numberOfGraphs_ > 0 && bounds().width() != double(lastBoundsWidth_)) setNumberOfGraphs(numberOfGraphs_);
}

void VKMGraphMultiple::setNeedsDisplay(bool needs) {
  tv::View::setNeedsDisplay(needs);
  for (VKMGraph* graph : unitGraphViews_) graph->setNeedsDisplay(needs);
}

void VKMGraphMultiple::setGraphColor(const QColor& color) {
  graphColor_ = color;
  for (VKMGraph* graph : unitGraphViews_) graph->setGraphColor(color);
}

void VKMGraphMultiple::setGraphColor2(const QColor& color) {
  graphColor2_ = color;
  for (VKMGraph* graph : unitGraphViews_) graph->setGraphColor2(color);
}

void VKMGraphMultiple::setGraphDefinedType(int type) {
  graphDefinedType_ = type;
  for (VKMGraph* graph : unitGraphViews_) graph->setGraphDefinedType(type);
}

void VKMGraphMultiple::setIsMaxValueDynamic(bool dynamic) {
  isMaxValueDynamic_ = dynamic;
  for (VKMGraph* graph : unitGraphViews_) graph->setIsMaxValueDynamic(dynamic);
}

void VKMGraphMultiple::setMaxValue(float value) {
  maxValue_ = value;
  for (VKMGraph* graph : unitGraphViews_) graph->setMaxValue(value);
}

void VKMGraphMultiple::setMaxValue2(float value) {
  maxValue2_ = value;
  for (VKMGraph* graph : unitGraphViews_) graph->setMaxValue2(value);
}

void VKMGraphMultiple::maxValue(float value, qint64 index) {
  // The count is assigned before the list is refilled, so the index is checked against both.
  if (index < 0 || index >= numberOfGraphs_ || isReconfiguring_ || index >= unitGraphViews_.size()) return;
  unitGraphViews_[index]->setMaxValue(value);
}

void VKMGraphMultiple::maxValue2(float value, qint64 index) {
  if (index < 0 || index >= numberOfGraphs_ || isReconfiguring_ || index >= unitGraphViews_.size()) return;
  unitGraphViews_[index]->setMaxValue2(value);
}
