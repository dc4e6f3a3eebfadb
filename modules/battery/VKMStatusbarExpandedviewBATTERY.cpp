/*
 * Extends the shared battery panel with capacities in mAh and a list of energy-using processes.
 * buildContent places them below the shared fields, which take rows 0 to 6: capacities in rows 7
 * to 9, a heading in row 10 and processes from row 11. updateFields then fills them from
 * modelData, and clearView puts them back to their empty look.
 */
#include "modules/battery/VKMStatusbarExpandedviewBATTERY.h"

#include "modules/battery/VKMBATTERYKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarExpandedviewBATTERY)

namespace {
constexpr int kRows = 16;  // the field set, three capacities, a heading, five processes
// 7 shared rows, 3 capacities and 1 heading come first; the 5 process rows then end at row 15,
// which makes kRows 16. A row added above must change both numbers.
constexpr int kFirstProcessRow = 11;
}  // namespace

VKMStatusbarExpandedviewBATTERY::VKMStatusbarExpandedviewBATTERY(QWidget* parent)
    : VKMStatusbarPanelBATTERY(parent, /*top=*/8) {}

void VKMStatusbarExpandedviewBATTERY::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  QWidget* block = buildBlock(colors, kRows);
  // Holds the addresses of the label members so that the loop can set them; the order here is the
  // order on screen.
  const std::pair<const char*, tv::TextField**> figures[] = {
      {"Design Capacity", &originalMaxValueLabel},
      {"Full Charge Capacity", &currentMaxValueLabel},
      {"Current Charge", &currentChargeValueLabel},
  };
  for (int i = 0; i < 3; ++i) {
    caption(block, QString::fromLatin1(figures[i].first), QRectF(12, rowY(7 + i), 140, kRow));
    *figures[i].second = value(block, QRectF(150, rowY(7 + i), 108, kRow));
  }
  caption(block, QStringLiteral("Energy Impact"), QRectF(12, rowY(10), 246, kRow));
  // Process names come from outside: plain labels, never translated.
  procRows = VKMProcessRow::panelList(
      block, 5, [this](int i) { return rowY(kFirstProcessRow + i); }, colors);
  VKMProcessRow::clear(procRows, procRows.size());
  finishBuild(colors, history);
}

// A missing key reads as 0 here, whereas the text versions below show a dash for it.
double VKMStatusbarExpandedviewBATTERY::designCapa() const {
  return modelData().value(bat::kDesignCapacity).toDouble();
}

double VKMStatusbarExpandedviewBATTERY::currentMaxCapa() const {
  return modelData().value(bat::kMaxCapacity).toDouble();
}

double VKMStatusbarExpandedviewBATTERY::currentChargeCapa() const {
  return modelData().value(bat::kCurrentCapacity).toDouble();
}

QString VKMStatusbarExpandedviewBATTERY::capacityString(const QString& key) const {
  const QVariantMap data = modelData();
  const auto it = data.constFind(key);
  // Tells a missing key from a real 0, which is shown as 0 mAh. The format rounds to whole units:
  // 4382.6 becomes 4383.
  if (it == data.cend()) return QStringLiteral("-");
  return YRFormat::fillFormat(VKMLoc(QStringLiteral("%0.0f mAh")), {it->toDouble()});
}

QString VKMStatusbarExpandedviewBATTERY::designCapaValueString() const { return capacityString(bat::kDesignCapacity); }

QString VKMStatusbarExpandedviewBATTERY::currentMaxCapaValueString() const { return capacityString(bat::kMaxCapacity); }

QString VKMStatusbarExpandedviewBATTERY::currentChargeCapaValueString() const {
  return capacityString(bat::kCurrentCapacity);
}

void VKMStatusbarExpandedviewBATTERY::updateFields() {
  // This copy serves the shared fields and the process rows; the capacity texts fetch modelData()
  // again themselves.
  const QVariantMap data = modelData();
  writeFieldsButLastCharge(data);
  VKMPanelLabels::setLabelText(originalMaxValueLabel, designCapaValueString());
  VKMPanelLabels::setLabelText(currentMaxValueLabel, currentMaxCapaValueString());
  VKMPanelLabels::setLabelText(currentChargeValueLabel, currentChargeCapaValueString());
  VKMPanelLabels::setLabelText(lastChargeTimeValueLabel, lastTimeValueString());
  // A shorter list leaves the lower rows as they were.
  VKMProcessRow::fill(procRows, data.value(bat::kTopEnergyProcess).toList(), bat::kEntryAvgPowerTime);
}

void VKMStatusbarExpandedviewBATTERY::clearView() {
  VKMStatusbarPanelBATTERY::clearView();
  // A label that has not been made is null and is skipped.
  for (tv::TextField* label : {originalMaxValueLabel, currentMaxValueLabel, currentChargeValueLabel})
    if (label) label->setStringValue(QStringLiteral("-"));
  // The count is the length of the list now in modelData, not the number of rows as in
  // buildContent, so the result depends on what the model still holds.
  VKMProcessRow::clear(procRows, modelData().value(bat::kTopEnergyProcess).toList().size());
}

