#pragma once
// The status item's view: takes the clicks, draws the menu-bar highlight behind
// the item while its panel is shown and, for the drop-down and detached panels,
// closes the panel when the user clicks outside it. The module's menu-bar view
// (or the combined one) is its subview and decides its size.
//
// "Outside" on Linux: other applications' presses are heard where the window
// system tells them (X11; a cover of our own under Xwayland), else the panel
// closes when it loses activation to another application with the mouse
// outside it. A press on the item itself closes the panel that way before
// the tray reports its click (over D-Bus): that click, and only that one, is
// taken as the close, so the panel closes once instead of closing and opening
// again. A tray shows the combined item as several squares, all of this one
// view: only a click on the square the panel opened from is that close; a
// click on another square moves the panel there. Where presses on the tray
// go unheard (Wayland), the tray's own news stands in for them: it showed a
// menu of ours, or a click on the item came from another square or place
// than the panel opened from.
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
  // How long after an outside close the tray's click of the same press may come.
  static constexpr double ClickAfterCloseWindow = 0.5;

  explicit VKMStatusItemView(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMStatusItemView() override;

  // A click on the item, from its presenter (a tray's Activate, the strip),
  // the pointer at `screenPoint`.
  void itemClicked(const QPoint& screenPoint);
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

  // The outside-click rule, for every way an outside press is heard: the
  // press at `screenPoint` (Qt's global coordinates), or the mouse there when
  // the panel lost activation.
  void handleOutsideEvent(const QPoint& screenPoint);
  // A tray's click at `screenPoint` on `part` of the item (its square, -1
  // for the whole item), before it is taken as the item's click. One on
  // another square than the panel opened from, or, where the tray's presses
  // go unheard (Wayland), off the item, closes it first, as the press would
  // have (or will: the tray may report its click before the press is heard):
  // the click then opens the panel there.
  void trayClicked(const QPoint& screenPoint, int part = -1);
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
  // The presenter moved the item's place while its panel shows.
  void itemMoved();
  // The outside-click monitor hears presses on a tray (X11's raw presses).
  bool hearsTrayPresses() const;
  void watchDelegateWindow();
  // Whether a click at `clickPoint` on `part` is the tray's report of the
  // press that just closed the panel from outside: that press landed where
  // the click does, on the square the panel opened from. Asked once per
  // click; the press is forgotten.
  bool isClickOfClosingPress(const QPoint& clickPoint, int part);
  // Where a click on the item lands: around, or (the strip) just under, its
  // rectangle when the panel opened.
  QRect itemArea() const;
  // Whether a tray's click at `point` on `part` came from the square (or,
  // where no square is told, the place) the panel opened from.
  bool isOnOpenedSquare(const QPoint& point, int part) const;
  // Whether square `part`, as the tray counts them now, is the square that
  // was `opened` and showed `key`: by what it shows where the squares say
  // (the combined item's modules), since squares come and go while a panel
  // is open and the others move up; by its place where they do not.
  bool isSameSquare(int part, int opened, const QString& key) const;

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
  QMetaObject::Connection trayMenuConnection_;
  QPointer<QWidget> monitoredWindow_;
  std::unique_ptr<class VKMOutsideClickMonitor> clickMonitor_;
  // The press that last closed the panel from outside: when, and where; or,
  // where the press was not seen (the focus lost on Wayland, a tray's menu
  // shown), the item it closed from; and the square the panel had opened
  // from (-1: none told) and what that square showed.
  struct ClosingPress {
    double at = -1;
    QPoint point;
    QRect area;
    int part = -1;
    QString key{};  // what that square showed
  };
  ClosingPress closingPress_;
  // The user went outside the panel: it closes, unless it went already, and
  // the tray's click of that press is taken as the close.
  void closeFromOutside(const ClosingPress& press);
  // When the panel last opened, the item's rectangle then and the square
  // (the compact form's part) that told it, -1 for none, with the key of
  // what it showed (empty where the squares have none).
  double openedAt_ = -1;
  QRect openedFrame_;
  int openedPart_ = -1;
  QString openedKey_;
};
