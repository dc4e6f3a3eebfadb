#pragma once
// The disk module's menu-bar view: from left to right the read/write arrows,
// the value text (a percentage or a capacity of the volume chosen for the menu
// bar), the three-letter name and a gauge coloured by how full the volume is.
// Settings arrive as the module's notifications; figures through modelData.
// Everything here runs on the main queue.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "modules/disk/VKMDiscActivityObject.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>

class VKMStatusbarviewDISK : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  explicit VKMStatusbarviewDISK(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<VKMMenubarIndicatorsView> activityView;
  QPointer<VKMMenuBarText> percentageLabel;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer;
  QPointer<VKMGaugeview> gaugeView;
  QPointer<VKMDiscActivityObject> discActivityObject;

  void setIndicatorShape(qint64 shape);
  // The chosen figure's fraction of the volume (YES) or the figure in bytes (NO).
  float percTodisplayisPerc(bool isPerc) const;
  static QString floatToPercentageString(float fraction);
  void updateFields();
  void updateDSKBox();
  void updateGaugeColor();
  void updateTooltip();
  void resizeView();
  // What a tray's tool tip says of the value: the value as the bar shows it,
  // named by its figure ("27% free"), since beside the other modules' used
  // shares a bare free share reads as a used one.
  Q_INVOKABLE QString trayToolTip() const;

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);

  qint64 textInfoDisplayed() const { return textInfoDisplayed_; }
  qint64 textUnitType() const { return textUnitType_; }
  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }
  qint64 indicatorShape() const { return indicatorShape_; }
  // How often the layout ran (tests: an unchanged text does not re-run it).
  int layoutCount() const { return layoutCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Tells the item showing the view that its tray tool tip says another thing.
  void trayToolTipChanged();

  qint64 textInfoDisplayed_ = 0;
  qint64 textUnitType_ = 0;
  qint64 iconsSubItemsGeneral_ = 0;
  qint64 indicatorShape_ = 0;
  QColor dummyColor_;
  int layoutCount_ = 0;
};
