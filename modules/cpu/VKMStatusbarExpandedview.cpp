/*
 * Lays out and fills an eleven-row panel on top of the shared CPU panel. Building takes the shared
 * block for rows 0 to 3, adds tasks, threads and load averages in rows 4 and 5 and processes in
 * rows 6 to 10, then finishes with the graphs. Later the base class's updateFields fills its own
 * figures and passes the same data to updateMoreFields.
 */
#include "modules/cpu/VKMStatusbarExpandedview.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMTextFieldCPU.h"

namespace {
constexpr int kRows = 11;  // six of figures, five of processes
}  // namespace

VKMStatusbarExpandedview::VKMStatusbarExpandedview(QWidget* parent)
    : VKMStatusbarPanelCPU(parent, /*top=*/8, /*bottomWithoutGraph=*/12) {}

void VKMStatusbarExpandedview::buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs) {
  QWidget* block = buildBlock(colors, kRows);
  caption(block, QStringLiteral("Tasks"), QRectF(12, rowY(4), 60, kRow), colors);
  tasksLabel = cpu::makeLabel(block, QRectF(66, rowY(4), 60, kRow), colors, true, Qt::AlignRight);
  caption(block, QStringLiteral("Threads"), QRectF(138, rowY(4), 60, kRow), colors);
  threadsLabel = cpu::makeLabel(block, QRectF(198, rowY(4), 60, kRow), colors, true, Qt::AlignRight);
  caption(block, QStringLiteral("Load Average"), QRectF(12, rowY(5), 100, kRow), colors);
  loadAvgLabel = cpu::makeLabel(block, QRectF(112, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  loadAvgLabel2 = cpu::makeLabel(block, QRectF(161, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  loadAvgLabel3 = cpu::makeLabel(block, QRectF(210, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  // Process row i sits at block row 6 + i, so the last one, row 10, ends the block of kRows;
  // adding a process means raising both numbers.
  procRows = VKMProcessRow::panelList(
      block, 5, [this](int i) { return rowY(6 + i); }, colors);
  finishBuild(colors, graphs);
}

void VKMStatusbarExpandedview::updateMoreFields(const QVariantMap& data) {
  // A sample taken while no panel showed has no count: the last one stands
  // until the next.
  const auto tasks = data.constFind(QStringLiteral("tasksCount"));
  if (tasks != data.cend()) cpu::setLabelText(tasksLabel, cpu::countText(tasks->toLongLong()));
  // Unlike the task count, a missing thread count or load average reads as zero and replaces the
  // old figure.
  cpu::setLabelText(threadsLabel, cpu::countText(data.value(QStringLiteral("threadsCount")).toLongLong()));
  cpu::setLabelText(loadAvgLabel, cpu::loadText(data.value(QStringLiteral("loadAverage0")).toFloat()));
  cpu::setLabelText(loadAvgLabel2, cpu::loadText(data.value(QStringLiteral("loadAverage1")).toFloat()));
  cpu::setLabelText(loadAvgLabel3, cpu::loadText(data.value(QStringLiteral("loadAverage2")).toFloat()));
  const auto top = data.constFind(cpu::kTopMemProcess);
  if (top != data.cend()) cpu::fillProcessRows(procRows, top->toList());
}

void VKMStatusbarExpandedview::clearView() {
  VKMStatusbarPanelCPU::clearView();
  for (tv::TextField* label : {threadsLabel, tasksLabel, loadAvgLabel, loadAvgLabel2, loadAvgLabel3})
    if (label) label->setStringValue(QStringLiteral("-"));
  // The length of the current list is passed, zero if there is none; clearKeptReadings passes the
  // full row count instead.
  cpu::clearProcessRows(procRows, modelData().value(cpu::kTopMemProcess).toList().size());
}

void VKMStatusbarExpandedview::clearKeptReadings() {
  if (tasksLabel) tasksLabel->setStringValue(QStringLiteral("-"));
  cpu::clearProcessRows(procRows, procRows.size());
}
