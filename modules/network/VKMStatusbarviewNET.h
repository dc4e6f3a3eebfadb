#pragma once
// The network module's menu-bar view: from left to right the activity
// indicators (download below, upload above), the three-letter name, the two
// stacked rates (upload above) and a two-series mini graph. The indicators can
// be coloured by activity: the current rate against the highest seen.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarDoubleText.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

class VKMStatusbarviewNET : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor upDownIconColor READ upDownIconColor WRITE setUpDownIconColor)
 public:
  explicit VKMStatusbarviewNET(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  // A tray's square: one row a direction (upload above, as in the bar), an
  // arrow and the rate in three figures and a short unit, legible at any
  // rate; the history graph, where the bar shows it, faint behind them.
  Q_INVOKABLE QImage renderCompact(double ratio, double side) const;
  // Both rates in words, for a tool tip: the bar may show only the graph.
  Q_INVOKABLE QString trayToolTip() const;

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<VKMMenubarIndicatorsView> upDownView;
  QPointer<VKMMenuBarDoubleText> upDownTextView;
  QPointer<VKMGaugeview> gaugeView;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer;

  // Notification handlers.
  void arrowColorStatusDidChanged(const tv::Notification& n);
  void arrowDOWNDidChangeColor(const tv::Notification& n);
  void arrowUPDidChangeColor(const tv::Notification& n);
  void indicatorStyleDidChanged(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);
  void menuBarUnitTrafficDidChange(const tv::Notification& n);

  QColor upDownIconColor() const { return upDownIconColor_; }
  void setUpDownIconColor(const QColor& color);
  float downloadColorPower() const { return downloadColorPower_; }
  void setDownloadColorPower(float power);
  float uploadColorPower() const { return uploadColorPower_; }
  void setUploadColorPower(float power);

  void updateupDownIcon();
  void updateFields();
  void updateGauge();
  void updateMaxs();
  void updateArrowColoring();
  void resizeView();

  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }
  bool isUsingBits() const { return isUsingBits_; }
  float lastMaxValueDown() const { return lastMaxValueDown_; }
  float lastMaxValueUp() const { return lastMaxValueUp_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qint64 iconsSubItemsGeneral_ = 0;
  bool isUsingBits_ = false;
  float lastMaxValueDown_ = 0;
  float lastMaxValueUp_ = 0;
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  QColor upDownIconColor_;
  float downloadColorPower_ = 0;
  float uploadColorPower_ = 0;
};
