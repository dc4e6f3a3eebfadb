#pragma once
// The battery module's own panel: the battery field set, the three capacities
// in mAh, the five processes that used the most energy and, when the setting
// is on, the charge-history graph. Leaving its window blanks it.
#include "common/kit/VKMPanelLabels.h"
#include "modules/battery/VKMStatusbarPanelBATTERY.h"

#include <QList>

class VKMStatusbarExpandedviewBATTERY : public VKMStatusbarPanelBATTERY {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewBATTERY(QWidget* parent = nullptr);

  // Makes the labels, bars, rows and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);
  void updateFields() override;
  // Blanks the figures and the rows of the current list; the rows below a
  // shorter list keep what they showed, also through a new showing.
  void clearView() override;

  // The capacities: their figure (0 when missing) and their text ("-" when missing).
  double designCapa() const;
  double currentMaxCapa() const;
  double currentChargeCapa() const;
  QString designCapaValueString() const;
  QString currentMaxCapaValueString() const;
  QString currentChargeCapaValueString() const;

  // Outlets.
  tv::TextField *originalMaxValueLabel = nullptr, *currentMaxValueLabel = nullptr, *currentChargeValueLabel = nullptr;
  QList<VKMProcessRow> procRows;  // procLabelFields, procValueFields, procImageFields together

 private:
  QString capacityString(const QString& key) const;
};
