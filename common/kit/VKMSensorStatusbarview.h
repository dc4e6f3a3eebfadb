#pragma once
// The menu-bar view of a module that shows one sensor reading: from left to
// right its text, the three-letter name and a small gauge, each switched by
// the module's sub-items mask; the view's width follows what it shows. The
// temperature and fans modules derive theirs from it and give the text, the
// tooltip, the gauge's colour and the text's width.
#include "common/kit/VKMGaugeStatusbarview.h"
#include "platform/bundle/Nib.h"
#include "platform/core/NotificationCenter.h"

class VKMSensorStatusbarview : public VKMGaugeStatusbarview {
  Q_OBJECT
 public:
  // The module's names: its notifications and the three-letter name's key.
  struct Names {
    QString gaugeType, text, subItems, threeLetterName;
  };

  VKMSensorStatusbarview(const Names& names, QWidget* parent = nullptr);

  // The nib's content: the text, the name and the gauge, side by side.
  void buildContent(tv::NibLoading& nib, VKMColor* colors);
  void awakeFromNib() override;
  // Nothing while hidden; else the text, the gauge and the tooltip.
  void updateView() override;

  // The view sets the text's width itself (resizeView).
  void setPercentageLabel(VKMMenuBarText* v) override;

  void menuBarGaugeDidChange(const tv::Notification& n);
  void menuBarUnitTextDidChange(const tv::Notification& n);
  void iconSubItemsDidChanged(const tv::Notification& n);

  virtual void updateFields() = 0;
  // The gauge shows the selected entry's "percentage" x 100.
  void updateBox();
  void updateGaugeColor() override;
  virtual void updateTooltip() = 0;
  void resizeView();
  // The width the label's font gives `sizing`, plus 4, rounded up.
  double sizeOfLabelString(const QString& sizing) const;

  qint64 textUnitType() const { return textUnitType_; }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }

 protected:
  // The entry the view reads: "selectedSensorTEMP" or "selectedFan".
  virtual QVariantMap selectedEntry() const = 0;
  // Whether the selected entry holds a reading. Without one (the helper away,
  // the chosen sensor missing) texts show vkm::sensors::kNoReading, the gauge
  // stays empty and nothing is coloured as an alert.
  bool hasReading() const;
  // The parts shown: the sub-items mask, unless the reading asks for others
  // (a fan without a maximum shows its speed in the gauge's place).
  virtual qint64 partsShown() const { return iconsSubItemsGeneral_; }
  // The gauge's colour for the reading.
  virtual QColor thresholdColor() const = 0;
  // The text field's width for the current text; negative keeps it.
  virtual double textWidth() const = 0;
  // Sets a reading text, and lays out again, only when it changed.
  void showText(const QString& text);
  // Sets the no-text choice's empty text, and lays out again, every time.
  void showNoText();
  void setToolTipIfChanged(const QString& tip);

 private:
  Names names_;
  qint64 textUnitType_ = 0;
  qint64 iconsSubItemsGeneral_ = 7;
  qint64 appliedParts_ = -1;  // what showParts was last given; -1 before the mask came
};
