#include "platform/status/SniPresenter.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/core/Log.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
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
  // The tray's watcher as it comes and goes. A new watcher may take the name
  // straight from the one before (a tray started with --replace waits in line
  // for it): that is a going and a coming.
  TrayHostWatch& watch = TrayHostWatch::shared();
  connect(&watch, &TrayHostWatch::watcherWent, this, [this] {
    watcherWent();
    emit watcherAvailableChanged(false);
  });
  connect(&watch, &TrayHostWatch::watcherCame, this, [this] {
    watcherCame();
    emit watcherAvailableChanged(true);
  });
  // Made before the host was known (forced by the environment): the items
  // announce themselves anyway; only their form and panel follow the host.
  if (!watch.isKnown()) connect(&watch, &TrayHostWatch::known, this, &SniPresenter::hostKnown);
  // A host may drop an item it failed to take in while the item lives on
  // (GNOME's, when a signal of the item arrives while it reads the item).
  // Any sender, told apart here: a subscription naming the watcher's name
  // would make Qt wait for its owner.
  tv::dbus::sessionBus().connect(QString(), QString::fromLatin1(StatusNotifierItem::WatcherPath),
                                 QString::fromLatin1(StatusNotifierItem::WatcherService),
                                 QStringLiteral("StatusNotifierItemUnregistered"), this,
                                 SLOT(itemDropped(QString, QDBusMessage)));
  followPanel();
}

SniPresenter::~SniPresenter() {
  entries_.clear();
  // Those in the tray and those leaving it alike.
  qDeleteAll(findChildren<StatusNotifierItem*>(QString(), Qt::FindDirectChildrenOnly));
}

void SniPresenter::watcherWent() {
  ++arrivals_;
  awaitingList_ = false;
  // A tray that went holds nothing of ours any more: a quit waits no longer.
  finishLeaving();
  for (const QList<StatusNotifierItem*>& list : std::as_const(entries_))
    for (StatusNotifierItem* entry : list) entry->watcherWent();
}

void SniPresenter::hostKnown() {
  if (hostPinned_) return;
  const TrayHost host = TrayHostWatch::shared().host();
  if (host.keepsWidth != host_.keepsWidth || host.showsLabels != host_.showsLabels) return applyHost(host);
  const bool samePanel = host.process == host_.process;
  host_ = host;
  if (!samePanel) followPanel();
  for (const QList<StatusNotifierItem*>& list : std::as_const(entries_))
    for (StatusNotifierItem* entry : list) entry->setPlacesInPixels(host_.placesInPixels);
}

void SniPresenter::watcherCame() {
  mayRemakeAll_ = true;
  // Another tray may have taken over: its form first, then tell it of our
  // items (a tray that starts after us learns of them only if we tell it).
  const TrayHost host = hostPinned_ ? host_ : TrayHost::current();
  if (host.keepsWidth != host_.keepsWidth || host.showsLabels != host_.showsLabels) {
    applyHost(host);
    return;
  }
  const bool samePanel = host.process == host_.process;
  host_ = host;
  if (!samePanel) followPanel();
  for (const QList<StatusNotifierItem*>& list : std::as_const(entries_))
    for (StatusNotifierItem* entry : list) entry->setPlacesInPixels(host_.placesInPixels);
  // A tray that took in, as it started, items it found on the bus holds
  // them already, wherever it put them: they are made anew in order. Asked
  // before anything registers, so that each registers once (one registered
  // meanwhile would be made anew with the others at once).
  const int arrival = ++arrivals_;
  awaitingList_ = true;
  askListed([this, arrival](const QStringList& listed) {
    if (arrival != arrivals_) return;
    awaitingList_ = false;
    if (mayRemakeAll_ && foundAny(listed)) return trayFoundItems();
    // In the order they register in: the tray shows them as before.
    for (StatusNotifierItem* entry : registrationOrder()) enqueue(entry);
    announceNext();
  });
}

bool SniPresenter::foundAny(const QStringList& listed) const {
  for (const QList<StatusNotifierItem*>& list : std::as_const(entries_))
    for (const StatusNotifierItem* entry : list)
      if (!entry->isAnnounced() && isListed(entry, listed)) return true;
  return false;
}

void SniPresenter::lookForFoundItems() {
  if (left_ || !mayRemakeAll_) return;
  // The watcher's list decides, not who read: a read of the tray that went,
  // still on its way, reaches an item after it was told that tray went.
  askListed([this](const QStringList& listed) {
    if (foundAny(listed)) trayFoundItems();
  });
}

void SniPresenter::trayFoundItems() {
  if (left_ || !mayRemakeAll_ || std::exchange(remakeQueued_, true)) return;
  // Not from inside the tray's read: on the next pass.
  QTimer::singleShot(0, this, [this] {
    remakeQueued_ = false;
    if (left_ || !std::exchange(mayRemakeAll_, false)) return;
    tv::log(QStringLiteral("Status items: the tray took in items it found on the bus, in no fixed order; "
                           "making them anew in their order"));
    remakeAll();
  });
}

void SniPresenter::remakeAll() {
  // Its look for items is over (it has found some): new bus names are not
  // found, they register, and the tray places them as they come.
  for (StatusNotifierItem* entry : registrationOrder()) remake(entry);
  announceNext();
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

bool SniPresenter::watcherAvailable() { return TrayHostWatch::shared().hasWatcher(); }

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
    for (StatusNotifierItem* entry : std::as_const(it.value())) retire(entry);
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
  followRow();
}

void SniPresenter::itemRemoved(StatusItem* item) {
  disconnect(item, &StatusItem::compactChanged, this, nullptr);
  for (StatusNotifierItem* entry : entries_.take(item)) retire(entry);
  for (auto it = told_.begin(); it != told_.end();)
    it = it.key().first == item ? told_.erase(it) : std::next(it);
  followRow();
}

SniPresenter::Square SniPresenter::squareOf(const StatusNotifierItem* entry) {
  const StatusItem* item = entry->statusItem();
  const QString key = item && entry->part() >= 0 ? item->compactKey(entry->part()) : QString();
  return {item, key.isEmpty() ? QStringLiteral("#%1").arg(entry->part()) : key};
}

QList<SniPresenter::Square> SniPresenter::row() const {
  QList<Square> out;
  for (const StatusNotifierItem* entry : registrationOrder()) out.append(squareOf(entry));
  if (host_.newItemsFirst) std::reverse(out.begin(), out.end());
  return out;
}

void SniPresenter::placeTold(StatusNotifierItem* entry, const QPoint& at) {
  const Square square = squareOf(entry);
  const qsizetype at1 = row_.indexOf(square);
  told_.insert(square, Told{at, rowChanges_});
  if (at1 < 0) return;
  for (auto it = told_.cbegin(); it != told_.cend(); ++it) {
    if (it.key() == square || it.value().row != rowChanges_) continue;
    const qsizetype at2 = row_.indexOf(it.key());
    if (at2 < 0) continue;
    // Squares with labels differ in width: the last two told stand for all.
    pitch_ = double(std::abs(at.x() - it.value().at.x())) / double(std::abs(at1 - at2));
  }
}

void SniPresenter::followRow() {
  QList<Square> now = row();
  if (now == row_) return;
  const QList<Square> before = std::exchange(row_, std::move(now));
  ++rowChanges_;
  const double pitch = pitch_ > 0 ? pitch_ : host_.squarePitch;
  // How far our squares and the tray's own items beside them (GNOME's clock
  // and system menu take about a square's width) reach at the host's pitch.
  const double reach = double(std::max(before.size(), row_.size()) + 1) * host_.squarePitch;
  // Where a place told of a square stands now; none where the square went.
  const auto follow = [&](const Square& square, const QPoint& at) -> std::optional<QPoint> {
    const qsizetype was = before.indexOf(square), is = row_.indexOf(square);
    if (was < 0 || is < 0) return std::nullopt;
    const QScreen* screen = QGuiApplication::screenAt(at);
    // A row that needs more than the half of the screen its end is in does
    // not grow: the tray narrows its squares in place (GNOME's status area
    // is the bar's right half; at 200 % on 1920 pixels its squares' labels
    // are cut, and a fifth square left the first where it was).
    if (screen && reach > screen->geometry().width() / 2.0) return at;
    const bool rightEnd = !screen || at.x() >= screen->geometry().center().x();
    // Squares between it and that end: each one fewer moves it a pitch
    // towards that end, each one more a pitch away.
    const qsizetype steps = rightEnd ? (before.size() - 1 - was) - (row_.size() - 1 - is) : is - was;
    return at + QPoint(qRound(double(steps) * pitch), 0);
  };
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
    for (StatusNotifierItem* entry : it.value())
      if (!entry->toldAt().isNull())
        if (const auto at = follow(squareOf(entry), entry->toldAt())) entry->moveToldAt(*at);
  for (StatusItem* item : items()) {
    const int part = item->placePart();
    if (part < 0) continue;
    const QString key = item->placeKey();
    const Square square{item, key.isEmpty() ? QStringLiteral("#%1").arg(part) : key};
    const QPoint at = item->anchorPoint();
    const std::optional<QPoint> moved = follow(square, at);
    if (!moved) continue;
    // Its part now: the square that shows what it showed.
    int nowPart = part;
    for (const StatusNotifierItem* entry : entries_.value(item))
      if (squareOf(entry) == square) nowPart = entry->part();
    if (*moved != at || nowPart != part) item->movePlace(*moved, item->frameAround(*moved), false, nowPart);
  }
}

void SniPresenter::itemMoved(StatusItem* item) {
  if (left_ || !entries_.contains(item)) return;
  // Those still in line register in the new order anyway.
  const QList<StatusNotifierItem*> own = entries_.value(item);
  for (StatusNotifierItem* entry : own)
    if (!toAnnounce_.contains(entry)) remake(entry);
  const QList<StatusNotifierItem*> now = entries_.value(item);
  for (StatusNotifierItem* entry : registrationOrder()) {
    if (!now.contains(entry)) continue;
    registerAgainAfter(entry);
    break;
  }
  announceSoon();
  followRow();
}

void SniPresenter::sync(StatusItem* item) {
  if (left_ || !entries_.contains(item)) return;
  QList<StatusNotifierItem*>& list = entries_[item];
  const bool wide = host_.keepsWidth;
  const int wanted = wide ? 1 : std::max(1, item->compactPartCount());
  const bool sameForm = !list.isEmpty() && (list.first()->part() < 0) == wide;
  if (!sameForm) {
    for (StatusNotifierItem* entry : std::as_const(list)) retire(entry);
    list.clear();
  }
  while (list.size() > wanted) retire(list.takeLast());
  // A part whose id the tray read shows something else now: it is made anew
  // under its new id (trays keep a user's choices by id).
  QList<StatusNotifierItem*> made;
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!list[i]->isIdStale()) continue;
    const int part = list[i]->part();
    retire(list[i]);
    list[i] = makeEntry(item, part);
    made.append(list[i]);
  }
  while (list.size() < wanted) {
    list.append(makeEntry(item, wide ? -1 : int(list.size())));
    made.append(list.last());
  }
  if (made.isEmpty()) return followRow();
  for (StatusNotifierItem* entry : std::as_const(made)) enqueue(entry);
  // The tray puts the new ones where it puts new items: those it holds that
  // belong after them follow them anew.
  const QList<StatusNotifierItem*> order = registrationOrder();
  for (StatusNotifierItem* entry : order) {
    if (!made.contains(entry)) continue;
    registerAgainAfter(entry);
    break;
  }
  announceSoon();
  followRow();
}

QList<StatusNotifierItem*> SniPresenter::registrationOrder() const {
  QList<StatusNotifierItem*> order;
  for (StatusItem* item : items()) {
    const QList<StatusNotifierItem*> list = entries_.value(item);
    if (host_.newItemsFirst)
      order.append(QList<StatusNotifierItem*>(list.crbegin(), list.crend()));
    else
      order.append(list);
  }
  return order;
}

void SniPresenter::enqueue(StatusNotifierItem* entry) {
  if (!toAnnounce_.contains(entry)) toAnnounce_.append(entry);
  connect(entry, &StatusNotifierItem::settled, this, &SniPresenter::settled, Qt::UniqueConnection);
  connect(entry, &QObject::destroyed, this, &SniPresenter::entryGone, Qt::UniqueConnection);
}

StatusNotifierItem* SniPresenter::makeEntry(StatusItem* item, int part) {
  auto* entry = new StatusNotifierItem(item, this, part, host_.showsLabels);
  entry->setPlacesInPixels(host_.placesInPixels);
  entry->setUnreadLimit(unreadLimitMs_);
  if (retireLimitMs_ > 0) entry->setRetireLimit(retireLimitMs_);
  connect(entry, &StatusNotifierItem::unread, this, &SniPresenter::entryUnread);
  connect(entry, &StatusNotifierItem::foundByTray, this, &SniPresenter::lookForFoundItems);
  connect(entry, &StatusNotifierItem::published, this, &SniPresenter::announceSoon);
  connect(entry, &StatusNotifierItem::placeTold, this, &SniPresenter::placeTold);
  return entry;
}

StatusNotifierItem* SniPresenter::remake(StatusNotifierItem* old) {
  const auto found = entries_.find(old->statusItem());
  if (found == entries_.end()) return nullptr;
  QList<StatusNotifierItem*>& list = found.value();
  const qsizetype at = list.indexOf(old);
  if (at < 0) return nullptr;
  // Each time it is made anew unread counts, whatever made it anew (another
  // before it, or its own wait): a tray that never reads is not told of it
  // without end. One the tray read starts again.
  const int times = old->wasRead() ? 0 : old->timesMadeAnew() + 1;
  if (times > MaxTimesMadeAnew) return nullptr;
  list[at] = makeEntry(old->statusItem(), old->part());
  list[at]->setTimesMadeAnew(times);
  retire(old);
  enqueue(list[at]);
  return list[at];
}

bool SniPresenter::isAnnouncing() const {
  return announceTimer_->isActive() || awaitingList_ || announceQueued_ ||
         std::any_of(toAnnounce_.cbegin(), toAnnounce_.cend(), [](const auto& entry) { return !entry.isNull(); });
}

void SniPresenter::announceSoon() {
  if (std::exchange(announceQueued_, true)) return;
  QTimer::singleShot(0, this, [this] {
    announceQueued_ = false;
    announceNext();
  });
}

void SniPresenter::announceNext() {
  if (left_ || awaitingList_ || announceTimer_->isActive()) return;
  toAnnounce_.removeAll(nullptr);
  // In the order they register in, whenever each was queued.
  for (StatusNotifierItem* entry : registrationOrder()) {
    if (!toAnnounce_.contains(entry)) continue;
    // Not on the bus yet: those after it wait with it (its `published`
    // goes on), so the tray still takes them in their order.
    if (entry->isConnecting()) return;
    toAnnounce_.removeAll(entry);
    if (!entry->registerWithWatcher()) continue;
    announcing_ = entry;
    announceTimer_->start(announceLimitMs_);
    return;
  }
  toAnnounce_.clear();
}

void SniPresenter::itemDropped(const QString& service, const QDBusMessage& message) {
  if (!TrayHostWatch::shared().sentByWatcher(message)) return;
  // Watchers name an item by its bus name, some with its path after it.
  const QString name = service.section(u'/', 0, 0);
  // One leaving: its connection may close now.
  for (StatusNotifierItem* entry : findChildren<StatusNotifierItem*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!entry->isRetired() || entry->serviceName() != name) continue;
    entry->letGo();
    if (!anyLeaving()) finishLeaving();
    return;
  }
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

void SniPresenter::registerAgainAfter(const StatusNotifierItem* entry) {
  // A tray places an item where it puts new ones (GNOME's at the left end,
  // others at the right). Those that register before it stay as they are;
  // those waiting in line register after it anyway.
  const QList<StatusNotifierItem*> order = registrationOrder();
  for (qsizetype i = order.indexOf(entry) + 1; i > 0 && i < order.size(); ++i) {
    if (!toAnnounce_.contains(order[i])) remake(order[i]);
  }
}

void SniPresenter::registerAgain(StatusNotifierItem* entry) {
  registerAgainAfter(entry);
  // First in line (nothing registers before it), after a pause in which
  // nothing else is announced.
  enqueue(entry);
  announcing_ = nullptr;
  announceTimer_->start(RegisterAgainMs);
}

void SniPresenter::askListed(std::function<void(const QStringList&)> then) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      QString::fromLatin1(StatusNotifierItem::WatcherService), QString::fromLatin1(StatusNotifierItem::WatcherPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QString::fromLatin1(StatusNotifierItem::WatcherService) << QStringLiteral("RegisteredStatusNotifierItems");
  dbus::call(tv::dbus::sessionBus(), get, listLimitMs_, this, [then = std::move(then)](const QDBusMessage& reply) {
    then(dbus::firstArgument(reply).value<QDBusVariant>().variant().toStringList());
  });
}

bool SniPresenter::isListed(const StatusNotifierItem* entry, const QStringList& listed) {
  for (const QString& service : listed) {
    // Watchers name an item by its bus name, some with its path after it.
    const QString name = service.section(u'/', 0, 0);
    if (name == entry->serviceName() || name == entry->connection().baseService()) return true;
  }
  return false;
}

void SniPresenter::entryUnread(StatusNotifierItem* entry) {
  // Only an item the watcher holds is the tray's to read; one it does not
  // list comes to it again when it comes again.
  askListed([this, entry = QPointer<StatusNotifierItem>(entry)](const QStringList& listed) {
    if (!entry || entry->isRetired() || entry->wasRead() || !isListed(entry, listed)) return;
    if (entry->timesMadeAnew() >= MaxTimesMadeAnew) {
      tv::log(QStringLiteral("Status items: the tray lists %1 but never reads it; it is left as it is")
                  .arg(entry->serviceName()));
      return;
    }
    tv::log(QStringLiteral("Status items: the tray lists %1 but has not read it; making it anew").arg(entry->serviceName()));
    makeAnew(entry);
  });
}

void SniPresenter::makeAnew(StatusNotifierItem* entry) {
  StatusNotifierItem* made = remake(entry);
  if (!made) return;
  registerAgainAfter(made);
  announceNext();
}

void SniPresenter::leave(std::function<void()> done) {
  // The names go now; the quit waits, a moment at most, until the tray has
  // let go of the items it read, so that it never sees a name and its
  // connection go together (GNOME's host then logs an error for each item).
  left_ = true;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    for (StatusNotifierItem* entry : std::as_const(it.value())) retire(entry);
    it.value().clear();
  }
  // The same steps however the application ends (its Quit, a signal); a
  // tray that went, or the bus, holds nothing any more.
  const QDBusConnection bus = tv::dbus::sessionBus();
  if (!anyLeaving() || !watcherAvailable() || !bus.isConnected()) return done();
  auto* limit = new QTimer(this);
  limit->setSingleShot(true);
  // Told once: by the tray letting go of the last, or by the limit.
  leaving_ = [limit, done = std::move(done)] {
    limit->deleteLater();
    done();
  };
  connect(limit, &QTimer::timeout, this, &SniPresenter::finishLeaving);
  limit->start(leaveLimitMs_);
  dbus::onGone(bus, limit, [this] { finishLeaving(); });
}

void SniPresenter::finishLeaving() {
  if (auto finish = std::exchange(leaving_, nullptr)) finish();
}

bool SniPresenter::anyLeaving() const {
  const QList<StatusNotifierItem*> all = findChildren<StatusNotifierItem*>(QString(), Qt::FindDirectChildrenOnly);
  return std::any_of(all.begin(), all.end(), [](const StatusNotifierItem* e) { return e->isLeaving(); });
}

void SniPresenter::retire(StatusNotifierItem* entry) {
  toAnnounce_.removeAll(entry);
  if (entry == announcing_) settled(nullptr);
  entry->retire();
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
