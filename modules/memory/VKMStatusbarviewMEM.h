#pragma once
// The memory module's menu-bar view: from left to right the text (a
// percentage or an amount), the three-letter name and a gauge filled with the
// display choice's percentage, coloured by warning and alert thresholds.
// Settings arrive as the module's notifications; values through modelData.
// Everything here runs on the main queue.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

class VKMStatusbarviewMEM : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  explicit VKMStatusbarviewMEM(QWidget* parent = nullptr);
  ~VKMStatusbarviewMEM() override;

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  // Outlets.
  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* o) { colorObject_ = o; }
  VKMGaugeview* gaugeView() const { return gaugeView_; }
  void setGaugeView(VKMGaugeview* v) { gaugeView_ = v; }
  VKMMenuBarText* percentageLabel() const { return percentageLabel_; }
  void setPercentageLabel(VKMMenuBarText* v) { percentageLabel_ = v; }
  VKMModuleNameStatusBarView* label3LettersContainer() const { return label3LettersContainer_; }
  void setLabel3LettersContainer(VKMModuleNameStatusBarView* v) { label3LettersContainer_ = v; }

  // Notification handlers.
  void menuBarInfoDisplayDidChange(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);

  // The percentage of the display choice (all eight rows, 0 for others).
  float percTodisplay() const;
  static QString floatToPercentageString(float percentage);
  void updateFields();
  void updateMemBox();
  void updateGaugeColor();
  void updateTooltip();
  void resizeView();

  qint64 textInfoDisplayed() const { return textInfoDisplayed_; }
  qint64 textUnitType() const { return textUnitType_; }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGaugeview> gaugeView_;
  QPointer<VKMMenuBarText> percentageLabel_;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer_;

  qint64 textInfoDisplayed_ = 0;
  qint64 textUnitType_ = 0;
  qint64 iconsSubItemsGeneral_ = 0;
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  QColor dummyColor_;
};
