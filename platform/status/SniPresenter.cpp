#include "platform/status/SniPresenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QTimer>

#include "platform/core/Log.h"
#include "platform/gui/Appearance.h"
#include "platform/status/PanelAppearance.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayPlace.h"

namespace tv {

SniPresenter::SniPresenter(QObject* parent) : StatusPresenter(parent), host_(TrayHost::current()) {
  announceTimer_ = new QTimer(this);
  announceTimer_->setSingleShot(true);
  connect(announceTimer_, &QTimer::timeout, this, [this] {
    announcing_ = nullptr;
    announceNext();
  });
  watcher_ = new QDBusServiceWatcher(
      QString::fromLatin1(StatusNotifierItem::WatcherService), QDBusConnection::sessionBus(),
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    // Another tray may have taken over: its form first, then tell it of our
    // items (a tray that starts after us learns of them only if we tell it).
    const TrayHost host = hostPinned_ ? host_ : TrayHost::current();
    if (host.keepsWidth != host_.keepsWidth || host.showsLabels != host_.showsLabels) {
      applyHost(host);
    } else {
      const bool samePanel = host.process == host_.process;
      host_ = host;
      if (!samePanel) followPanel();
      // In the items' own order: trays that keep the order of registration
      // show them as before.
      for (StatusItem* item : items())
        for (StatusNotifierItem* entry : entries_.value(item)) announce(entry);
    }
    emit watcherAvailableChanged(true);
  });
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { emit watcherAvailableChanged(false); });
  // A host may drop an item it failed to take in while the item lives on
  // (GNOME's, when a signal of the item arrives while it reads the item).
  QDBusConnection::sessionBus().connect(
      QString::fromLatin1(StatusNotifierItem::WatcherService), QString::fromLatin1(StatusNotifierItem::WatcherPath),
      QString::fromLatin1(StatusNotifierItem::WatcherService), QStringLiteral("StatusNotifierItemUnregistered"), this,
      SLOT(itemDropped(QString)));
  followPanel();
}

SniPresenter::~SniPresenter() {
  const auto entries = std::exchange(entries_, {});
  for (const auto& list : entries) qDeleteAll(list);
}

void SniPresenter::followPanel() {
  delete panel_;
  panel_ = new PanelAppearance(host_, this);
  auto apply = [this] {
    const std::optional<bool> dark = panel_->isDark();
    const Appearance::BarLook look = !dark ? Appearance::BarLook::Unknown
                                     : *dark ? Appearance::BarLook::Dark
                                             : Appearance::BarLook::Light;
    const bool same =
        look == Appearance::instance().statusBarLook() && panel_->color() == Appearance::instance().statusBarColor();
    if (!same && !host_.process.isEmpty())
      tv::log(QStringLiteral("Status items: the panel of %1 is %2")
                  .arg(host_.process, !dark ? QStringLiteral("of a colour nothing tells")
                                      : QStringLiteral("%1 (%2, %3)")
                                            .arg(*dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                 panel_->color().name(),
                                                 panel_->isDrawnColor() ? QStringLiteral("as drawn")
                                                                        : QStringLiteral("by its settings"))));
    tellBarLook(look, panel_->color());
  };
  connect(panel_, &PanelAppearance::changed, this, apply);
  apply();
}

bool SniPresenter::watcherAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(QString::fromLatin1(StatusNotifierItem::WatcherService)).value();
}

void SniPresenter::setTrayHost(const TrayHost& host) {
  hostPinned_ = true;
  applyHost(host);
}

void SniPresenter::applyHost(const TrayHost& host) {
  host_ = host;
  followPanel();
  if (!host.process.isEmpty())
    tv::log(QStringLiteral("Status items: tray host %1, %2 items%3")
                .arg(host.process, host.keepsWidth ? QStringLiteral("wide") : QStringLiteral("square"),
                     host.showsLabels ? QStringLiteral(" with labels") : QString()));
  // A change of form makes the items anew.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    qDeleteAll(it.value());
    it.value().clear();
  }
  for (StatusItem* item : items()) sync(item);
}

void SniPresenter::itemAdded(StatusItem* item) {
  entries_.insert(item, {});
  // A tray tells where an item is only with a click: until then, where one would come from.
  item->setPlaceGuess(&TrayPlace::guess);
  connect(item, &StatusItem::compactChanged, this, [this, item] { sync(item); });
  sync(item);
}

void SniPresenter::itemRemoved(StatusItem* item) {
  disconnect(item, &StatusItem::compactChanged, this, nullptr);
  qDeleteAll(entries_.take(item));
}

void SniPresenter::sync(StatusItem* item) {
  if (!entries_.contains(item)) return;
  QList<StatusNotifierItem*>& list = entries_[item];
  const bool wide = host_.keepsWidth;
  const int wanted = wide ? 1 : std::max(1, item->compactPartCount());
  const bool sameForm = !list.isEmpty() && (list.first()->part() < 0) == wide;
  if (!sameForm) {
    qDeleteAll(list);
    list.clear();
  }
  // A part whose id the tray read shows something else now: it and the parts
  // after it are made anew, in order, so trays that keep the order of
  // registration keep the parts' order.
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!list[i]->isIdStale()) continue;
    while (list.size() > i) delete list.takeLast();
  }
  while (list.size() > wanted) delete list.takeLast();
  while (list.size() < wanted) {
    auto* entry = new StatusNotifierItem(item, this, wide ? -1 : int(list.size()), host_.showsLabels);
    list.append(entry);
    announce(entry);
  }
}

void SniPresenter::announce(StatusNotifierItem* entry) {
  if (!toAnnounce_.contains(entry)) toAnnounce_.append(entry);
  connect(entry, &StatusNotifierItem::settled, this, &SniPresenter::settled, Qt::UniqueConnection);
  connect(entry, &QObject::destroyed, this, &SniPresenter::entryGone, Qt::UniqueConnection);
  announceNext();
}

void SniPresenter::announceNext() {
  if (announceTimer_->isActive()) return;
  while (!toAnnounce_.isEmpty()) {
    StatusNotifierItem* entry = toAnnounce_.takeFirst();
    if (!entry || !entry->registerWithWatcher()) continue;
    announcing_ = entry;
    announceTimer_->start(AnnounceLimitMs);
    return;
  }
}

void SniPresenter::itemDropped(const QString& service) {
  // Watchers name an item by its bus name, some with its path after it.
  const QString name = service.section(u'/', 0, 0);
  for (const QList<StatusNotifierItem*>& list : std::as_const(entries_)) {
    for (StatusNotifierItem* entry : list) {
      if (entry->serviceName() != name && entry->connection().baseService() != name) continue;
      if (!entry->mayRegisterAgain()) {
        tv::log(QStringLiteral("Status items: the tray keeps dropping %1; it is left out").arg(name));
        return;
      }
      tv::log(QStringLiteral("Status items: the tray dropped %1; registering it again").arg(name));
      registerAgain(entry);
      return;
    }
  }
}

void SniPresenter::registerAgain(StatusNotifierItem* entry) {
  // A tray places an item where it puts new ones (GNOME's at the left end,
  // others at the right): the items registered after this one are made anew
  // and announced after it, so the tray shows them all in their order again.
  // Those before it stay as they are.
  QList<StatusItem*> remade;
  bool after = false;
  for (StatusItem* item : items()) {
    QList<StatusNotifierItem*>& list = entries_[item];
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (!after) {
        after = list[i] == entry;
        continue;
      }
      while (list.size() > i) delete list.takeLast();
      remade.append(item);
    }
  }
  // First in line, after a pause in which nothing else is announced.
  toAnnounce_.removeAll(entry);
  toAnnounce_.prepend(entry);
  connect(entry, &StatusNotifierItem::settled, this, &SniPresenter::settled, Qt::UniqueConnection);
  connect(entry, &QObject::destroyed, this, &SniPresenter::entryGone, Qt::UniqueConnection);
  announcing_ = nullptr;
  announceTimer_->start(RegisterAgainMs);
  for (StatusItem* item : std::as_const(remade)) sync(item);
}

void SniPresenter::entryGone(QObject* entry) {
  if (entry == announcing_) settled(nullptr);
}

void SniPresenter::settled(StatusNotifierItem* entry) {
  if (entry && entry != announcing_) return;
  announcing_ = nullptr;
  announceTimer_->start(AnnouncePauseMs);
}

}  // namespace tv
