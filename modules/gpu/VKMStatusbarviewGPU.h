#pragma once
// The GPU module's menu-bar view: from left to right the value text, the
// three-letter name and one gauge, for the value type chosen in the settings
// (frame rate, video memory in use or utilisation of the chosen GPU). Display
// settings arrive as the module's notifications; values through modelData.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <atomic>

class VKMStatusbarviewGPU : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  explicit VKMStatusbarviewGPU(QWidget* parent = nullptr);
  ~VKMStatusbarviewGPU() override;

  void awakeFromNib() override;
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
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void menuBarUnitTextRealTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void iconStatusDidChanged(const tv::Notification& n);
  void menuBarUnitTempDidChange(const tv::Notification& n);

  QString stringTemperature() const;
  float gaugeValue() const;
  QString floatToPercentageString(float fraction) const;
  void updateFields();
  void updateBox();
  void updateGaugeColor();
  void updateTooltip();
  void resizeView();

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);
  qint64 textUnitType() const { return textUnitType_.load(); }
  qint64 textRealTextUnitType() const { return textRealTextUnitType_.load(); }
  qint64 tempUnitType() const { return tempUnitType_.load(); }
  qint64 iconstatus() const { return iconstatus_.load(); }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_.load(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGaugeview> gaugeView_;
  QPointer<VKMMenuBarText> percentageLabel_;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer_;

  std::atomic<qint64> iconstatus_{1};
  std::atomic<qint64> iconsSubItemsGeneral_{7};
  std::atomic<qint64> textUnitType_{0};
  std::atomic<qint64> textRealTextUnitType_{0};
  std::atomic<qint64> tempUnitType_{0};
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  QColor dummyColor_;
};
