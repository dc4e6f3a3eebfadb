/*
 * Plays the tray's side of the StatusNotifierItem protocol over D-Bus, so tests can follow how
 * items register, show and change. The watcher writes what happens to one event list and works out
 * which items it holds by replaying that list. Its reads and those of the forgetful host are
 * asynchronous and finish only while an event loop runs, whereas the plain host's method calls
 * wait with the loop running. A plain host has to listen to an item before the signals it should
 * count are sent.
 */
#include "tests/status/FakeTray.h"

#include <algorithm>

#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>

namespace tvtest {

namespace {
// Shared by watchers and hosts, so no two connections get the same name: fake-watcher-1, then
// fake-host-2. connectToBus hands back the existing connection for a name already in use, which
// would merge two peers into one.
int gConnections = 0;
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
}  // namespace

FakeWatcher::FakeWatcher(bool waitsInLine)
    : name_(QStringLiteral("fake-watcher-%1").arg(++gConnections)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
  // The object is exported before the name is asked for, so whoever reacts to the name's new owner
  // finds an object that answers.
  running_ = connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
  if (waitsInLine) {
    // Being queued behind another owner counts as running; only ServiceNotRegistered does not. So
    // isRunning() can be true while ownsName() is still false.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QDBusConnectionInterface::QueueService);
    running_ = running_ && reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
  } else {
    running_ = running_ && connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  }
  owners_ = new QDBusServiceWatcher({}, connection_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
    // A name in connectionOf_ is an item's unique connection name. Its loss is only noted, under
    // the service; it is the loss of the bus name that takes the item out of shown() and may start
    // the let-go timer.
    if (connectionOf_.contains(name)) {
      events.append({clock.elapsed(), QStringLiteral("connection gone"), connectionOf_.value(name)});
      return;
    }
    events.append({clock.elapsed(), QStringLiteral("gone"), name});
    if (letGoAfterMs < 0) return;
    QTimer::singleShot(letGoAfterMs, this, [this, name] {
      if (running_) letGo(name);
    });
  });
  clock.start();
}

bool FakeWatcher::heardOf() const {
  return waitFor([this] { return tv::TrayHostWatch::shared().owner() == uniqueName(); });
}

bool FakeWatcher::ownsName() const {
  return connection_.interface()->serviceOwner(QStringLiteral("org.kde.StatusNotifierWatcher")).value() ==
         connection_.baseService();
}

qsizetype FakeWatcher::sequenceOf(const QString& what, const QString& service) const {
  for (qsizetype i = 0; i < events.size(); ++i)
    if (events[i].what == what && events[i].service == service) return i;
  return -1;
}

qint64 FakeWatcher::msOf(const QString& what, const QString& service) const {
  const qsizetype i = sequenceOf(what, service);
  return i < 0 ? qint64(-1) : events[i].ms;
}

// Replays the events from the start. Register A, register B, register A again gives A, B, or B, A
// with `newFirst`. If A is dropped and then registers, the order without `newFirst` is B, A, since
// A lost its place. "let go" and "connection gone" change nothing here.
QStringList FakeWatcher::shown(bool newFirst) const {
  QStringList out;
  for (const Event& e : events) {
    if ((e.what == QStringLiteral("register") || e.what == QStringLiteral("found")) && !out.contains(e.service)) {
      if (newFirst)
        out.prepend(e.service);
      else
        out.append(e.service);
    } else if (e.what == QStringLiteral("drop") || e.what == QStringLiteral("gone")) {
      out.removeAll(e.service);
    }
  }
  return out;
}

QStringList FakeWatcher::registeredItems() const { return listsItems ? shown(false) : QStringList(); }

void FakeWatcher::watch(const QString& service, const QString& connection) {
  owners_->addWatchedService(service);
  if (connection.isEmpty()) return;
  connectionOf_.insert(connection, service);
  owners_->addWatchedService(connection);
}

void FakeWatcher::takeInWhatIsOnTheBus(const QStringList& order) {
  QStringList found;
  for (const QString& name : connection_.interface()->registeredServiceNames().value())
    if (name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-"))) found << name;
  // Names missing from `order` all rank behind the named ones, and the stable sort keeps them as
  // the bus listed them: with `order` B and found A, B, C the ranks are 1, 0, 1, which gives B, A,
  // C.
  auto rank = [&](const QString& name) {
    const qsizetype i = order.indexOf(name);
    return i < 0 ? order.size() : i;
  };
  std::stable_sort(found.begin(), found.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
  // shown() leaves out what was dropped, so a dropped item whose name is still on the bus is taken
  // in again, while one still held is skipped.
  const QStringList holding = shown(false);
  for (const QString& service : std::as_const(found)) {
    if (holding.contains(service)) continue;
    watch(service, connection_.interface()->serviceOwner(service).value());
    events.append({clock.elapsed(), QStringLiteral("found"), service});
    QDBusMessage getAll = QDBusMessage::createMethodCall(service, kItemPath, kProps, QStringLiteral("GetAll"));
    getAll << kItem;
    events.append({clock.elapsed(), QStringLiteral("read"), service});
    auto* call = new QDBusPendingCallWatcher(connection_.asyncCall(getAll), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      ++foundAnswered;
    });
  }
}

FakeWatcher::~FakeWatcher() { stop(); }

void FakeWatcher::stop() {
  if (!running_) return;
  running_ = false;
  // disconnectFromBus leaves the link open while a QDBusConnection to it exists, and connection_
  // is one, so the name and the object are given up explicitly first.
  connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
  QDBusConnection::disconnectFromBus(name_);
}

void FakeWatcher::drop(const QString& service) { unregister(QStringLiteral("drop"), service); }

void FakeWatcher::letGo(const QString& service) { unregister(QStringLiteral("let go"), service); }

// Only the event tells the two causes apart; the signal on the bus is the same. "drop" takes an
// item out of shown(), while "let go" does not, as "gone" is what removes an item whose name went.
void FakeWatcher::unregister(const QString& what, const QString& service) {
  events.append({clock.elapsed(), what, service});
  QDBusMessage unregistered = QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                                         QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                         QStringLiteral("StatusNotifierItemUnregistered"));
  unregistered << service;
  connection_.send(unregistered);
}

void FakeWatcher::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
  registered << service;
  senders << message.service();
  watch(service, message.service());
  events.append({clock.elapsed(), QStringLiteral("register"), service});
  // This registration is already in `registered`: with `unreadRegistrations` at 1, the first call
  // has size 1 and returns here, the second has size 2 and reads. Returning here also skips the
  // menu, even with `preparesMenus` on.
  if (!readsItems || registered.size() <= unreadRegistrations) return;
  QDBusMessage get = QDBusMessage::createMethodCall(service, kItemPath, kProps, QStringLiteral("Get"));
  get << kItem << QStringLiteral("Id");
  events.append({clock.elapsed(), QStringLiteral("read"), service});
  connection_.asyncCall(get);
  if (!preparesMenus) return;
  QDBusMessage prepare = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("AboutToShow"));
  prepare << 0;
  auto* call = new QDBusPendingCallWatcher(connection_.asyncCall(prepare), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Recorded when the answer or an error arrives, whereas "read" is recorded when the call is
    // sent.
    events.append({clock.elapsed(), QStringLiteral("prepare"), service});
  });
}

void ForgetfulHost::takeIn(const QString& service) {
  // Subscribed before the read goes out, so a change the item signals while the read is under way
  // is heard too.
  connection_.connect(service, kItemPath, kProps, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  QDBusMessage getAll = QDBusMessage::createMethodCall(service, kItemPath, kProps, QStringLiteral("GetAll"));
  getAll << kItem;
  auto* call = new QDBusPendingCallWatcher(connection_.asyncCall(getAll), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QVariantMap> all = *w;
    // Replaces the whole copy, so anything a signal set before this answer is lost; an error reply
    // leaves the copy empty.
    copy = all.value();
    // It hears of the name's owner only now.
    copy.remove(QStringLiteral("Id"));
    copy.remove(QStringLiteral("Menu"));
    // If no signal comes, both reads find their key missing from the copy, so `answered` and
    // `failed` each reach 2 and isReady() stays false. A PropertiesChanged carrying Id before the
    // Id answer lets that read succeed.
    readBack(service, QStringLiteral("Id"));
    readBack(service, QStringLiteral("Menu"));
  });
}

void ForgetfulHost::readBack(const QString& service, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(service, kItemPath, kProps, QStringLiteral("Get"));
  get << kItem << name;
  auto* call = new QDBusPendingCallWatcher(connection_.asyncCall(get), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusVariant> value = *w;
    ++answered;
    // Tested when the answer arrives, not when the read is sent, so a signal in between can decide
    // it. An error also removes a value that a signal had set.
    if (copy.contains(name) && !value.isError()) {
      copy.insert(name, value.value().variant());
    } else {
      ++failed;
      copy.remove(name);
    }
  });
}

void ForgetfulHost::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != kItem) return;
  // Inserts without asking whether the key is held, which is how Id and Menu can come back after
  // takeIn removed them. Invalidated names are ignored, so their old values stay.
  for (auto it = changed.begin(); it != changed.end(); ++it) copy.insert(it.key(), it.value());
}

FakeHost::FakeHost()
    : name_(QStringLiteral("fake-host-%1").arg(++gConnections)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
  tv::registerStatusDBusTypes();
}

FakeHost::~FakeHost() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage FakeHost::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
  m.setArguments(args);
  // The item lives on this thread: wait with the event loop running.
  return connection_.call(m, QDBus::BlockWithGui, tvtest::kPatienceMs);
}

QVariant FakeHost::property(const QString& service, const QString& name) {
  const QDBusMessage reply = call(service, kItemPath, kProps, QStringLiteral("Get"), {kItem, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // Get wraps its value in a D-Bus variant, so one layer comes off here; a compound value is then
  // still a QDBusArgument, which iconPixmap() decodes.
  return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariantMap FakeHost::allProperties(const QString& service) {
  const QDBusMessage reply = call(service, kItemPath, kProps, QStringLiteral("GetAll"), {kItem});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QVariantMap out;
  reply.arguments().first().value<QDBusArgument>() >> out;
  return out;
}

tv::SniPixmapList FakeHost::iconPixmap(const QString& service) {
  tv::SniPixmapList list;
  const QVariant v = property(service, QStringLiteral("IconPixmap"));
  // A failed read gives an invalid QVariant, which does not convert, so the result is an empty
  // list.
  if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> list;
  return list;
}

bool FakeHost::hasOwner(const QString& service) {
  return connection_.interface()->isServiceRegistered(service).value();
}

void FakeHost::listen(const QString& service) {
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewTitle"), this, SLOT(newTitle()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewToolTip"), this, SLOT(newToolTip()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewStatus"), this, SLOT(newStatus(QString)));
  connection_.connect(service, kItemPath, kProps, QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("XAyatanaNewLabel"), this,
                      SLOT(newLabel(QString,QString)));
  connection_.connect(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QStringLiteral("LayoutUpdated"), this, SLOT(layoutUpdated(uint, int)));
  connection_.connect(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QStringLiteral("ItemsPropertiesUpdated"), this, SLOT(itemsPropertiesUpdated(QDBusMessage)));
  // The match rules go out ahead of anything sent later on this connection:
  // once the bus has answered a call, it routes the item's signals here.
  connection_.interface()->isServiceRegistered(service);
}

void FakeHost::layoutUpdated(uint revision, int parent) {
  ++counts_["LayoutUpdated"];
  menuSignals.append({QStringLiteral("LayoutUpdated"), revision, parent});
}

void FakeHost::itemsPropertiesUpdated(const QDBusMessage& message) {
  ++counts_["ItemsPropertiesUpdated"];
  tv::DBusMenuItemList updated;
  tv::DBusMenuItemKeysList removed;
  message.arguments().value(0).value<QDBusArgument>() >> updated;
  message.arguments().value(1).value<QDBusArgument>() >> removed;
  // One flat row: the signal's name, then an id and its properties for each updated item, then an
  // id and its keys for each removed entry. One of each makes five values.
  QVariantList args{QStringLiteral("ItemsPropertiesUpdated")};
  for (const tv::DBusMenuItem& i : updated) args << i.id << i.properties;
  for (const tv::DBusMenuItemKeys& k : removed) args << k.id << k.properties;
  menuSignals.append(args);
}

}  // namespace tvtest
