/*
 * Lays out the menu-bar item and keeps its parts current. Notifications bring the sub-items mask
 * and adapter changes, which are applied on the main queue; refreshes pass the model data to the
 * device strip, and a new colour goes from setDummyColor to the glyph and the strip.
 * iconSubItemsDidChanged stores the mask that resizeView then reads, so the two work as a pair.
 */
#include "modules/bluetooth/VKMStatusbarviewBT.h"

#include "common/kit/VKMColor.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"
#include "modules/bluetooth/VKMBlueToothIconView.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"

TV_REGISTER_CLASS(VKMStatusbarviewBT)

VKMStatusbarviewBT::VKMStatusbarviewBT(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMStatusbarviewBT::awakeFromNib() {
  leftPadding_ = 0;
  bindStatusColors(colorObject, {}, "dummyColor", label3LettersContainer, QStringLiteral("blt"), "statusIconColor");
  if (iconView) iconView->awakeFromNib();
  if (bluetoothDeviceContainer) {
    // Colour object and delegate are set before the strip wakes, so it finds both in place.
    bluetoothDeviceContainer->colorObject = colorObject;
    bluetoothDeviceContainer->delegate = this;
    bluetoothDeviceContainer->awakeFromNib();
  }
  registerNotification();
  // The notification reports changes only, so the starting opacity is set by a direct call.
  bluetoothAvailabilityDidChange();
}

void VKMStatusbarviewBT::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bt::kIconSubItemsChanged, [this](const tv::Notification& n) {
    const qint64 mask = n.object.toLongLong();
    iconsSubItemsGeneral_ = mask;
    // The mask is copied into the queued call, so each layout applies the mask it was posted with,
    // even if another has arrived since.
    tv::dispatch::mainAsync(this, [this, mask] { iconSubItemsDidChanged(mask); });
  });
  center.addObserver(this, bt::kAvailabilityDidChange, [this](const tv::Notification&) {
    tv::dispatch::mainAsync(this, [this] { bluetoothAvailabilityDidChange(); });
  });
}

void VKMStatusbarviewBT::setModelData(const QVariantMap& data) {
  VKMGenericStatusbarview::setModelData(data);
}

void VKMStatusbarviewBT::iconSubItemsDidChanged(qint64 mask) {
  iconsSubItemsGeneral_ = mask;
  showSubItems(mask, {{label3LettersContainer, bt::kSubItemName}, {iconView, bt::kSubItemGlyph}});
  resizeView();
}

void VKMStatusbarviewBT::bluetoothAvailabilityDidChange() {
  // Only a zero answer dims the parts; other values count as on.
  const double alpha = tv::BlueZClient::shared()->powered() != 0 ? 1.0 : 0.3;
  if (label3LettersContainer) label3LettersContainer->setAlphaValue(alpha);
  if (iconView) iconView->setAlphaValue(alpha);
}

void VKMStatusbarviewBT::setDummyColor(const QColor& color) {
  dummyColor_ = color;
  setBtIconColor(color);
}

void VKMStatusbarviewBT::setBtIconColor(const QColor& color) {
  btIconColor_ = color;
  if (iconView) iconView->setBtIconColor(color);
  if (bluetoothDeviceContainer) bluetoothDeviceContainer->setBtIconColor(color);
}

void VKMStatusbarviewBT::resizeView() {
  // Each shown part advances x by its width plus a gap of 1, and the last gap is taken back. With
  // a name 10 wide, a glyph 12 wide and a strip 40 wide, the glyph sits at 11, the strip at 23,
  // and the view becomes 23 + 40 + 2 = 65 wide.
  double x = leftPadding_;
  if ((iconsSubItemsGeneral_ & bt::kSubItemName) && label3LettersContainer) {
    tv::View::setFrameOriginOf(label3LettersContainer, QPointF(x, tv::View::frameOf(label3LettersContainer).y()));
    x += tv::View::frameOf(label3LettersContainer).width() + 1;
  }
  if ((iconsSubItemsGeneral_ & bt::kSubItemGlyph) && iconView) {
    tv::View::setFrameOriginOf(iconView, QPointF(x, tv::View::frameOf(iconView).y()));
    x += tv::View::frameOf(iconView).width() + 1;
  }
  x -= 1;
  containerLeft_ = x;
  const double strip = bluetoothDeviceContainer ? bluetoothDeviceContainer->frame().width() : 0;
  if (bluetoothDeviceContainer) tv::View::setFrameOriginOf(bluetoothDeviceContainer, QPointF(x, 0));
  tv::View::setFrameSizeOf(this, QSizeF(x + strip + 2, frame().height()));
}

void VKMStatusbarviewBT::updateView() {
  if (isHidden()) return;
  updateContainerViews();
  // Without an adapter there is nothing to list: the tooltip says why, as the panel does.
  const QString tip =
      modelData().value(bt::kNoAdapter).toBool() ? VKMLoc(QStringLiteral("No Bluetooth adapter")) : QString();
  // Compared first, so an unchanged tooltip is not set again on each refresh.
  if (tip != toolTip()) setToolTip(tip);
}

void VKMStatusbarviewBT::updateContainerViews() {
  if (!bluetoothDeviceContainer) return;
  bluetoothDeviceContainer->setModelData(modelData());
  bluetoothDeviceContainer->updateCombinedView();
}

void VKMStatusbarviewBT::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject) colorObject->refreshColorForView(this);
}
