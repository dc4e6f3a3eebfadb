/*
 * Builds and refreshes the labels and graph that the memory panels share. A subclass calls
 * buildBlock, then finishBuild; awakeFromNib comes after both, as it sets up the graph and starts
 * observing the settings. A style notification changes isOldSchool_, which updateLabelTitles and
 * updateFields both read, so titles and values switch together. updateFields ends in
 * updateMoreFields, where a subclass writes its own figures.
 */
#include "modules/memory/VKMStatusbarPanelMEM.h"

#include "common/kit/VKMPanelLabels.h"
#include "common/kit/YRFormat.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

VKMStatusbarPanelMEM::VKMStatusbarPanelMEM(QWidget* parent, double top, double bottomWithoutGraph)
    : VKMBlockPanel(parent, top, bottomWithoutGraph) {
  resize(static_cast<int>(kWidth), 120);
}

// The observers capture this panel, so they have to go before it does; a later notification would
// call into a destroyed object.
VKMStatusbarPanelMEM::~VKMStatusbarPanelMEM() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

tv::TextField* VKMStatusbarPanelMEM::caption(QWidget* parent, const QString& key, const QRectF& frame,
                                             VKMColor* colors) const {
  auto* c = VKMPanelLabels::makeLabel(parent, frame, colors, false, Qt::AlignLeft);
  c->setStringValue(VKMLoc(key));
  return c;
}

QWidget* VKMStatusbarPanelMEM::buildBlock(VKMColor* colors, int rows) {
  QWidget* block = makeBlock(rows);
  // Entry i of both arrays belongs to row i. The names follow the newer style: in the old one
  // pressureMemLabel shows free memory.
  tv::TextField** titles[] = {&pressureMemLabelTitle, &appMemLabelTitle, &wiredLabelTitle, &compressedMemLabelTitle};
  tv::TextField** values[] = {&pressureMemLabel, &appMemLabel, &wiredLabel, &compressedMemLabel};
  for (int i = 0; i < 4; ++i) {
    *titles[i] = caption(block, QString(), QRectF(12, rowY(i), 130, kRow), colors);
    *values[i] = VKMPanelLabels::makeLabel(block, QRectF(140, rowY(i), 118, kRow), colors, true, Qt::AlignRight);
    (*values[i])->setStringValue(QStringLiteral("-"));
  }
  // The titles were created empty; this gives them the texts of the current style.
  updateLabelTitles();
  return block;
}

void VKMStatusbarPanelMEM::finishBuild(VKMColor* colors, VKMGraphDataSource* history) {
  cpuGraph = new VKMGraph(graphFrame(), this);
  cpuGraph->setColorObject(colors);
  cpuGraph->setExternGraphObject(history);
  placeGraph(cpuGraph);
}

void VKMStatusbarPanelMEM::awakeFromNib() {
  // Only the graph's setup depends on a graph being there; the settings are observed either way.
  if (cpuGraph) {
    cpuGraph->awakeFromNib();
    cpuGraph->setMaxValue(100);
  }
  registerNotification();
}

void VKMStatusbarPanelMEM::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, mem::kShowGraph, [this](const tv::Notification& n) { showMEMGraphDidChanged(n); });
  center.addObserver(this, mem::kOldSchoolNewSchool, [this](const tv::Notification& n) { oldSchoolNewSchool(n); });
}

void VKMStatusbarPanelMEM::showMEMGraphDidChanged(const tv::Notification& n) { showGraph(n.object.toLongLong() != 0); }

void VKMStatusbarPanelMEM::oldSchoolNewSchool(const tv::Notification& n) {
  // Only the number 1 selects the old style. Anything else, including a value that is not a number
  // and so converts to 0, selects the newer one.
  isOldSchool_ = n.object.toLongLong() == 1;
  // A style change rewrites the labels at once, shown or not.
  tv::dispatch::mainAsync(this, [this] {
    updateLabelTitles();
    updateFields();
  });
}

void VKMStatusbarPanelMEM::updateLabelTitles() {
  const bool old = isOldSchool_;
  const std::pair<tv::TextField*, const char*> titles[] = {
      {pressureMemLabelTitle, old ? "Free" : "Memory Pressure"},
      {appMemLabelTitle, old ? "Inactive" : "App Memory"},
      {wiredLabelTitle, "Wired"},
      {compressedMemLabelTitle, old ? "Active" : "Compressed"},
  };
  for (const auto& [label, key] : titles) VKMPanelLabels::setLabelText(label, VKMLoc(QString::fromLatin1(key)));
}

void VKMStatusbarPanelMEM::clearView() {
  for (tv::TextField* label : {pressureMemLabel, appMemLabel, wiredLabel, compressedMemLabel})
    if (label) label->setStringValue(QStringLiteral("-"));
}

void VKMStatusbarPanelMEM::updateFields() {
  const QVariantMap data = modelData();
  auto amount = [&](const QString& key) { return YRFormat::doubleCapacityToString(mem::figure(data, key)); };
  // The same three labels carry different figures in each style, so these branches must agree with
  // the titles in updateLabelTitles. Wired is common to both and is written after them.
  if (isOldSchool_) {
    VKMPanelLabels::setLabelText(pressureMemLabel, amount(mem::kFree));
    VKMPanelLabels::setLabelText(appMemLabel, amount(mem::kInactive));
    VKMPanelLabels::setLabelText(compressedMemLabel, amount(mem::kActive));
  } else {
    VKMPanelLabels::setLabelText(pressureMemLabel,
                                 YRFormat::floatToPercentageString(mem::figure(data, mem::kPressure)));
    VKMPanelLabels::setLabelText(appMemLabel, amount(mem::kApp));
    VKMPanelLabels::setLabelText(compressedMemLabel, amount(mem::kCompress));
  }
  VKMPanelLabels::setLabelText(wiredLabel, amount(mem::kWired));
  // The map already read is passed on, so the shared and the additional figures come from one
  // sample.
  updateMoreFields(data);
}
