#pragma once
// The battery module's menu-bar view: from left to right a text (the charge,
// the remaining time, both on two lines, or none) and the battery glyph,
// horizontal or vertical, which can be hidden. It sizes itself to its
// content, follows the menu-bar colours and, without a text, carries the
// charge and time as its tooltip. Everything here runs on the main queue.
#include "common/kit/VKMColor.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "modules/battery/VKMBatteryIcon.h"
#include "modules/battery/VKMTextFieldBATTERY.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <memory>

class VKMStatusbarviewBATTERY : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  explicit VKMStatusbarviewBATTERY(QWidget* parent = nullptr);

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;
  // Also hands the data to the glyph builder (the view's own binding target).
  void setModelData(const QVariantMap& data) override;
  QSize sizeHint() const override { return size(); }

  void iconStatusChanged(const tv::Notification& n);
  void iconShownDidChange(const tv::Notification& n);
  void iconTypeDidChange(const tv::Notification& n);

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);
  QColor batteryIconColor() const { return batteryIconColor_; }
  void setBatteryIconColor(const QColor& color);

  void updateFields();
  void updateBatteryIcon();
  void updateTooltip();
  void resizeView();
  QString percentageString() const;
  QString remainingTimeString() const;
  // "%d:%02d" of a number of minutes, hours unbounded ("62:05").
  static QString hoursAndMinutes(qint64 minutes);

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<VKMBatteryIconView> batteryIcon;
  QPointer<VKMTextFieldBATTERY> percentageTextField;
  QPointer<VKMTextFieldBATTERY> percentageTextFieldSecond;
  QPointer<VKMTextFieldBATTERY> timeRemainingTextFieldSecond;

  VKMBatteryIcon* batteryIconObject() const { return batteryIconObject_.get(); }
  qint64 iconstatus() const { return iconstatus_; }
  qint64 icontype() const { return icontype_; }
  bool isIconShown() const { return isIconShown_; }

 protected:
  // Asks the colour object whether the item is highlighted (its panel open).
  void paintEvent(QPaintEvent* event) override;

 private:
  void setText(VKMTextFieldBATTERY* field, const QString& text);
  double fittingWidth(const VKMTextFieldBATTERY* field) const;
  void applyTextColor();

  std::unique_ptr<VKMBatteryIcon> batteryIconObject_;
  qint64 iconstatus_ = 0;
  qint64 icontype_ = 0;
  bool isIconShown_ = false;
  double paddingLeft_ = 0;
  double paddingRight_ = 0;
  bool prevIsHighlighted_ = false;
  QColor batteryIconColor_;
  QColor dummyColor_;
};
