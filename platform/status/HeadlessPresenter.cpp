/*
 * Records what status items would show and receive, without drawing anything. An added item gets a
 * record and its first image at once; later images arrive through its imageChanged signal. click()
 * and requestMenu() note the point first and then pass the action to the item.
 */
#include "platform/status/HeadlessPresenter.h"

namespace tv {

HeadlessPresenter::HeadlessPresenter(QObject* parent, qreal devicePixelRatio)
    : StatusPresenter(parent), ratio_(devicePixelRatio) {}

HeadlessPresenter::~HeadlessPresenter() = default;

void HeadlessPresenter::itemAdded(StatusItem* item) {
  ++added_;
  records_[item];
  connect(item, &StatusItem::imageChanged, this, &HeadlessPresenter::capture);
  capture(item);
}

void HeadlessPresenter::itemRemoved(StatusItem* item) { records_.remove(item); }

void HeadlessPresenter::capture(StatusItem* item) {
  const QImage image = item->image(ratio_);
  QList<QImage>& images = records_[item].images;
  // Compares with the latest image only, so a picture that comes back after another is kept again.
  if (images.isEmpty() || images.constLast() != image) images.append(image);
}

// An item without a record gives an empty list.
QList<QImage> HeadlessPresenter::images(const StatusItem* item) const { return records_.value(item).images; }

QImage HeadlessPresenter::lastImage(const StatusItem* item) const {
  const QList<QImage> all = images(item);
  return all.isEmpty() ? QImage() : all.constLast();
}

QList<QPoint> HeadlessPresenter::clicks(const StatusItem* item) const { return records_.value(item).clicks; }

QList<QPoint> HeadlessPresenter::menuRequests(const StatusItem* item) const { return records_.value(item).menus; }

void HeadlessPresenter::click(StatusItem* item, const QPoint& screenPoint, int part) {
  if (!contains(item)) return;
  records_[item].clicks.append(screenPoint);
  // The frame is centred on the point and ends at it: with a width of 30 and x = 100 it starts at
  // 85.
  const int w = qRound(item->effectiveLength());
  const int h = qRound(StatusItem::Thickness);
  item->click(screenPoint, QRect(screenPoint.x() - w / 2, screenPoint.y() - h, w, h), true, part);
}

void HeadlessPresenter::requestMenu(StatusItem* item, const QPoint& screenPoint) {
  if (!contains(item)) return;
  records_[item].menus.append(screenPoint);
  item->requestMenu(screenPoint);
}

}  // namespace tv
