#include "modules/cpu/VKMStatusbarExpandedview.h"

#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMTextFieldCPU.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

namespace {

constexpr double kRow = 18;
constexpr double kRows = 11;  // six of figures, five of processes
constexpr double kTop = 8;
constexpr double kGraphHeight = 36;

// A caption localised when it wakes.
VKMTextFieldCPU* caption(QWidget* parent, const QString& key, const QRectF& frame, VKMColor* colors) {
  auto* c = new VKMTextFieldCPU(parent);
  c->makeLabel();
  c->setStringValue(key);
  c->setFrame(frame);
  c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  cpu::followColors(c, colors, false);
  return c;
}

}  // namespace

VKMStatusbarExpandedview::VKMStatusbarExpandedview(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  resize(static_cast<int>(kWidth), 200);
}

VKMStatusbarExpandedview::~VKMStatusbarExpandedview() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMStatusbarExpandedview::buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs) {
  colors_ = colors;
  auto* block = new QWidget(this);
  labels_ = block;
  const double h = kRow * kRows;
  block->resize(static_cast<int>(kWidth), static_cast<int>(h));
  // Rows from the top of the block; y-up frames inside it.
  auto rowY = [h](int row) { return h - kRow * (row + 1); };
  const char* captions[] = {"User", "System", "Idle", "Uptime"};
  tv::TextField** values[] = {&userCPULabel, &systemCPULabel, &idleCPULabel, &uptimeCPULabel};
  for (int i = 0; i < 4; ++i) {
    caption(block, QString::fromLatin1(captions[i]), QRectF(12, rowY(i), 110, kRow), colors);
    *values[i] = cpu::makeLabel(block, QRectF(120, rowY(i), 138, kRow), colors, true, Qt::AlignRight);
  }
  caption(block, QStringLiteral("Tasks"), QRectF(12, rowY(4), 60, kRow), colors);
  tasksLabel = cpu::makeLabel(block, QRectF(66, rowY(4), 60, kRow), colors, true, Qt::AlignRight);
  caption(block, QStringLiteral("Threads"), QRectF(138, rowY(4), 60, kRow), colors);
  threadsLabel = cpu::makeLabel(block, QRectF(198, rowY(4), 60, kRow), colors, true, Qt::AlignRight);
  caption(block, QStringLiteral("Load Average"), QRectF(12, rowY(5), 100, kRow), colors);
  loadAvgLabel = cpu::makeLabel(block, QRectF(112, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  loadAvgLabel2 = cpu::makeLabel(block, QRectF(161, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  loadAvgLabel3 = cpu::makeLabel(block, QRectF(210, rowY(5), 48, kRow), colors, true, Qt::AlignRight);
  for (int i = 0; i < 5; ++i) {
    const double y = rowY(6 + i);
    cpu::ProcessRow row;
    row.image = new QLabel(block);
    row.image->setScaledContents(true);
    tv::View::setFrameOf(row.image, QRectF(12, y + 1, 16, 16));
    row.label = cpu::makeLabel(block, QRectF(32, y, 160, kRow), colors, false, Qt::AlignLeft);
    row.value = cpu::makeLabel(block, QRectF(192, y, 66, kRow), colors, true, Qt::AlignRight);
    if (colors) row.label->setFont(colors->fontforTopProcess());
    procRows.append(row);
  }
  cpuGraph = new VKMGraphMultiple(QRectF(10, 5, kWidth - 20, kGraphHeight), this);
  cpuGraph->setColorObject(colors);
  cpuGraph->setGraphObject(graphs);
  cpuGraph->hide();
  relayout();
}

void VKMStatusbarExpandedview::awakeFromNib() {
  if (cpuGraph) {
    cpuGraph->awakeFromNib();
    cpuGraph->setMaxValue(100);
  }
  isARM_ = YRSystemInfo::isARM();
  updateCoresDisplayed();
  registerNotification();
}

void VKMStatusbarExpandedview::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, cpu::kShowGraph, [this](const tv::Notification& n) { showGraphDidChanged(n); });
  center.addObserver(this, cpu::kCoresDisplayed,
                     [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
}

void VKMStatusbarExpandedview::showGraphDidChanged(const tv::Notification& n) {
  isCPUGraphShown_ = n.object.toLongLong() != 0;
  if (cpuGraph) cpuGraph->setHidden(!isCPUGraphShown_);
  setLabelBottomConstraint(isCPUGraphShown_ ? 45 : 12);
}

void VKMStatusbarExpandedview::setLabelBottomConstraint(double points) {
  labelBottomConstraint_ = points;
  relayout();
}

void VKMStatusbarExpandedview::relayout() {
  if (!labels_) return;
  const double block = labels_->height();
  const double height = kTop + block + labelBottomConstraint_;
  // The panel grows from its bottom edge; the block keeps its distance above it.
  tv::View::setFrameOf(this, QRectF(tv::View::frameOf(this).topLeft(), QSizeF(kWidth, height)));
  tv::View::setFrameOf(labels_, QRectF(0, labelBottomConstraint_, kWidth, block));
  if (cpuGraph) cpuGraph->setFrameOrigin(QPointF(10, 5));
}

void VKMStatusbarExpandedview::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_.store(n.object.toLongLong());
  updateCoresDisplayed();
}

void VKMStatusbarExpandedview::setCpuCoresInformation(const QVariantMap& info) {
  const qint64 logical = info.value(QStringLiteral("logicalcpu")).toLongLong();
  cpuCoresInformation_ = info;
  const bool changed = logical != numberOfLogicalCores_;
  numberOfLogicalCores_ = logical;
  numberOfPhysicalCores_ = info.value(QStringLiteral("physicalcpu")).toLongLong();
  if (changed) updateCoresDisplayed();
}

qint64 VKMStatusbarExpandedview::graphCount() const {
  switch (cpudisplayedcoretype_.load()) {
    case 0:
      return 1;
    case 1:
      return isARM_ ? 2 : numberOfPhysicalCores_;
    case 2:
      return numberOfLogicalCores_;
    default:
      return -1;
  }
}

void VKMStatusbarExpandedview::updateCoresDisplayed() {
  QPointer<VKMStatusbarExpandedview> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self || !self->cpuGraph) return;
    const qint64 n = self->graphCount();
    if (n < 0) return;
    self->cpuGraph->setNumberOfGraphs(n);
    // A first build takes none of the row's settings.
    self->cpuGraph->setMaxValue(100);
    self->cpuGraph->setGraphColor(self->cpuGraph->graphColor());
  });
}

void VKMStatusbarExpandedview::updateView() {
  const QWidget* window = tv::View::windowOf(this);
  if (!window || !window->isVisible()) return;
  if (isCPUGraphShown_ && cpuGraph) cpuGraph->setNeedsDisplay(true);
  updateFields();
}

QString VKMStatusbarExpandedview::floatToPercentageString(float f) const { return cpu::percentText(f, 1); }

QString VKMStatusbarExpandedview::componentToTimeString(const QVariant& c) const {
  return cpu::upTimeText(c, [this](const QString& key) { return VKMLoc(key); });
}

void VKMStatusbarExpandedview::updateFields() {
  const QVariantMap data = modelData();
  auto set = [](tv::TextField* label, const QString& text) {
    if (label && label->stringValue() != text) label->setStringValue(text);
  };
  set(userCPULabel, floatToPercentageString(data.value(QStringLiteral("userCPU")).toFloat()));
  set(systemCPULabel, floatToPercentageString(data.value(QStringLiteral("systemCPU")).toFloat()));
  set(idleCPULabel, floatToPercentageString(data.value(QStringLiteral("idleCPU")).toFloat()));
  set(uptimeCPULabel, componentToTimeString(data.value(QStringLiteral("upTime"))));
  set(tasksLabel, cpu::countText(data.value(QStringLiteral("tasksCount")).toLongLong()));
  set(threadsLabel, cpu::countText(data.value(QStringLiteral("threadsCount")).toLongLong()));
  set(loadAvgLabel, cpu::loadText(data.value(QStringLiteral("loadAverage0")).toFloat()));
  set(loadAvgLabel2, cpu::loadText(data.value(QStringLiteral("loadAverage1")).toFloat()));
  set(loadAvgLabel3, cpu::loadText(data.value(QStringLiteral("loadAverage2")).toFloat()));
  const auto top = data.constFind(cpu::kTopMemProcess);
  if (top != data.cend()) cpu::fillProcessRows(procRows, top->toList());
}

void VKMStatusbarExpandedview::clearView() {
  for (tv::TextField* label : {userCPULabel, systemCPULabel, idleCPULabel, uptimeCPULabel, threadsLabel, tasksLabel,
                               loadAvgLabel, loadAvgLabel2, loadAvgLabel3})
    if (label) label->setStringValue(QStringLiteral("-"));
  cpu::clearProcessRows(procRows, modelData().value(cpu::kTopMemProcess).toList().size());
}
