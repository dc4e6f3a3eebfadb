#pragma once
// What the fans module's two panels share: one row per fan in key order, the
// speed with its bar (and, in the stand-alone panel, the range), the graph in
// the bottom 40 points. Nothing is converted or sorted.
#include "common/kit/VKMSensorListPanel.h"
#include "modules/fans/VKMUnitView.h"

class VKMStatusbarPanelFans : public VKMSensorListPanel {
  Q_OBJECT
 public:
  VKMStatusbarPanelFans(qint64 unittype, QWidget* parent = nullptr);

  void awakeFromNib() override;
  void updateFields() override;
  void showGraphDidChanged(const tv::Notification& n);
  void iconStatusDidChanged(const tv::Notification&) {}

 protected:
  VKMSensorUnitView* makeRow() override;
  void setUpRow(VKMSensorUnitView* row, const QVariantMap& entry) override;
  void fitToRows(double rowsHeight) override;

 private:
  QString stringFormat_;
  QString stringPeakFormat_;
};
