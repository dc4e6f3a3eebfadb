/*
 * Lays out one item per shown device side by side and lets the user reorder them with a
 * Shift-drag. updateCombinedView() creates, fills and removes items to match the model data, then
 * reOrderViews() places them and asks the delegate to resize. The stored order runs right to left,
 * the reverse of the screen; a drag works on a left-to-right copy, which is reversed again when it
 * ends. During a drag the container's own width is frozen.
 */
#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"

#include "common/kit/YRAnimator.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMUserDefaults.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBlueToothDeviceView.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"

#include <QMouseEvent>
#include <algorithm>

TV_REGISTER_CLASS(VKMBlueToothDeviceContainerView)

VKMBlueToothDeviceContainerView::VKMBlueToothDeviceContainerView(QWidget* parent) : tv::View(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

VKMBlueToothDeviceContainerView::~VKMBlueToothDeviceContainerView() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMBlueToothDeviceContainerView::awakeFromNib() {
  distanceBetweenItems = 8;
  // Loaded before items are added, because addView() treats an address missing from this list as
  // new.
  viewOrderArray_ = getViewsOrderDefaults();
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bt::kNeedToUpdateWindowIcons, [this](const tv::Notification&) {
    // Queued on the main thread and not run inside the notification. If the delegate is not a
    // VKMGenericStatusbarview, the model data already held is used again.
    tv::dispatch::mainAsync(this, [this] {
      // The model has just published the records with the new settings.
      if (auto* view = qobject_cast<VKMGenericStatusbarview*>(delegate.data())) modelData_ = view->modelData();
      updateCombinedView();
    });
  });
  center.addObserver(this, bt::kDisableMenuBarConnection,
                     [this](const tv::Notification& n) { updateDisableMenuBarConnection(n.object); });
}

QStringList VKMBlueToothDeviceContainerView::getViewsOrderDefaults() const {
  QStringList order;
  // A missing setting yields an empty order, and entries that are not strings are skipped.
  for (const QVariant& v : VKMUserDefaults::appUserDefaults().object(QString::fromLatin1(kOrderingKey)).toList())
    if (v.typeId() == QMetaType::QString) order << v.toString();
  return order;
}

void VKMBlueToothDeviceContainerView::saveViewsOrderDefaults() {
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  // Converts the string list to a list of variants, the form getViewsOrderDefaults() reads back.
  suite.setObject(QString::fromLatin1(kOrderingKey), QVariant(viewOrderArray_).toList());
  suite.synchronize();
}

QStringList VKMBlueToothDeviceContainerView::modelDataKeysToDisplay() const {
  QStringList keys;
  const QVariantMap devices = modelData_.value(bt::kDevices).toMap();
  // The map iterates in key order, so several new devices are added by ascending address.
  for (auto it = devices.cbegin(); it != devices.cend(); ++it)
    if (tv::UserDefaults::boolValue(it->toMap().value(bt::kShowIcon))) keys << it.key();
  return keys;
}

void VKMBlueToothDeviceContainerView::updateCombinedView() {
  const int before = itemCount();
  const QVariantMap devices = modelData_.value(bt::kDevices).toMap();
  const QStringList shown = modelDataKeysToDisplay();
  bool resized = false;
  for (const QString& address : shown) {
    VKMBlueToothDeviceView* item = combinedWindowViews_.value(address);
    if (!item) {
      item = new VKMBlueToothDeviceView(colorObject);
      addView(item, address);
    }
    const QVariantMap r = devices.value(address).toMap();
    item->setIconIdentifier(r.value(bt::kRecIconIdentifier).toLongLong());
    item->batteryLevel = r.value(bt::kRecBatteryLevel).toFloat();
    item->setIsConnected(r.value(bt::kRecIsConnected).toBool());
    item->deviceAddress = r.value(bt::kRecAddress).toString();
    item->isShowBatteryLevel = tv::UserDefaults::boolValue(r.value(bt::kShowBatteryLevel));
    item->batteryLevelType = r.value(bt::kBatteryLevelType).toLongLong();
    // Read as integers: fractions are cut off.
    item->batteryLevelCase = float(r.value(bt::kRecBatteryLevelCase).toLongLong());
    item->batteryLevelLeft = float(r.value(bt::kRecBatteryLevelLeft).toLongLong());
    item->batteryLevelRight = float(r.value(bt::kRecBatteryLevelRight).toLongLong());
    item->devicename = r.value(bt::kRecName).toString();
    // Set on each update because updateDisableMenuBarConnection() reaches only the items that
    // exist when it runs.
    item->disableconnectionbyclick = disableconnectionbyclick_;
    if (item->updateView()) resized = true;
  }
  // keys() returns a copy, so removing entries inside the loop does not disturb the iteration.
  for (const QString& address : combinedWindowViews_.keys())
    if (!shown.contains(address)) removeBundleIdentifier(address);
  // A changed number of items is laid out at once, even during a drag. A mere width change waits
  // in that case, since endDrag() lays everything out again.
  if (itemCount() != before)
    reOrderViews();
  else if (resized && !viewToDrag_)
    reOrderViews();  // an item's width changed: its neighbours move
}

void VKMBlueToothDeviceContainerView::addView(VKMBlueToothDeviceView* view, const QString& address) {
  if (!view || view->parentWidget() == this || combinedWindowViews_.contains(address)) return;
  combinedWindowViews_.insert(address, view);
  addSubview(view);
  view->show();
  view->setBtIconColor(btIconColor_);
  // The front of the stored list is the right end on screen, so a new device appears rightmost.
  // One already in the saved order takes its old place.
  if (!viewOrderArray_.contains(address)) viewOrderArray_.prepend(address);
}

void VKMBlueToothDeviceContainerView::removeBundleIdentifier(const QString& address) {
  VKMBlueToothDeviceView* item = combinedWindowViews_.take(address);
  if (item) {
    item->cleanHouse();
    item->hide();
    item->setParent(nullptr);
    // The item is hidden and detached at once but freed only when control returns to the event
    // loop, so a caller still holding the pointer does not lose it mid-call.
    item->deleteLater();
  }
  // Only the list in memory forgets the address; the saved one changes when a drag ends. A device
  // shown again meanwhile enters as new, at the right end.
  viewOrderArray_.removeAll(address);
}

// Turns the stored order into screen order and skips addresses without an item: stored C, B, A
// with no item for B gives A, C.
QStringList VKMBlueToothDeviceContainerView::activeViewsOrder() const {
  QStringList order;
  for (auto it = viewOrderArray_.crbegin(); it != viewOrderArray_.crend(); ++it)
    if (combinedWindowViews_.contains(*it)) order << *it;
  return order;
}

// Items 30 and 40 wide with a gap of 8 go to x = 0 and 38. x ends at 86, and taking off the last
// gap gives a width of 78.
void VKMBlueToothDeviceContainerView::placeItems() {
  ++layoutCount_;
  double x = 0;
  const QStringList order = activeViewsOrder();
  for (const QString& address : order) {
    VKMBlueToothDeviceView* item = combinedWindowViews_.value(address);
    tv::View::setFrameOf(item, QRectF(x, 0, item->frame().width(), frame().height()));
    x += item->frame().width() + distanceBetweenItems;
  }
  const double width = order.isEmpty() ? 0 : x - distanceBetweenItems;
  // A negative frozenWidth_ means no drag is under way; otherwise the container keeps its width
  // while the items move.
  if (frozenWidth_ < 0) tv::View::setFrameSizeOf(this, QSizeF(width, frame().height()));
  widthMayHaveChanged();
}

void VKMBlueToothDeviceContainerView::reOrderViews() {
  placeItems();
  tv::perform(delegate, "resizeView");
}

void VKMBlueToothDeviceContainerView::widthMayHaveChanged() {
  if (frame().width() == oldWidth_) return;
  oldWidth_ = frame().width();
  // The container may be destroyed before the delayed call runs, so the block holds a guarded
  // pointer and checks it.
  QPointer<VKMBlueToothDeviceContainerView> self(this);
  tv::dispatch::after(0.01, [self] {
    if (self) tv::perform(self->delegate, "resizeView");
  });
}

void VKMBlueToothDeviceContainerView::updateDisableMenuBarConnection(const QVariant& object) {
  disableconnectionbyclick_ = object.isValid() && object.toLongLong() != 0;
  for (VKMBlueToothDeviceView* item : std::as_const(combinedWindowViews_))
    item->disableconnectionbyclick = disableconnectionbyclick_;
}

void VKMBlueToothDeviceContainerView::setBtIconColor(const QColor& color) {
  // Kept as well as passed on, because addView() gives it to items created later.
  btIconColor_ = color;
  for (VKMBlueToothDeviceView* item : std::as_const(combinedWindowViews_)) item->setBtIconColor(color);
}

// Mouse.

void VKMBlueToothDeviceContainerView::mousePressEvent(QMouseEvent* event) {
  isReoOrdering_ = false;
  if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier)) {
    event->ignore();  // the status item's own click
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    // Set even if no item lies under the pointer. The drag methods then return early, and the
    // moves and release are still taken here.
    isReoOrdering_ = true;
    startDrag(event->position());
    event->accept();
    return;
  }
  // A plain click an item passed on (its connection is turned off) goes up
  // as the item's secondary click, which the status item takes as a click.
  for (QWidget* w = childAt(event->position().toPoint()); w && w != this; w = w->parentWidget())
    if (qobject_cast<VKMBlueToothDeviceView*>(w)) {
      event->ignore();
      return;
    }
  event->accept();  // between items: nothing
}

void VKMBlueToothDeviceContainerView::mouseMoveEvent(QMouseEvent* event) {
  if (!isReoOrdering_) return event->ignore();
  dragging(event->position());
  event->accept();
}

void VKMBlueToothDeviceContainerView::mouseReleaseEvent(QMouseEvent* event) {
  if (!isReoOrdering_) return event->ignore();
  isReoOrdering_ = false;
  endDrag();
  event->accept();
}

// The drag.

void VKMBlueToothDeviceContainerView::startDrag(const QPointF& point) {
  // With fewer than two entries there is nothing to reorder.
  if (viewOrderArray_.size() < 2) return;
  dragOrder_ = activeViewsOrder();
  topConstantToCompareWhileReodering_.clear();
  frozenWidth_ = -1;
  for (const QString& address : std::as_const(dragOrder_)) {
    VKMBlueToothDeviceView* item = combinedWindowViews_.value(address);
    if (!item || !QRectF(item->geometry()).contains(point)) continue;
    viewToDrag_ = item;
    item->raise();
    dragPointOrigin_ = point;
    // Must be set before reOrderViewsWhileDragging(), which leaves this address out of the slots
    // it fills. dragging() compares against those slots, so they have to exist before the first
    // move.
    itemDragged_ = address;
    frozenWidth_ = frame().width();
    reOrderViewsWhileDragging();
    dragStartLeft_ = item->frame().x();
    return;
  }
}

void VKMBlueToothDeviceContainerView::dragging(const QPointF& point) {
  if (!viewToDrag_) return;
  // The item keeps its offset from the pointer: pressed at x = 50 with its left edge at 38, it
  // moves to 8 when the pointer reaches 20.
  const double left = (point.x() - dragPointOrigin_.x()) + dragStartLeft_;
  tv::View::setFrameOriginOf(viewToDrag_, QPointF(left, 0));
  const qsizetype i = dragOrder_.indexOf(itemDragged_);
  const qsizetype last = dragOrder_.size() - 1;
  for (qsizetype j = 0; j < dragOrder_.size(); ++j) {
    if (dragOrder_[j] == itemDragged_) continue;
    const double slot = topConstantToCompareWhileReodering_.value(dragOrder_[j]);
    qsizetype to = -1;
    // Three items 30 wide with a gap of 8 start at 0, 38 and 76. Dragging the first past 38 moves
    // it to index 1, and its neighbour's slot becomes 0. It moves back only once its left edge is
    // at 0 or less, so it does not flicker between places near the threshold.
    if (left > slot && i < j) to = std::min(i + 1, last);
    else if (left <= slot && i > j) to = std::max<qsizetype>(i - 1, 0);
    if (to < 0) continue;
    dragOrder_.move(i, to);
    reOrderViewsWhileDragging();
    return;  // one move per event
  }
}

void VKMBlueToothDeviceContainerView::endDrag() {
  if (!viewToDrag_) return;
  viewToDrag_ = nullptr;
  QStringList stored;
  for (auto it = dragOrder_.crbegin(); it != dragOrder_.crend(); ++it) stored << *it;
  // Replaces the whole order with the devices of this drag, so addresses that had no item when it
  // began drop out of the saved list.
  viewOrderArray_ = stored;
  saveViewsOrderDefaults();
  // Released before the layout, since placeItems() would otherwise leave the container's width
  // unchanged.
  frozenWidth_ = -1;
  reOrderViews();
}

void VKMBlueToothDeviceContainerView::reOrderViewsWhileDragging() {
  topConstantToCompareWhileReodering_.clear();
  QList<QPair<VKMBlueToothDeviceView*, double>> moves;
  double x = 0;
  for (const QString& address : std::as_const(dragOrder_)) {
    VKMBlueToothDeviceView* item = combinedWindowViews_.value(address);
    if (!item) continue;
    // The dragged item follows the pointer, so it gets no slot and no animation. x still advances
    // by its width, which keeps a gap open where it would land.
    if (address != itemDragged_) {
      topConstantToCompareWhileReodering_.insert(address, x);
      moves.append({item, x});
    }
    x += item->frame().width() + distanceBetweenItems;
  }
  // The block captures the local list by reference, so it has to run before this method returns.
  YRAnimator::animateWithDuration(kDragAnimation, [&moves] {
    for (const auto& [item, left] : moves)
      YRAnimator::animatorProxyFor(item).setValue("frame", QRectF(QPointF(left, 0), item->frame().size()));
  });
}
