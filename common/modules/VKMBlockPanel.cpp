#include "common/modules/VKMBlockPanel.h"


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

void VKMBlockPanel::showEvent(QShowEvent* event) {
  VKMGenericStatusbarCompactExpandedView::showEvent(event);
  // What the panel drew when it last showed may be minutes old. The sample is
  // the last refresh's while the timer runs; half a refresh more allows for a
  // late tick on a busy machine.
  clearKeptReadings();
  drawSampleAsItShows();
}
