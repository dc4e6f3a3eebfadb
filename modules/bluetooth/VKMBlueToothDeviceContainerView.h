#pragma once
// The strip of device items inside the Bluetooth menu-bar item: one item per
// device whose record has `showIcon`, side by side 8 points apart. The kept
// order (`viewOrderArray`) lists the newest device first and shows reversed,
// so a new device appears at the right end. Shift-dragging an item reorders
// the strip; the order is stored in the group suite at the end of the drag.
// A plain click between items is swallowed; Control clicks, right clicks and
// clicks an item passed on (its connection turned off) go up to the status item.
#include "platform/gui/View.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class VKMBlueToothDeviceView;
#include "common/kit/VKMColor.h"

class VKMBlueToothDeviceContainerView : public tv::View {
  Q_OBJECT
 public:
  static constexpr const char* kOrderingKey = "com.brantholm.btdevices.ordering";
  static constexpr double kDragAnimation = 0.2;

  explicit VKMBlueToothDeviceContainerView(QWidget* parent = nullptr);
  ~VKMBlueToothDeviceContainerView() override;

  // Reads the stored order and observes the settings' notifications.
  void awakeFromNib();

  QVariantMap modelData() const { return modelData_; }
  void setModelData(const QVariantMap& data) { modelData_ = data; }
  QPointer<VKMColor> colorObject;
  // Gets resizeView (by name) after each layout.
  QPointer<QObject> delegate;
  float distanceBetweenItems = 8;

  void updateCombinedView();
  void updateDisableMenuBarConnection(const QVariant& object);
  bool disableconnectionbyclick() const { return disableconnectionbyclick_; }
  QColor btIconColor() const { return btIconColor_; }
  void setBtIconColor(const QColor& color);

  QStringList modelDataKeysToDisplay() const;
  void addView(VKMBlueToothDeviceView* view, const QString& address);
  void removeBundleIdentifier(const QString& address);
  void reOrderViews();
  // The addresses shown, left to right.
  QStringList activeViewsOrder() const;
  QStringList viewOrderArray() const { return viewOrderArray_; }
  QStringList getViewsOrderDefaults() const;
  void saveViewsOrderDefaults();
  VKMBlueToothDeviceView* itemForAddress(const QString& address) const { return combinedWindowViews_.value(address); }
  int itemCount() const { return int(combinedWindowViews_.size()); }

  // The drag, with points in the strip's coordinates (y down, as Qt gives them).
  void startDrag(const QPointF& point);
  void dragging(const QPointF& point);
  void endDrag();
  bool isReOrdering() const { return isReoOrdering_; }
  QStringList dragOrder() const { return dragOrder_; }
  // Left edges of the slots during a drag, by address.
  QMap<QString, double> slotPositions() const { return topConstantToCompareWhileReodering_; }
  // How often the items were laid out (tests: unchanged refreshes lay out nothing).
  int layoutCount() const { return layoutCount_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setItemsFromRecords();
  void placeItems();
  void reOrderViewsWhileDragging();
  void widthMayHaveChanged();

  QVariantMap modelData_;
  QMap<QString, VKMBlueToothDeviceView*> combinedWindowViews_;
  QStringList viewOrderArray_;
  QStringList dragOrder_;
  bool disableconnectionbyclick_ = false;
  QColor btIconColor_;
  bool isReoOrdering_ = false;
  QPointer<VKMBlueToothDeviceView> viewToDrag_;
  QString itemDragged_;
  QPointF dragPointOrigin_;
  double dragStartLeft_ = 0;
  double frozenWidth_ = -1;  // the strip's width held during a drag
  QMap<QString, double> topConstantToCompareWhileReodering_;
  double oldWidth_ = 0;
  int layoutCount_ = 0;
};
