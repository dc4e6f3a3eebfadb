#pragma once
// The memory module's own panel: the four figures of the label style, page
// ins and outs, swap in use, cached files, memory used and installed, the
// history graph when the setting is on, and the five user processes holding
// the most memory (their children in the tooltip).
#include "common/kit/VKMPanelLabels.h"
#include "modules/memory/VKMStatusbarPanelMEM.h"

#include <QList>

class VKMStatusbarExpandedviewMEM : public VKMStatusbarPanelMEM {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewMEM(QWidget* parent = nullptr);

  // Makes the labels, rows and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);
  // Blanks the figures and the rows of the current list.
  void clearView() override;
  // Every process row.
  void clearKeptReadings() override;
  // The tooltip of a process row: a heading, then one line per child.
  static QString labelFrom(const QVariantList& lines);

  // Outlets.
  tv::TextField *pageInsMemLabel = nullptr, *pageOutMemLabel = nullptr, *swapMemLabel = nullptr,
                *cacheMemLabel = nullptr, *usedMemLabel = nullptr, *totalMemLabel = nullptr;
  QList<VKMProcessRow> procRows;  // procLabelFields, procValueFields, procImageFields together

 protected:
  void updateMoreFields(const QVariantMap& data) override;
};
