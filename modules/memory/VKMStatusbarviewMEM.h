#pragma once
// The memory module's menu-bar view: from left to right the text (a
// percentage or an amount), the three-letter name and a gauge filled with the
// display choice's percentage, coloured by warning and alert thresholds.
// Settings arrive as the module's notifications; values through modelData.
// Everything here runs on the main queue.
#include "common/kit/VKMGaugeStatusbarview.h"
#include "platform/core/NotificationCenter.h"

class VKMStatusbarviewMEM : public VKMGaugeStatusbarview {
  Q_OBJECT
 public:
  explicit VKMStatusbarviewMEM(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;

  // Notification handlers.
  void menuBarInfoDisplayDidChange(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);

  // The percentage of the display choice (all eight rows, 0 for others).
  float percTodisplay() const;
  static QString floatToPercentageString(float percentage);
  void updateFields();
  void updateMemBox();
  void updateGaugeColor() override;
  void updateTooltip();
  void resizeView();

  qint64 textInfoDisplayed() const { return textInfoDisplayed_; }
  qint64 textUnitType() const { return textUnitType_; }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }

 private:
  qint64 textInfoDisplayed_ = 0;
  qint64 textUnitType_ = 0;
  qint64 iconsSubItemsGeneral_ = 0;
};
