#pragma once
// The CPU module's own panel: user, system and idle shares, uptime, tasks and
// threads, the three load averages, the five busiest processes and, when the
// setting is on, the history graphs (one per core in the per-core modes).
#include "modules/cpu/VKMStatusbarPanelCPU.h"

#include <QLabel>
#include <QList>

class VKMStatusbarExpandedview : public VKMStatusbarPanelCPU {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedview(QWidget* parent = nullptr);

  // Makes the labels, rows and graph the nib gives this panel.
  void buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs);
  void clearView() override;
  // The task count and every process row.
  void clearKeptReadings() override;

  // Outlets.
  tv::TextField *threadsLabel = nullptr, *tasksLabel = nullptr, *loadAvgLabel = nullptr, *loadAvgLabel2 = nullptr,
                *loadAvgLabel3 = nullptr;
  QList<cpu::ProcessRow> procRows;  // procLabelFields, procValueFields, procImageFields together

 protected:
  void updateMoreFields(const QVariantMap& data) override;
};
