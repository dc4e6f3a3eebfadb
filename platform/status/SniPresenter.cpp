#include "platform/status/SniPresenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include "platform/status/StatusNotifierItem.h"

namespace tv {

SniPresenter::SniPresenter(QObject* parent) : StatusPresenter(parent) {
  watcher_ = new QDBusServiceWatcher(
      QString::fromLatin1(StatusNotifierItem::WatcherService), QDBusConnection::sessionBus(),
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    // A tray that starts (or restarts) after us learns of our items only if we tell it.
    for (StatusNotifierItem* entry : std::as_const(entries_)) entry->registerWithWatcher();
    emit watcherAvailableChanged(true);
  });
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { emit watcherAvailableChanged(false); });
}

SniPresenter::~SniPresenter() {
  const auto entries = std::exchange(entries_, {});
  qDeleteAll(entries);
}

bool SniPresenter::watcherAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(QString::fromLatin1(StatusNotifierItem::WatcherService)).value();
}

void SniPresenter::itemAdded(StatusItem* item) {
  auto* entry = new StatusNotifierItem(item, this);
  entries_.insert(item, entry);
  entry->registerWithWatcher();
}

void SniPresenter::itemRemoved(StatusItem* item) { delete entries_.take(item); }

}  // namespace tv
