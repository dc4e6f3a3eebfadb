#pragma once
// What the temperature module's two panels share: one title-and-value row per
// sensor in a scroll view, sorted by name or by temperature, values in the
// chosen unit, the graph below. The expanded panel shows at most `maxSensors`
// rows before it scrolls; the compact one shows every row.
#include "common/kit/VKMCombinedScrollView.h"
#include "common/kit/VKMSensorListPanel.h"
#include "modules/temperature/VKMUnitViewTEMP.h"

class VKMStatusbarPanelTEMP : public VKMSensorListPanel {
  Q_OBJECT
  Q_PROPERTY(qint64 windowBackgroundStyle READ windowBackgroundStyle WRITE setWindowBackgroundStyle)
 public:
  static constexpr double kRowsTop = 4;

  VKMStatusbarPanelTEMP(bool limitsRows, QWidget* parent = nullptr);
  ~VKMStatusbarPanelTEMP() override;

  void awakeFromNib() override;
  void updateView() override;
  void updateFields() override;

  void maxSensorsDidChanged(const tv::Notification& n);
  void orderSensorsDidChanged(const tv::Notification& n);
  void showGraphDidChanged(const tv::Notification& n);
  void menuBarUnitTempDidChange(const tv::Notification& n);
  void updateScrollStyle();
  // The value format of the unit ("%.0f°C" or "%.0f°F"), and the tooltip's:
  // the caption, one space, the value format.
  QString stringFormat() const { return stringFormat_; }
  QString stringPeakFormat() const { return stringPeakFormat_; }

  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  void setWindowBackgroundStyle(qint64 style);

  VKMCombinedScrollView* scrollview() const { return scrollview_; }
  QWidget* sensorsContentView() const { return sensorsContentView_; }
  qint64 maxSensors() const { return maxSensors_; }
  bool isSortedByTemperature() const { return isSortedByTemperature_; }
  qint64 tempUnitType() const { return tempUnitType_; }
  // The room below the list: 40 with the graph, 10 without.
  double graphGap() const { return graphGap_; }
  // How high the list shows: 16 x min(maxSensors, rows) for the expanded
  // panel, every row for the compact one.
  double visibleListHeight() const;

 protected:
  VKMSensorUnitView* makeRow() override;
  void setUpRow(VKMSensorUnitView* row, const QVariantMap& entry) override;
  QStringList orderedKeys() const override;
  QWidget* rowContainer() override { return sensorsContentView_; }
  double rowsTop() const override { return kRowsTop; }
  void fitToRows(double rowsHeight) override;

 private:
  void updateFormats();

  bool limitsRows_;
  QPointer<VKMCombinedScrollView> scrollview_;
  QPointer<QWidget> sensorsContentView_;
  qint64 maxSensors_ = 32;
  bool isSortedByTemperature_ = false;
  qint64 tempUnitType_ = 0;
  double graphGap_ = 10;
  qint64 windowBackgroundStyle_ = 0;
  QString stringFormat_;
  QString stringPeakFormat_;
};
