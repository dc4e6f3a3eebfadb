#pragma once
// A presenter with no screen: it keeps every image an item shows and every click
// it is given, so tests (and runs without any desktop) can see what the user would.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>

#include "platform/status/StatusPresenter.h"

namespace tv {

class HeadlessPresenter : public StatusPresenter {
  Q_OBJECT
 public:
  explicit HeadlessPresenter(QObject* parent = nullptr, qreal devicePixelRatio = 1.0);
  ~HeadlessPresenter() override;

  QString kind() const override { return QStringLiteral("headless"); }

  // Images the item showed, oldest first (a new one only when the pixels changed).
  QList<QImage> images(const StatusItem* item) const;
  QImage lastImage(const StatusItem* item) const;
  // Points of the clicks and menu requests passed to the item.
  QList<QPoint> clicks(const StatusItem* item) const;
  QList<QPoint> menuRequests(const StatusItem* item) const;

  // A user's click on the item (on `part` of its compact form, as a tray's
  // square, or on the whole item) and a request for its menu. The item's
  // frame is taken as a rectangle of its size whose bottom edge's centre is
  // the point.
  void click(StatusItem* item, const QPoint& screenPoint, int part = -1);
  void requestMenu(StatusItem* item, const QPoint& screenPoint);
  // How many items were ever shown here (an item that came and went counts).
  int addedCount() const { return added_; }

 protected:
  void itemAdded(StatusItem* item) override;
  void itemRemoved(StatusItem* item) override;

 private:
  struct Record {
    QList<QImage> images;
    QList<QPoint> clicks;
    QList<QPoint> menus;
  };
  void capture(StatusItem* item);

  qreal ratio_;
  int added_ = 0;
  QHash<const StatusItem*, Record> records_;
};

}  // namespace tv
