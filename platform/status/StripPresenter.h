#pragma once
// Where no tray reads StatusNotifierItems (or when asked for), a strip window of
// our own holds the items: a frameless dock window at the top right of the
// primary screen's usable area (under a top panel, never beneath one), the
// items side by side at their real widths, the newest on the left as in a menu
// bar, on a background of the dark or light appearance. Unlike a tray, it sees
// the pointer: a press that a widget of an item's view takes becomes a drag
// inside the item, and the tool tip is the one of the view under the pointer.
#include <QPointer>
#include <QWidget>

#include "platform/status/StatusPresenter.h"

namespace tv {

class StripPresenter;

class StripWindow : public QWidget {
  Q_OBJECT
 public:
  explicit StripWindow(StripPresenter* presenter);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  StripPresenter* presenter_;
  // The item whose view took the last press: it follows the drag.
  QPointer<StatusItem> tracking_;
};

class StripPresenter : public StatusPresenter {
  Q_OBJECT
 public:
  // Space at either end of the strip and between two items, in points.
  static constexpr int Margin = 4;
  static constexpr int Spacing = 4;

  explicit StripPresenter(QObject* parent = nullptr);
  ~StripPresenter() override;

  QString kind() const override { return QStringLiteral("strip"); }

  StripWindow* window() const { return window_; }
  // The item's place in the window, and on screen; empty for an item not shown.
  QRect itemRect(const StatusItem* item) const;
  QRect itemFrame(const StatusItem* item) const;
  // The shown item under a point of the window, or nullptr.
  StatusItem* itemAt(const QPoint& windowPoint) const;
  // The items left to right as shown.
  QList<StatusItem*> shownItems() const;
  // The strip's background for an appearance.
  static QColor backgroundColor(bool dark);
  // Where the strip goes: the top right corner of a screen's usable area.
  static QPoint placeIn(const QRect& availableGeometry, const QSize& size);

 protected:
  void itemAdded(StatusItem* item) override;
  void itemRemoved(StatusItem* item) override;
  void itemMoved(StatusItem*) override { layout(); }

 private:
  friend class StripWindow;
  void layout();
  void place();
  void repaintItem(StatusItem* item);

  QPointer<StripWindow> window_;
  QList<QPair<StatusItem*, QRect>> placed_;
};

}  // namespace tv
