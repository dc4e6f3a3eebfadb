/*
 * Keeps a snapshot of BlueZ's adapters and devices, keyed by object path, and signals what changes
 * in it. A full load (GetManagedObjects) replaces the snapshot when the client starts and when
 * BlueZ appears on the bus; BlueZ's own signals patch it in between. Both ways collect the
 * differences in an Events while mutex_ is held and emit them once it is released, so a slot may
 * read the snapshot again. Loading and patching run on the client's thread, while the readers
 * return copies taken under the lock. Connect and Disconnect requests wait for the first load,
 * since they need a device's path.
 */
#include "platform/desktop/BlueZClient.h"

#include "platform/desktop/BluetoothAddress.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/desktop/DBusObjects.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QThread>

namespace tv {

namespace {
const QString kService = QStringLiteral("org.bluez");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kBattery = QStringLiteral("org.bluez.Battery1");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");

// Lower case throughout, because offersBatteryService compares with a lower-case UUID and
// QStringList::contains is case-sensitive by default.
QStringList lowerList(const QVariant& value) {
  QStringList list = value.toStringList();
  for (QString& s : list) s = s.toLower();
  return list;
}
}  // namespace

const QString BlueZClient::kBatteryServiceUUID = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");

// The advertised UUID is enough, so a device can count before its Battery1 interface has shown up.
bool BlueZDevice::offersBatteryService() const {
  return hasBattery() || uuids.contains(BlueZClient::kBatteryServiceUUID);
}

// Prefers the alias to the name. An empty result means that the only text known is the address in
// some spelling, so the caller can choose its own words.
QString BlueZDevice::displayName() const {
  // Without a Name, an alias that spells the address is BlueZ's, not the user's.
  if (name.isEmpty() && !alias.isEmpty() && bluetooth::normalizedAddress(alias) == address) return {};
  return alias.isEmpty() ? name : alias;
}

BlueZClient* BlueZClient::shared() {
  // A static initializer runs once even when several threads arrive together. The client is never
  // deleted, so it is not torn down among the other statics at exit.
  static BlueZClient* client = [] {
    auto* c = new BlueZClient(tv::dbus::systemBus());
    // Replies and queued calls then run in the application's event loop. moveToThread has to be
    // called from the thread the object lives in, which here is the one that just made it.
    if (QCoreApplication::instance() && c->thread() != QCoreApplication::instance()->thread())
      c->moveToThread(QCoreApplication::instance()->thread());
    return c;
  }();
  return client;
}

BlueZClient::BlueZClient(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) {
    loaded_ = true;  // nothing to wait for
    return;
  }
  // BlueZ coming and going; first, so that its owner is asked for before
  // anything of BlueZ's. What BlueZ signals before the answer is handed
  // over cannot be told apart: it is read again once the owner is known.
  service_ = new dbus::NameOwner(bus_, kService, this);
  // When the name passes straight from one owner to another, both halves run, and in this order:
  // the old owner's devices are announced as gone, then the new owner's are loaded. The other way
  // round, the clearing would void the load just sent.
  connect(service_, &dbus::NameOwner::ownerChanged, this, [this](const QString& before, const QString& now) {
    if (!before.isEmpty()) onServiceUnregistered();
    if (!now.isEmpty()) onServiceRegistered();
  });
  connect(service_, &dbus::NameOwner::missedWhileAsking, this, &BlueZClient::reload);
  // Any sender, told apart in the slots (other services keep objects at "/"
  // too): naming BlueZ here would make Qt wait for its owner.
  bus_.connect(QString(), QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
               SLOT(onInterfacesAdded(QDBusMessage)));
  bus_.connect(QString(), QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
               SLOT(onInterfacesRemoved(QDBusMessage)));
  // The empty path matches every object, as each device and adapter signals from a path of its
  // own.
  bus_.connect(QString(), QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(onPropertiesChanged(QDBusMessage)));
  // The answer comes through the event loop of the thread that asks: a client
  // made off the main thread (and then moved there) asks from its own thread.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread())
    reload();
  else
    QMetaObject::invokeMethod(this, &BlueZClient::reload, Qt::QueuedConnection);
}

BlueZClient::~BlueZClient() = default;

// May be called from any thread; the request itself goes out on the client's thread, which is also
// the only place loadSerial_ is changed.
void BlueZClient::reload() {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, &BlueZClient::reload, Qt::QueuedConnection);
    return;
  }
  // Numbers the loads so that only the latest answer counts: with loads 3 and 4 both out,
  // loadSerial_ is 4 and the answer to 3 is dropped.
  const quint64 serial = ++loadSerial_;
  const QDBusMessage msg =
      QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("GetManagedObjects"));
  dbus::call(bus_, msg, kLoadTimeoutMs, this, [this, serial](const QDBusMessage& reply) { applyLoad(serial, reply); });
}

// Builds the new maps without the lock, then compares and swaps them under it. An error reply
// leaves both maps empty and still ends in markLoaded, so nobody in whenLoaded waits forever for a
// BlueZ that does not answer.
void BlueZClient::applyLoad(quint64 serial, const QDBusMessage& reply) {
  // A later load is out: its answer is the newer state.
  if (serial != loadSerial_) return;
  QMap<QString, BlueZDevice> devices;
  QMap<QString, Adapter> adapters;
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    const QMap<QString, QVariantMap> objects = dbus::managedObjects(reply.arguments().at(0));
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
      const QString& path = object.key();
      const QVariantMap& interfaces = object.value();
      if (interfaces.contains(kAdapter))
        adapters[path].powered = interfaces.value(kAdapter).toMap().value(QStringLiteral("Powered")).toBool();
      if (interfaces.contains(kDevice)) {
        BlueZDevice& d = devices[path];
        d.path = path;
        // The device starts from defaults here, so each connected or paired one would look newly
        // so. The true differences are worked out below against the old snapshot.
        Events ignored;
        applyDeviceProperties(d, interfaces.value(kDevice).toMap(), ignored);
        // A battery of -1 means no percentage is known; onInterfacesRemoved sets the same value.
        if (interfaces.contains(kBattery))
          d.battery = interfaces.value(kBattery).toMap().value(QStringLiteral("Percentage"), -1).toInt();
      }
    }
  }
  // What differs from before is announced like the signals would have.
  Events events;
  {
    QMutexLocker lock(&mutex_);
    const QMap<QString, BlueZDevice> before = devices_;
    const int poweredBefore = poweredLocked();
    // A device that was not there before counts as neither connected nor paired. One that stays
    // connected but loses its pairing gives a pairing event only.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
      const auto old = before.constFind(it.key());
      const bool wasConnected = old != before.cend() && old->connected;
      const bool wasPaired = old != before.cend() && old->paired;
      if (it->connected && !wasConnected) events.connected << it->address;
      if (!it->connected && wasConnected) events.disconnected << it->address;
      if (it->paired != wasPaired) events.pairing << it->address;
    }
    // Devices absent from the new load are announced as onInterfacesRemoved would: disconnected if
    // they were connected, pairing changed if they were paired.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      if (devices.contains(it.key())) continue;
      if (it->connected) events.disconnected << it->address;
      if (it->paired) events.pairing << it->address;
    }
    devices_ = devices;
    adapters_ = adapters;
    // Must come after adapters_ is replaced, since poweredLocked reads it.
    if (poweredLocked() != poweredBefore) events.powered = poweredLocked() != 0;
  }
  events.changed = true;
  emitEvents(events);
  // Last, so that waiting callers find the snapshot filled and its changes already announced.
  markLoaded();
}

void BlueZClient::markLoaded() {
  // The exchange lets only the first call through; later loads neither emit loaded() nor run
  // waiters.
  if (loaded_.exchange(true)) return;
  emit loaded();
  // loaded_ is already true, so a waiter that calls whenLoaded again is served at once and adds
  // nothing to the list. Waiters whose context has been destroyed are skipped.
  const std::vector<Waiter> waiters = std::exchange(waiters_, {});
  for (const Waiter& w : waiters)
    if (w.context) w.fn();
}

// Runs fn once: immediately on the caller's thread when loading is over, otherwise later on the
// client's thread. A null context looks like a destroyed one, so a call that has to wait needs a
// real object.
void BlueZClient::whenLoaded(const QObject* context, std::function<void()> fn) {
  if (!fn) return;
  if (loaded_) {
    fn();
    return;
  }
  QPointer<QObject> guard(const_cast<QObject*>(context));
  if (QThread::currentThread() != thread()) {
    // Goes through whenLoaded again rather than straight to the list, because the load may finish
    // while this call is queued. waiters_ is thus filled only on the client's thread and needs no
    // lock.
    QMetaObject::invokeMethod(this, [this, guard, fn = std::move(fn)]() mutable {
      if (guard) whenLoaded(guard, std::move(fn));
    });
    return;
  }
  waiters_.push_back({guard, std::move(fn)});
}

// Changes only the fields named in `props`, so it serves both a full dictionary and the partial
// one of PropertiesChanged. It takes no lock: a caller passing a device of devices_ must hold
// mutex_.
void BlueZClient::applyDeviceProperties(BlueZDevice& d, const QVariantMap& props, Events& events) {
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    if (key == QLatin1String("Address")) {
      d.address = bluetooth::normalizedAddress(it.value().toString());
    } else if (key == QLatin1String("Name")) {
      d.name = it.value().toString();
    } else if (key == QLatin1String("Alias")) {
      d.alias = it.value().toString();
    } else if (key == QLatin1String("Paired")) {
      const bool v = it.value().toBool();
      // Compared before the assignment, so a repeated value announces nothing: Paired true on a
      // paired device adds no event.
      if (v != d.paired) events.pairing << d.address;
      d.paired = v;
    } else if (key == QLatin1String("Connected")) {
      const bool v = it.value().toBool();
      if (v && !d.connected) events.connected << d.address;
      if (!v && d.connected) events.disconnected << d.address;
      d.connected = v;
    } else if (key == QLatin1String("ServicesResolved")) {
      d.servicesResolved = it.value().toBool();
    } else if (key == QLatin1String("Class")) {
      // Tells a class that was sent as 0 from one never sent.
      d.hasClass = true;
      d.deviceClass = it.value().toUInt();
    } else if (key == QLatin1String("UUIDs")) {
      d.uuids = lowerList(it.value());
    }
  }
  // The address may arrive after the flags in the same dictionary.
  for (QStringList* list : {&events.pairing, &events.connected, &events.disconnected})
    for (QString& a : *list)
      if (a.isEmpty()) a = d.address;
}

// The caller holds mutex_. QMap sorts by path, so with several adapters the first path decides,
// the same one setPowered switches. No adapter reads as off.
int BlueZClient::poweredLocked() const {
  if (adapters_.isEmpty()) return 0;
  return adapters_.first().powered ? 1 : 0;
}

void BlueZClient::applyInterfaces(const QString& path, const QVariantMap& interfaces, Events& events) {
  QMutexLocker lock(&mutex_);
  // Power is announced only when the overall answer flips: a second adapter sorting after a
  // powered first one changes nothing here.
  const int poweredBefore = poweredLocked();
  if (interfaces.contains(kAdapter)) {
    adapters_[path].powered = interfaces.value(kAdapter).toMap().value(QStringLiteral("Powered")).toBool();
    events.changed = true;
  }
  if (interfaces.contains(kDevice)) {
    BlueZDevice& d = devices_[path];
    d.path = path;
    applyDeviceProperties(d, interfaces.value(kDevice).toMap(), events);
    events.changed = true;
  }
  if (interfaces.contains(kBattery)) {
    // Battery1 can come in a signal of its own after Device1; the lookup then finds the existing
    // entry and leaves its other fields alone.
    BlueZDevice& d = devices_[path];
    d.path = path;
    d.battery = interfaces.value(kBattery).toMap().value(QStringLiteral("Percentage"), -1).toInt();
    events.changed = true;
  }
  if (poweredLocked() != poweredBefore) events.powered = poweredLocked() != 0;
}

void BlueZClient::onInterfacesAdded(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // Checked before at(0) and at(1) are read; the owner test drops the same signal when another
  // service sends it.
  if (args.size() < 2 || !service_->sentByOwner(message)) return;
  const QString path = args.at(0).value<QDBusObjectPath>().path();
  const QVariantMap interfaces = dbus::interfaces(args.at(1));
  // A device seen for the first time starts from the defaults, so its pairing
  // and connection are announced.
  Events events;
  applyInterfaces(path, interfaces, events);
  emitEvents(events);
}

void BlueZClient::onInterfacesRemoved(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || !service_->sentByOwner(message)) return;
  const QString path = args.at(0).value<QDBusObjectPath>().path();
  const QStringList interfaces = args.at(1).toStringList();
  Events events;
  {
    QMutexLocker lock(&mutex_);
    const int poweredBefore = poweredLocked();
    if (interfaces.contains(kAdapter) && adapters_.remove(path)) events.changed = true;
    auto it = devices_.find(path);
    if (it != devices_.end()) {
      if (interfaces.contains(kDevice)) {
        // Gathered before the erase, which invalidates `it`. Losing Device1 drops the whole entry,
        // battery included, so Battery1 matters only when it goes alone.
        if (it->connected) events.disconnected << it->address;
        if (it->paired) events.pairing << it->address;
        devices_.erase(it);
        events.changed = true;
      } else if (interfaces.contains(kBattery)) {
        it->battery = -1;
        events.changed = true;
      }
    }
    if (poweredLocked() != poweredBefore) events.powered = poweredLocked() != 0;
  }
  emitEvents(events);
}

void BlueZClient::onPropertiesChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || !service_->sentByOwner(message)) return;
  const QString iface = args.at(0).toString();
  const QVariantMap changed = dbus::properties(args.at(1));
  const QString path = message.path();
  Events events;
  {
    QMutexLocker lock(&mutex_);
    const int poweredBefore = poweredLocked();
    if (iface == kAdapter) {
      if (changed.contains(QStringLiteral("Powered")))
        adapters_[path].powered = changed.value(QStringLiteral("Powered")).toBool();
      events.changed = true;
    } else if (iface == kDevice) {
      // find, not operator[]: a change for an unknown path must not create a device without an
      // address. InterfacesAdded or a load brings such a device whole.
      auto it = devices_.find(path);
      if (it != devices_.end()) {
        applyDeviceProperties(*it, changed, events);
        events.changed = true;
      }
    } else if (iface == kBattery) {
      // A Battery1 may show its value before we heard of the interface.
      auto it = devices_.find(path);
      if (it != devices_.end() && changed.contains(QStringLiteral("Percentage"))) {
        it->battery = changed.value(QStringLiteral("Percentage")).toInt();
        events.changed = true;
      }
    }
    if (poweredLocked() != poweredBefore) events.powered = poweredLocked() != 0;
  }
  emitEvents(events);
}

void BlueZClient::onServiceRegistered() { reload(); }

void BlueZClient::onServiceUnregistered() {
  // A load still out answers for a BlueZ that is gone.
  ++loadSerial_;
  Events events;
  {
    QMutexLocker lock(&mutex_);
    const int poweredBefore = poweredLocked();
    for (const BlueZDevice& d : std::as_const(devices_)) {
      if (d.connected) events.disconnected << d.address;
      if (d.paired) events.pairing << d.address;
    }
    devices_.clear();
    adapters_.clear();
    // Only if power was on; going from off to no adapter is no change, as both read 0.
    if (poweredBefore) events.powered = false;
  }
  events.changed = true;
  emitEvents(events);
  markLoaded();  // BlueZ gone: the empty snapshot is its state
}

// Disconnections go before connections. If a load shows a connected address under a new path, it
// is in both lists, and listeners must end on connected. changed() comes last, once for the whole
// batch.
void BlueZClient::emitEvents(const Events& events) {
  if (events.powered) emit poweredChanged(*events.powered);
  for (const QString& a : events.pairing) emit pairingChanged(a);
  for (const QString& a : events.disconnected) emit deviceDisconnected(a);
  for (const QString& a : events.connected) emit deviceConnected(a);
  if (events.changed || events.powered || !events.pairing.isEmpty() || !events.connected.isEmpty() ||
      !events.disconnected.isEmpty())
    emit changed();
}

QList<BlueZDevice> BlueZClient::devices() const {
  QMutexLocker lock(&mutex_);
  return devices_.values();
}

// Searches by value because the map is keyed by path. The result is a copy, so it stays usable
// after the lock is released.
std::optional<BlueZDevice> BlueZClient::device(const QString& address) const {
  const QString a = bluetooth::normalizedAddress(address);
  QMutexLocker lock(&mutex_);
  for (const BlueZDevice& d : devices_)
    if (d.address == a) return d;
  return std::nullopt;
}

int BlueZClient::powered() const {
  QMutexLocker lock(&mutex_);
  return poweredLocked();
}

bool BlueZClient::hasAdapter() const {
  QMutexLocker lock(&mutex_);
  return !adapters_.isEmpty();
}

// True means the request was sent, not that the power changed; powered() follows when BlueZ
// signals the new value. The path is copied so that the lock is not held during the bus call.
bool BlueZClient::setPowered(bool on) {
  QString path;
  {
    QMutexLocker lock(&mutex_);
    if (adapters_.isEmpty()) return false;
    path = adapters_.firstKey();
  }
  if (!bus_.isConnected()) return false;
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Set"));
  msg.setArguments({kAdapter, QStringLiteral("Powered"), QVariant::fromValue(QDBusVariant(on))});
  // Nobody waits for the answer: a refusal (rfkill, permissions) leaves the
  // power as it was, which the snapshot goes on showing.
  bus_.asyncCall(msg, 5000);
  return true;
}

void BlueZClient::connectDevice(const QString& address, std::function<void(int)> done) {
  call(address, QStringLiteral("Connect"), std::move(done));
}

void BlueZClient::disconnectDevice(const QString& address, std::function<void(int)> done) {
  call(address, QStringLiteral("Disconnect"), std::move(done));
}

// Shared by Connect and Disconnect. `done` receives 0 for a proper reply, 1 for an error, and 2
// when the address is unknown or the bus is not connected. A call from another thread, or made
// before the first load, is put off and starts again from the top.
void BlueZClient::call(const QString& address, const QString& method, std::function<void(int)> done) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, address, method, done = std::move(done)]() mutable { call(address, method, std::move(done)); });
    return;
  }
  if (!isLoaded()) {
    // An address is unknown only once BlueZ has told what it knows.
    whenLoaded(this, [this, address, method, done = std::move(done)]() mutable { call(address, method, std::move(done)); });
    return;
  }
  const auto d = device(address);
  if (!d || !bus_.isConnected()) {
    if (done)
      QMetaObject::invokeMethod(
          this, [done] { done(2); }, Qt::QueuedConnection);
    return;
  }
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, d->path, kDevice, method);
  dbus::call(bus_, msg, kConnectTimeoutMs, this, [done](const QDBusMessage& reply) {
    if (done) done(reply.type() == QDBusMessage::ReplyMessage ? 0 : 1);
  });
}

}  // namespace tv
