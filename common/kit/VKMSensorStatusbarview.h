#pragma once
// The menu-bar view of a module that shows one sensor reading: from left to
// right its text, the three-letter name and a small gauge, each switched by
// the module's sub-items mask; the view's width follows what it shows. The
// temperature and fans modules derive theirs from it and give the text, the
// tooltip, the gauge's colour and the text's width.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/bundle/Nib.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

class VKMSensorStatusbarview : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  // The module's names: its notifications and the three-letter name's key.
  struct Names {
    QString gaugeType, text, subItems, threeLetterName;
  };
  static constexpr qint64 kSubItemText = 1;
  static constexpr qint64 kSubItemGauge = 2;
  static constexpr qint64 kSubItemName = 4;

  VKMSensorStatusbarview(const Names& names, QWidget* parent = nullptr);
  ~VKMSensorStatusbarview() override;

  // The nib's content: the text, the name and the gauge, side by side.
  void buildContent(tv::NibLoading& nib, VKMColor* colors);
  void awakeFromNib() override;
  // Nothing while hidden; else the text, the gauge and the tooltip.
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  // Outlets.
  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* o) { colorObject_ = o; }
  VKMGaugeview* gaugeView() const { return gaugeView_; }
  void setGaugeView(VKMGaugeview* v) { gaugeView_ = v; }
  VKMMenuBarText* percentageLabel() const { return percentageLabel_; }
  void setPercentageLabel(VKMMenuBarText* v);
  VKMModuleNameStatusBarView* label3LettersContainer() const { return label3LettersContainer_; }
  void setLabel3LettersContainer(VKMModuleNameStatusBarView* v) { label3LettersContainer_ = v; }

  void menuBarGaugeDidChange(const tv::Notification& n);
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);

  virtual void updateFields() = 0;
  // The gauge shows the selected entry's "percentage" x 100.
  void updateBox();
  void updateGaugeColor();
  virtual void updateTooltip() = 0;
  void resizeView();
  // The width the label's font gives `sizing`, plus 4, rounded up.
  double sizeOfLabelString(const QString& sizing) const;

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);
  qint64 textUnitType() const { return textUnitType_; }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }

 protected:
  // The entry the view reads: "selectedSensorTEMP" or "selectedFan".
  virtual QVariantMap selectedEntry() const = 0;
  // The gauge's colour for the reading.
  virtual QColor thresholdColor() const = 0;
  // The text field's width for the current text; negative keeps it.
  virtual double textWidth() const = 0;
  // Sets a reading text, and lays out again, only when it changed.
  void showText(const QString& text);
  // Sets the no-text choice's empty text, and lays out again, every time.
  void showNoText();
  void setToolTipIfChanged(const QString& tip);
  void paintEvent(QPaintEvent* event) override;

 private:
  Names names_;
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGaugeview> gaugeView_;
  QPointer<VKMMenuBarText> percentageLabel_;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer_;
  qint64 textUnitType_ = 0;
  qint64 iconsSubItemsGeneral_ = 7;
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  QColor dummyColor_;
};
