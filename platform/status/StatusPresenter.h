#pragma once
// What puts status items on screen. One presenter serves all items of the status
// bar at a time; which one is chosen at run time (StatusBar.h).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/gui/Appearance.h"
#include "platform/status/StatusItem.h"

namespace tv {

class StatusPresenter : public QObject {
  Q_OBJECT
 public:
  explicit StatusPresenter(QObject* parent = nullptr);
  ~StatusPresenter() override;

  // "sni", "strip" or "headless" (and "waiting": StatusBar.h).
  virtual QString kind() const = 0;
  // Whether a left click on an item opens its menu rather than its panel
  // (the menu's first entry opens the panel there).
  virtual bool clickOpensMenu() const { return false; }

  // Shows the item until it is removed or destroyed: items stand by their
  // order (StatusItem::order), equals in the order they are added.
  void addItem(StatusItem* item);
  void removeItem(StatusItem* item);
  // Removes every item, in order, and returns them.
  QList<StatusItem*> takeItems();
  QList<StatusItem*> items() const;
  bool contains(const StatusItem* item) const;
  // The application quits: the items leave the desktop now. `done` is
  // called once they have gone; a presenter may let it wait a moment,
  // bounded, for the desktop to let them go (the quit goes on meanwhile in
  // the event loop, nothing waits in a loop of its own).
  virtual void leave(std::function<void()> done) { done(); }

 protected:
  // Says what the items are drawn on (Appearance::setStatusBarLook). The
  // presenter that said it last owns the look: when it goes, the items are
  // drawn for the desktop again, unless a newer presenter has said since.
  void tellBarLook(Appearance::BarLook look, const QColor& colour = QColor());

  virtual void itemAdded(StatusItem* item) = 0;
  // Also called for an item being destroyed: use the pointer as a key only.
  virtual void itemRemoved(StatusItem* item) = 0;
  // The item took another place among the others (its order changed).
  virtual void itemMoved(StatusItem* item) { Q_UNUSED(item); }

 private:
  // Where an item of `order`, taken out of the list, goes: after its equals.
  qsizetype placeFor(int order) const;
  QList<StatusItem*> items_;
};

}  // namespace tv
