/*
 * Builds and fills the larger memory panel: below the four shared rows come six figures of its own
 * and five process rows. The base's updateFields writes the shared labels and then hands the same
 * sample to updateMoreFields here. A sample may lack the process list, so the rows keep their last
 * content until a new list comes or they are cleared.
 */
#include "modules/memory/VKMStatusbarExpandedviewMEM.h"

#include "common/kit/YRFormat.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "platform/bundle/ClassRegistry.h"

#include <QLocale>

TV_REGISTER_CLASS(VKMStatusbarExpandedviewMEM)

namespace {
constexpr int kRows = 15;  // ten figures, five processes
}  // namespace

VKMStatusbarExpandedviewMEM::VKMStatusbarExpandedviewMEM(QWidget* parent)
    : VKMStatusbarPanelMEM(parent, /*top=*/8, /*bottomWithoutGraph=*/12) {}

void VKMStatusbarExpandedviewMEM::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  QWidget* block = buildBlock(colors, kRows);
  // Holds the addresses of the outlets, so that the loop below can assign the members themselves.
  const std::pair<const char*, tv::TextField**> figures[] = {
      {"Page Ins", &pageInsMemLabel},   {"Page Outs", &pageOutMemLabel}, {"Swap Used", &swapMemLabel},
      {"Cached Files", &cacheMemLabel}, {"Memory Used", &usedMemLabel},  {"Total", &totalMemLabel},
  };
  for (int i = 0; i < 6; ++i) {
    // Rows 0 to 3 are the shared ones, so i = 0 lands on row 4 and i = 5 on row 9. The processes
    // follow on rows 10 to 14; kRows must grow with any addition.
    caption(block, QString::fromLatin1(figures[i].first), QRectF(12, rowY(4 + i), 130, kRow), colors);
    *figures[i].second =
        VKMPanelLabels::makeLabel(block, QRectF(140, rowY(4 + i), 118, kRow), colors, true, Qt::AlignRight);
    (*figures[i].second)->setStringValue(QStringLiteral("-"));
  }
  procRows = VKMProcessRow::panelList(
      block, 5, [this](int i) { return rowY(10 + i); }, colors);
  VKMProcessRow::clear(procRows, procRows.size());
  finishBuild(colors, history);
}

QString VKMStatusbarExpandedviewMEM::labelFrom(const QVariantList& lines) {
  QString text = QStringLiteral("== Sub-Processes ==");
  for (const QVariant& line : lines) text = QStringLiteral("%1\n%2").arg(text, line.toString());
  return text;
}

void VKMStatusbarExpandedviewMEM::updateMoreFields(const QVariantMap& data) {
  auto amount = [&](const QString& key) { return YRFormat::doubleCapacityToString(mem::figure(data, key)); };
  const QLocale grouped;  // counts with digit groups
  // A missing count reads as 0. The cast drops any fraction before the digits are grouped.
  VKMPanelLabels::setLabelText(pageInsMemLabel, grouped.toString(qint64(data.value(mem::kPageIns).toDouble())));
  VKMPanelLabels::setLabelText(pageOutMemLabel, grouped.toString(qint64(data.value(mem::kPageOut).toDouble())));
  VKMPanelLabels::setLabelText(swapMemLabel, amount(mem::kSwapUsed));
  VKMPanelLabels::setLabelText(cacheMemLabel, amount(mem::kCache));
  VKMPanelLabels::setLabelText(usedMemLabel, YRFormat::doubleCapacityToString(mem::usedMemory(data)));
  VKMPanelLabels::setLabelText(totalMemLabel, amount(mem::kTotal));

  const auto top = data.constFind(mem::kTopMemProcess);
  // No key means no new list, so the rows stay as they are. An empty list does go on to fill().
  if (top == data.cend()) return;
  const QVariantList entries = top->toList();
  VKMProcessRow::fill(procRows, entries, mem::kEntryRealSize);
  // Bounded by both lists: three entries touch only the tooltips of rows 0 to 2.
  const qsizetype n = std::min(procRows.size(), entries.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QVariantMap e = entries.at(i).toMap();
    const auto children = e.constFind(mem::kEntrySubprocesses);
    if (children != e.cend()) procRows.at(i).setToolTip(labelFrom(children->toList()));
  }
}

void VKMStatusbarExpandedviewMEM::clearView() {
  VKMStatusbarPanelMEM::clearView();
  for (tv::TextField* label :
       {pageInsMemLabel, pageOutMemLabel, swapMemLabel, cacheMemLabel, usedMemLabel, totalMemLabel})
    if (label) label->setStringValue(QStringLiteral("-"));
  // Without a list in the sample the count is 0 and the rows keep their readings;
  // clearKeptReadings covers every row.
  VKMProcessRow::clear(procRows, modelData().value(mem::kTopMemProcess).toList().size());
}

void VKMStatusbarExpandedviewMEM::clearKeptReadings() { VKMProcessRow::clear(procRows, procRows.size()); }
