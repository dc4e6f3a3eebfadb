#include "common/modules/VKMBlockPanel.h"

VKMBlockPanel::VKMBlockPanel(QWidget* parent, double top, double bottomWithoutGraph)
    : VKMGenericStatusbarCompactExpandedView(parent), block_(kWidth, top, bottomWithoutGraph) {}

void VKMBlockPanel::updateView() {
  const QWidget* window = tv::View::windowOf(this);
  if (!window || !window->isVisible()) return;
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
