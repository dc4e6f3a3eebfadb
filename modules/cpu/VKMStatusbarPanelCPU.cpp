/*
 * Carries the build, refresh and settings logic of a CPU panel. A subclass calls buildBlock, adds
 * its own rows, then calls finishBuild; awakeFromNib must come after that, since it wakes the
 * graph made there and subscribes to the settings. updateFields moves itself to the main thread,
 * fills the four shared labels and hands the same data to updateMoreFields. The cores mode and
 * core information together set how many graphs are drawn.
 */
#include "modules/cpu/VKMStatusbarPanelCPU.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMTextFieldCPU.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

VKMStatusbarPanelCPU::VKMStatusbarPanelCPU(QWidget* parent, double top, double bottomWithoutGraph)
    : VKMBlockPanel(parent, top, bottomWithoutGraph) {
  resize(static_cast<int>(kWidth), 200);
}

// Both callbacks capture this, so they must be removed before the panel goes.
VKMStatusbarPanelCPU::~VKMStatusbarPanelCPU() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

VKMTextFieldCPU* VKMStatusbarPanelCPU::caption(QWidget* parent, const QString& key, const QRectF& frame,
                                               VKMColor* colors) {
  // Localised when it wakes.
  auto* c = new VKMTextFieldCPU(parent);
  c->makeLabel();
  c->setStringValue(key);
  c->setFrame(frame);
  c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  cpu::followColors(c, colors, false);
  return c;
}

QWidget* VKMStatusbarPanelCPU::buildBlock(VKMColor* colors, int rows) {
  colors_ = colors;
  QWidget* block = makeBlock(rows);
  // Captions and labels are paired by index, so the two arrays must keep the same order.
  const char* captions[] = {"User", "System", "Idle", "Uptime"};
  tv::TextField** values[] = {&userCPULabel, &systemCPULabel, &idleCPULabel, &uptimeCPULabel};
  for (int i = 0; i < 4; ++i) {
    caption(block, QString::fromLatin1(captions[i]), QRectF(12, rowY(i), 110, kRow), colors);
    *values[i] = cpu::makeLabel(block, QRectF(120, rowY(i), 138, kRow), colors, true, Qt::AlignRight);
  }
  return block;
}

void VKMStatusbarPanelCPU::finishBuild(VKMColor* colors, VKMGraphArraysMultiple* graphs) {
  cpuGraph = new VKMGraphMultiple(graphFrame(), this);
  cpuGraph->setColorObject(colors);
  cpuGraph->setGraphObject(graphs);
  placeGraph(cpuGraph);
}

void VKMStatusbarPanelCPU::awakeFromNib() {
  if (cpuGraph) {
    cpuGraph->awakeFromNib();
    // The graphs plot percentages, so the top of the scale is 100.
    cpuGraph->setMaxValue(100);
  }
  cores_.readEfficiencyCluster();
  // Until a notification arrives the mode is 0, so the first graph count is the one for that mode.
  updateCoresDisplayed();
  registerNotification();
}

void VKMStatusbarPanelCPU::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, cpu::kShowGraph, [this](const tv::Notification& n) { showGraphDidChanged(n); });
  center.addObserver(this, cpu::kCoresDisplayed,
                     [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
}

// Any non-zero object shows the graph.
void VKMStatusbarPanelCPU::showGraphDidChanged(const tv::Notification& n) { showGraph(n.object.toLongLong() != 0); }

void VKMStatusbarPanelCPU::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_.store(n.object.toLongLong());
  updateCoresDisplayed();
}

void VKMStatusbarPanelCPU::setCpuCoresInformation(const QVariantMap& info) {
  // The graphs are recounted only when setInformation returns true.
  if (cores_.setInformation(info)) updateCoresDisplayed();
}

void VKMStatusbarPanelCPU::updateCoresDisplayed() {
  QPointer<VKMStatusbarPanelCPU> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self || !self->cpuGraph) return;
    // Mode and count are read when the block runs, so after several quick changes each queued
    // block uses the latest mode.
    const qint64 n = self->cores_.count(self->cpudisplayedcoretype_.load());
    // A negative count leaves the existing graphs alone; zero is passed on.
    if (n < 0) return;
    self->cpuGraph->setNumberOfGraphs(n);
    // A first build takes none of the row's settings.
    self->cpuGraph->setMaxValue(100);
    // Setting the colour to its own value pushes it onto graphs that have just been made.
    self->cpuGraph->setGraphColor(self->cpuGraph->graphColor());
  });
}

QString VKMStatusbarPanelCPU::floatToPercentageString(float f) const { return cpu::percentText(f, 1); }

QString VKMStatusbarPanelCPU::componentToTimeString(const QVariant& c) const {
  return cpu::upTimeText(c, [this](const QString& key) { return VKMLoc(key); });
}

void VKMStatusbarPanelCPU::clearView() {
  for (tv::TextField* label : {userCPULabel, systemCPULabel, idleCPULabel, uptimeCPULabel})
    if (label) label->setStringValue(QStringLiteral("-"));
}

void VKMStatusbarPanelCPU::updateFields() {
  // Off the main thread the call queues itself and returns, because widgets may be touched only on
  // the main thread; the guarded pointer covers a panel deleted in the meantime.
  if (!tv::dispatch::isMainThread()) {
    QPointer<VKMStatusbarPanelCPU> self(this);
    tv::dispatch::mainAsync([self] {
      if (self) self->updateFields();
    });
    return;
  }
  const QVariantMap data = modelData();
  // A missing figure converts to 0 and is shown as a value, not as the dash that clearView sets.
  cpu::setLabelText(userCPULabel, floatToPercentageString(data.value(QStringLiteral("userCPU")).toFloat()));
  cpu::setLabelText(systemCPULabel, floatToPercentageString(data.value(QStringLiteral("systemCPU")).toFloat()));
  cpu::setLabelText(idleCPULabel, floatToPercentageString(data.value(QStringLiteral("idleCPU")).toFloat()));
  cpu::setLabelText(uptimeCPULabel, componentToTimeString(data.value(QStringLiteral("upTime"))));
  updateMoreFields(data);
}
