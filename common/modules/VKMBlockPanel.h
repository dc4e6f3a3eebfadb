#pragma once
// The base of a module panel made of a block of figure rows over a history
// graph (the CPU, memory and battery panels): the block and the graph's room
// under it, showing or hiding the graph, the redraw while the panel's window
// shows, and what the panel shows when it comes on screen again: nothing from
// an earlier showing passes for current.
#include "common/kit/VKMPanelLabels.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"

#include <QPointer>

class VKMBlockPanel : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = kPanelWidth;
  static constexpr double kGraphRoom = VKMPanelBlock::kGraphRoom;
  static constexpr double kGraphHeight = VKMPanelBlock::kGraphHeight;

  // The distance of the labels above the panel's bottom edge.
  double labelBottomConstraint() const { return block_.bottom(); }
  void setLabelBottomConstraint(double points) { block_.setBottom(this, points, graph_); }
  // While the window is visible: the graph (when shown), then the figures.
  void updateView() override;
  // Writes the figures from modelData.
  virtual void updateFields() = 0;

 protected:
  static constexpr double kRow = VKMPanelBlock::kRow;
  // `top`: the space above the labels; `bottomWithoutGraph`: below them while
  // the graph is hidden.
  VKMBlockPanel(QWidget* parent, double top, double bottomWithoutGraph);

  // Makes the block of `rows` rows.
  QWidget* makeBlock(int rows) { return block_.build(this, rows); }
  // The y-up origin of a row of the block, counted from its top.
  double rowY(int row) const { return block_.rowY(row); }
  // Where a graph goes: under the block, across the panel.
  QRectF graphFrame() const { return block_.graphFrame(); }
  // The graph under the block, hidden until the settings show it; the panel
  // is laid out with it.
  void placeGraph(tv::View* graph);
  bool isGraphShown() const { return isGraphShown_; }
  void showGraph(bool shown);

  // The readings a panel keeps through samples that lack them (a count, a
  // process list, which samples carry only while a panel shows): dropped for
  // "no reading" whenever the panel comes on screen.
  virtual void clearKeptReadings() {}
  // On screen again: the kept readings go, and the figures are redrawn from
  // the sample at once, or cleared (clearView) when that sample is older than
  // a refresh. The module takes its lists from the refresh the opening asks for.
  void showEvent(QShowEvent* event) override;
  // Every showing, a minimised window's return included, is showEvent's.
  void windowDidComeBack() override {}

 private:
  VKMPanelBlock block_;
  QPointer<tv::View> graph_;
  bool isGraphShown_ = false;
};
