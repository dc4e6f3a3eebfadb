#include "platform/status/StatusPresenter.h"

namespace tv {

namespace {
// The presenter that last said what the status bar looks like.
const StatusPresenter* gLookOwner = nullptr;
}  // namespace

StatusPresenter::StatusPresenter(QObject* parent) : QObject(parent) {}

StatusPresenter::~StatusPresenter() {
  // Subclasses have already gone; only forget the connections.
  for (StatusItem* item : items_) disconnect(item, nullptr, this, nullptr);
  // A presenter is made before the one it replaces goes: only the owner's
  // going gives the look back.
  if (gLookOwner == this) {
    gLookOwner = nullptr;
    Appearance::instance().setStatusBarLook(Appearance::BarLook::Desktop);
  }
}

void StatusPresenter::tellBarLook(Appearance::BarLook look, const QColor& colour) {
  gLookOwner = this;
  Appearance::instance().setStatusBarLook(look, colour);
}

qsizetype StatusPresenter::placeFor(int order) const {
  for (qsizetype i = 0; i < items_.size(); ++i)
    if (items_[i]->order() > order) return i;
  return items_.size();
}

void StatusPresenter::addItem(StatusItem* item) {
  if (!item || items_.contains(item)) return;
  items_.insert(placeFor(item->order()), item);
  connect(item, &QObject::destroyed, this, [this, item] {
    if (items_.removeOne(item)) itemRemoved(item);
  });
  connect(item, &StatusItem::orderChanged, this, [this, item] {
    const qsizetype was = items_.indexOf(item);
    if (was < 0) return;
    items_.removeAt(was);
    const qsizetype now = placeFor(item->order());
    items_.insert(now, item);
    if (now != was) itemMoved(item);
  });
  itemAdded(item);
}

void StatusPresenter::removeItem(StatusItem* item) {
  if (!item || !items_.removeOne(item)) return;
  disconnect(item, nullptr, this, nullptr);
  itemRemoved(item);
  // The next presenter asks for the ratios it needs, and puts the item elsewhere.
  item->releaseImages();
  item->forgetPlace();
  item->setPlaceGuess({});
}

QList<StatusItem*> StatusPresenter::takeItems() {
  const QList<StatusItem*> all = items_;
  for (StatusItem* item : all) removeItem(item);
  return all;
}

QList<StatusItem*> StatusPresenter::items() const { return items_; }

bool StatusPresenter::contains(const StatusItem* item) const { return items_.contains(const_cast<StatusItem*>(item)); }

}  // namespace tv
