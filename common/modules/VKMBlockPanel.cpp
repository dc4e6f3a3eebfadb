#include "common/modules/VKMBlockPanel.h"

#include "common/modules/VKMTimer.h"
#include "platform/core/Clock.h"

VKMBlockPanel::VKMBlockPanel(QWidget* parent, double top, double bottomWithoutGraph)
    : VKMGenericStatusbarCompactExpandedView(parent), block_(kWidth, top, bottomWithoutGraph) {}

void VKMBlockPanel::updateView() {
  if (!tv::View::isWindowOnScreen(this)) return;
  if (isGraphShown_ && graph_) graph_->setNeedsDisplay(true);
  updateFields();
}

void VKMBlockPanel::placeGraph(tv::View* graph) {
  graph_ = graph;
  if (graph) graph->hide();
  block_.layout(this, graph_);
}

void VKMBlockPanel::showGraph(bool shown) {
  isGraphShown_ = shown;
  block_.showGraph(this, graph_, shown);
}

void VKMBlockPanel::setModelData(const QVariantMap& modelData) {
  VKMGenericStatusbarCompactExpandedView::setModelData(modelData);
  sampleTime_.store(tv::Clock::current().monotonic(), std::memory_order_relaxed);
}

double VKMBlockPanel::sampleSpacing() const { return vkm::refreshPeriod(); }

void VKMBlockPanel::showEvent(QShowEvent* event) {
  VKMGenericStatusbarCompactExpandedView::showEvent(event);
  // What the panel drew when it last showed may be minutes old. The sample is
  // the last refresh's while the timer runs; half a refresh more allows for a
  // late tick on a busy machine.
  clearKeptReadings();
  const double age = tv::Clock::current().monotonic() - sampleTime_.load(std::memory_order_relaxed);
  if (age <= 1.5 * sampleSpacing())
    updateView();
  else
    clearView();
}
