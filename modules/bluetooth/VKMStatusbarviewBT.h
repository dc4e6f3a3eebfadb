#pragma once
// The Bluetooth module's menu-bar view: from the left the name "blt" and the
// Bluetooth glyph (each shown by its bit of the sub-items mask: 4 and 16) and
// the strip of device items. It sizes itself from its parts, dims the name
// and glyph while the adapter is off, and passes the icon colour down.
#include "common/modules/VKMGenericStatusbarview.h"

#include <QColor>
#include <QPointer>

#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"
#include "modules/bluetooth/VKMBlueToothIconView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMColor.h"

class VKMStatusbarviewBT : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  static constexpr double kGlyphWidth = 12.0;

  explicit VKMStatusbarviewBT(QWidget* parent = nullptr);

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer;
  QPointer<VKMBlueToothIconView> iconView;
  QPointer<VKMBlueToothDeviceContainerView> bluetoothDeviceContainer;

  void awakeFromNib() override;
  void registerNotification();
  void setModelData(const QVariantMap& data) override;
  void updateView() override;
  void updateContainerViews();
  Q_INVOKABLE void resizeView();
  void iconSubItemsDidChanged(qint64 mask);
  void bluetoothAvailabilityDidChange();
  QSize sizeHint() const override { return size(); }

  qint64 iconsSubItemsGeneral() const { return iconsSubItemsGeneral_; }
  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);
  QColor btIconColor() const { return btIconColor_; }
  void setBtIconColor(const QColor& color);
  // The strip's distance from the left edge.
  double containerLeft() const { return containerLeft_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qint64 iconsSubItemsGeneral_ = 0;
  QColor dummyColor_;
  QColor btIconColor_;
  double leftPadding_ = 0;
  double containerLeft_ = 0;
};
