#pragma once
// The status item's view: takes the clicks, draws the menu-bar highlight behind
// the item while its panel is shown and, for the drop-down and detached panels,
// closes the panel when the user clicks outside it. The module's menu-bar view
// (or the combined one) is its subview and decides its size.
//
// "Outside" on Linux: no application sees other applications' clicks, so the
// panel closes when it loses activation to another application with the mouse
// outside it. A click on the item itself may arrive after that loss (a tray
// reports it later than the focus moves); such a click right after the close is
// taken as the one that closed the panel, so the panel closes once instead of
// closing and opening again.
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "platform/status/StatusItem.h"

class VKMStatusItemView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(bool statusBarHighlight READ statusBarHighlight WRITE setStatusBarHighlight)
  Q_PROPERTY(bool isFloating READ isFloating WRITE setIsFloating)
  Q_PROPERTY(qint64 windowMode READ windowMode WRITE setWindowMode)

 public:
  // How long after an outside close a click on the item still counts as that close.
  static constexpr double ClickAfterCloseWindow = 0.5;

  explicit VKMStatusItemView(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMStatusItemView() override;

  Q_INVOKABLE void mouseDownNoEvent();
  Q_INVOKABLE void mouseUpNoEvent();
  Q_INVOKABLE void mouseDownSimulate();
  Q_INVOKABLE bool accessibilityPerformPress();
  Q_INVOKABLE void closeItem(QObject* sender = nullptr);
  Q_INVOKABLE void dropWindowOpened();
  Q_INVOKABLE void dropWindowClosed();
  void startMonitorMouseEvent();
  void stopMonitorMouseEvent();
  // Runs the monitor exactly while a panel is shown that an outside click
  // closes (drop-down or detached, not pinned).
  void updateMouseMonitor();
  bool isMonitoring() const { return monitoring_; }
  void statusItemSelectedChanged(const tv::Notification& notification);
  void menubarHighlightMode();
  bool allowsVibrancy() const { return false; }
  QVariant getValueFromThePrefDico(const QString& key) const;

  bool statusBarHighlight() const { return statusBarHighlight_; }
  void setStatusBarHighlight(bool highlight);
  bool menuBarHighlightModeValue() const { return menuBarHighlightMode_; }
  bool isFloating() const { return isFloating_; }
  void setIsFloating(bool floating);
  qint64 windowMode() const { return windowMode_; }
  void setWindowMode(qint64 mode);
  tv::StatusItem* statusItem() const { return statusItem_; }
  void setStatusItem(tv::StatusItem* item);
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  // The outside-click rule: the mouse at `screenPoint` (Qt's global coordinates)
  // when the panel lost activation.
  void handleOutsideEvent(const QPoint& screenPoint);
  // A press anywhere on the display while the panel is watched (X11), the
  // pointer at `screenPoint`. Presses on our own windows are no outside, nor
  // is the press on the item that opened the panel: a tray reports its click
  // over D-Bus, which may be handled before the press itself.
  void displayPressed(const QPoint& screenPoint);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* delegateWindow() const;
  void watchDelegateWindow();

  bool monitoring_ = false;
  // From dropWindowOpened to dropWindowClosed.
  bool panelShown_ = false;
  bool menuBarHighlightMode_ = false;
  bool statusBarHighlight_ = false;
  bool isFloating_ = false;
  QPointer<tv::StatusItem> statusItem_;
  qint64 windowMode_ = 0;
  QPointer<QObject> delegate_;
  QMetaObject::Connection monitorConnection_;
  QPointer<QWidget> monitoredWindow_;
  std::unique_ptr<class VKMOutsideClickMonitor> clickMonitor_;
  double closedOutsideAt_ = -1;
  // When the panel last opened, and the item's rectangle then.
  double openedAt_ = -1;
  QRect openedFrame_;
};
