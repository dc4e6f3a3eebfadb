#include "modules/bluetooth/VKMCoreBluetooth.h"

#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBTSharedFiles.h"
#include "modules/bluetooth/VKMIOREGBluetooth.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Process.h"
#include "platform/desktop/BlueZClient.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

class VKMCoreBluetoothConnect;

namespace {

// Addresses whose connection a reader made itself (a count per address).
QMutex gHeldMutex;
QHash<QString, int> gHeld;

void hold(const QString& address) {
  QMutexLocker lock(&gHeldMutex);
  ++gHeld[address];
}

void unhold(const QString& address) {
  QMutexLocker lock(&gHeldMutex);
  auto it = gHeld.find(address);
  if (it == gHeld.end()) return;
  if (--it.value() <= 0) gHeld.erase(it);
}

bool shownConnected(const tv::BlueZClient* client, const QString& address) {
  const auto d = client ? client->device(address) : std::nullopt;
  return d && d->connected;
}

// Addresses being dropped, a count each; client's thread only.
QHash<QString, int> gDropping;

// Drops a link a reader made that no pass holds any more. The device stays
// held until BlueZ shows it disconnected after the Disconnect's answer, the
// Disconnect fails, or the bound passes, so neither end of the link is told
// as the user's. Lives on the client's thread and dies with the client.
class LinkDrop : public QObject {
 public:
  static constexpr int kBoundMs = 10000;

  // `made`: a Connect just answered that it made the link, which BlueZ may
  // not show yet.
  static void start(tv::BlueZClient* client, const QString& address, bool made = false) {
    if (!client) return;
    if (QThread::currentThread() != client->thread()) {
      hold(address);  // no gap while the drop crosses threads
      QPointer<tv::BlueZClient> target(client);
      QMetaObject::invokeMethod(client, [target, address, made] {
        start(target, address, made);
        unhold(address);
      });
      return;
    }
    // A drop under way already covers the link.
    if ((!made && !shownConnected(client, address)) || gDropping.contains(address)) return;
    new LinkDrop(client, address);
  }

  ~LinkDrop() override {
    if (--gDropping[address_] <= 0) gDropping.remove(address_);
    unhold(address_);
  }

 private:
  LinkDrop(tv::BlueZClient* client, const QString& address) : QObject(client), address_(address) {
    hold(address_);
    ++gDropping[address_];
    connect(client, &tv::BlueZClient::changed, this, [this, client] {
      if (answered_ && !shownConnected(client, address_)) deleteLater();
    });
    QTimer::singleShot(kBoundMs, this, [this] { deleteLater(); });
    QPointer<LinkDrop> self(this);
    QPointer<tv::BlueZClient> source(client);
    client->disconnectDevice(address_, [self, source](int code) {
      if (!self) return;
      self->answered_ = true;
      if (code != 0 || !shownConnected(source, self->address_)) self->deleteLater();
    });
  }

  QString address_;
  bool answered_ = false;
};

// Connects a reader sent whose answer has not come, by address; client's thread only.
QHash<QString, VKMCoreBluetoothConnect*> gConnecting;

}  // namespace

// One Connect a reader sent, holding its device until the answer. The answer
// goes to the reader whose pass still waits for that device; with no such
// pass the link is dropped at once. Lives on the client's thread and dies
// with the client; D-Bus bounds the wait for the answer.
class VKMCoreBluetoothConnect : public QObject {
 public:
  static VKMCoreBluetoothConnect* pending(const QString& address) { return gConnecting.value(address); }

  VKMCoreBluetoothConnect(tv::BlueZClient* client, const QString& address, VKMCoreBluetooth* owner)
      : QObject(client), client_(client), address_(address), owner_(owner) {
    hold(address_);
    gConnecting.insert(address_, this);
    QPointer<VKMCoreBluetoothConnect> self(this);
    client->connectDevice(address_, [self](int code) {
      if (self) self->answered(code);
    });
  }

  ~VKMCoreBluetoothConnect() override {
    forget();
    unhold(address_);
  }

  void setOwner(VKMCoreBluetooth* owner) { owner_ = owner; }

 private:
  // Another client's Connect to the same address may have taken the entry since.
  void forget() {
    const auto it = gConnecting.find(address_);
    if (it != gConnecting.end() && it.value() == this) gConnecting.erase(it);
  }

  void answered(int code) {
    forget();
    if (owner_ && owner_->waitsForConnect(address_)) {
      if (code != 0) owner_->connectFailed(address_);
    } else if (code == 0 || shownConnected(client_, address_)) {
      LinkDrop::start(client_, address_, code == 0);  // holds before this object's hold ends
    }
    deleteLater();
  }

  QPointer<tv::BlueZClient> client_;
  QString address_;
  QPointer<VKMCoreBluetooth> owner_;
};

bool VKMCoreBluetooth::isHeldByReader(const QString& address) {
  QMutexLocker lock(&gHeldMutex);
  return gHeld.contains(address);
}

VKMCoreBluetooth::VKMCoreBluetooth()
    : VKMCoreBluetooth(tv::BlueZClient::shared(), VKMPairedDevices::sharedInstance(),
                       VKMIOREGBluetooth::sharedInstance()) {}

VKMCoreBluetooth::VKMCoreBluetooth(tv::BlueZClient* client, VKMPairedDevices* paired, VKMIOREGBluetooth* registry,
                                   QObject* parent)
    : QObject(parent), client_(client), paired_(paired), registry_(registry) {
  isWidgetBS_ = tv::process::isWidgetExtension();
  checkInterval_ = isWidgetBS_ ? kWidgetInterval : kHostInterval;
  if (!isWidgetBS_ && client_) {
    // BlueZ stands in for the central manager: its adapter's power is the
    // manager's state, reported once after creation and on every change.
    connect(client_, &tv::BlueZClient::poweredChanged, this,
            [this](bool on) { centralManagerDidUpdateState(on ? kStatePoweredOn : kStatePoweredOff); });
    connect(client_, &tv::BlueZClient::changed, this, [this] { evaluate(); });
    QPointer<VKMCoreBluetooth> self(this);
    tv::dispatch::mainAsync([self] {
      if (self && self->client_)
        self->centralManagerDidUpdateState(self->client_->powered() ? kStatePoweredOn : kStatePoweredOff);
    });
  }
  tv::NotificationCenter::defaultCenter().addObserver(this, bt::kPairedDeviceDidChange,
                                                      [this](const tv::Notification&) { pairedDeviceDidChange(); });
  {
    QMutexLocker lock(&mutex_);
    lastDateCheck_ = tv::Clock::current().monotonic();
  }
  checkBatteryLevelForPairedPeripherals();
}

// Every link of the pass ends, pending ones included: their Connects, once
// answered, find no reader waiting and drop what they made.
VKMCoreBluetooth::~VKMCoreBluetooth() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  cancelCurrentPeripherals();
}

QString VKMCoreBluetooth::urlPathToPreferencesBT() { return bt::sharedFilePath(bt::kLEFileBase); }

void VKMCoreBluetooth::checkBLEBatteryLevelIfNeeded() {
  const double now = tv::Clock::current().monotonic();
  {
    QMutexLocker lock(&mutex_);
    if (float(now - lastDateCheck_) < float(checkInterval_)) return;
    lastDateCheck_ = now;
  }
  checkBatteryLevelForPairedPeripherals();
}

void VKMCoreBluetooth::pairedDeviceDidChange() {
  {
    QMutexLocker lock(&mutex_);
    lastDateCheck_ = tv::Clock::current().monotonic();
  }
  checkBatteryLevelForPairedPeripherals();
}

// D-Bus replies need the main thread's event loop, where the client lives.
void VKMCoreBluetooth::checkBatteryLevelForPairedPeripherals() {
  if (tv::dispatch::isMainThread()) {
    pass();
    return;
  }
  QPointer<VKMCoreBluetooth> self(this);
  tv::dispatch::mainAsync([self] {
    if (self) self->pass();
  });
}

void VKMCoreBluetooth::pass() {
  ++passes_;
  if (registry_) registry_->updateData();
  if (isWidgetBS_) {
    getBLEBTFromMain();
    return;
  }
  if (currentManagerState_ != kStatePoweredOn || !client_) return;
  cancelCurrentPeripherals();
  for (const QString& identifier : filterPairedDevicePeripherical()) {
    if (pass_.contains(identifier)) continue;
    const QString address = paired_ ? paired_->cachedUUIDtoAddressString(identifier) : QString();
    const auto device = address.isEmpty() ? std::nullopt : client_->device(address);
    if (!device) continue;  // BlueZ does not know it
    Peripheral p;
    p.identifier = identifier;
    p.address = device->address;
    p.connectedByUs = true;
    if (auto* earlier = VKMCoreBluetoothConnect::pending(p.address)) {
      // An earlier pass's Connect still on its way: this pass waits for it.
      earlier->setOwner(this);
      hold(p.address);
      pass_.insert(identifier, p);
      continue;
    }
    if (device->connected) {
      // A link a reader made, on its way out, is not the user's: left alone.
      if (isHeldByReader(p.address)) continue;
      // The user's own link: read it, never drop it.
      p.connectedByUs = false;
      p.wasConnected = true;
      pass_.insert(identifier, p);
      continue;
    }
    hold(p.address);
    pass_.insert(identifier, p);
    new VKMCoreBluetoothConnect(client_, p.address, this);
  }
  evaluate();
}

bool VKMCoreBluetooth::waitsForConnect(const QString& address) const {
  for (const Peripheral& p : pass_)
    if (p.connectedByUs && p.address == address) return true;
  return false;
}

// A failed connection leaves the device for the next pass.
void VKMCoreBluetooth::connectFailed(const QString& address) {
  for (auto it = pass_.begin(); it != pass_.end(); ++it) {
    if (!it->connectedByUs || it->address != address) continue;
    if (it->wait) tv::Clock::current().cancelTimer(it->wait);
    pass_.erase(it);
    unhold(address);
    return;
  }
}

QStringList VKMCoreBluetooth::filterPairedDevicePeripherical() const {
  if (!paired_) return {};
  const QVariantMap registry = registry_ ? registry_->systemBlueToothDictionary() : QVariantMap();
  QStringList out;
  for (const QString& identifier : paired_->pairedCachedDevicesWithUUID()) {
    if (ignore_.contains(identifier) || out.contains(identifier)) continue;
    if (registry.contains(paired_->cachedUUIDtoAddressString(identifier))) continue;
    out << identifier;
  }
  return out;
}

void VKMCoreBluetooth::evaluate() {
  const QStringList ids = pass_.keys();
  for (const QString& id : ids) evaluate(id);
}

void VKMCoreBluetooth::evaluate(const QString& identifier) {
  auto it = pass_.find(identifier);
  if (it == pass_.end() || !client_) return;
  const auto d = client_->device(it->address);
  if (!d) {
    finish(identifier, false);
    return;
  }
  if (d->connected) it->wasConnected = true;
  if (it->wasConnected && !d->connected) {
    // Disconnected before its level: not asked again.
    if (!answered_.contains(identifier)) ignore_.insert(identifier);
    finish(identifier, false);
    return;
  }
  if (!d->connected || !d->servicesResolved) return;
  if (!it->servicesSeen) {
    it->servicesSeen = true;
    if (!d->uuids.contains(tv::BlueZClient::kBatteryServiceUUID) && !d->hasBattery()) {
      finish(identifier, true);
      return;
    }
    answered_.insert(identifier);
    if (!d->hasBattery()) {
      QPointer<VKMCoreBluetooth> self(this);
      it->wait = tv::Clock::current().startTimer(kCharacteristicWait, false, [self, identifier] {
        if (!self) return;
        const auto p = self->pass_.find(identifier);
        if (p == self->pass_.end()) return;
        p->wait = 0;
        self->finish(identifier, true);  // the service without its level
      });
      return;
    }
  }
  if (d->hasBattery()) {
    updateBatteryLevelForUIID(identifier, d->battery);
    answered_.insert(identifier);
    finish(identifier, false);
  }
}

void VKMCoreBluetooth::finish(const QString& identifier, bool ignore) {
  const auto it = pass_.find(identifier);
  if (it == pass_.end()) return;
  const Peripheral p = *it;
  pass_.erase(it);
  if (p.wait) tv::Clock::current().cancelTimer(p.wait);
  if (ignore) ignore_.insert(identifier);
  if (p.connectedByUs) release(p.address);
}

// Drops a connection we made; the pass's hold passes to the drop. A link
// whose Connect is still on its way is left to that Connect: a new pass may
// take it over and read the device, and with none waiting its answer drops
// the link. Dropping it here would end the link a new pass waits for.
void VKMCoreBluetooth::release(const QString& address) {
  if (!VKMCoreBluetoothConnect::pending(address)) LinkDrop::start(client_, address);
  unhold(address);
}

void VKMCoreBluetooth::cancelCurrentPeripherals() {
  const QStringList ids = pass_.keys();
  for (const QString& id : ids) finish(id, false);
}

void VKMCoreBluetooth::centralManagerDidUpdateState(int state) {
  currentManagerState_ = state;
  // The adapter took every link with it: the pass ends, and no device counts
  // as one that left before answering.
  if (state != kStatePoweredOn) cancelCurrentPeripherals();
  // Access to BlueZ is always granted.
  tv::NotificationCenter::defaultCenter().post(bt::kBTAccepted);
  if (state == kStatePoweredOn) {
    QPointer<VKMCoreBluetooth> self(this);
    tv::dispatch::mainAsync([self] {
      if (self) self->checkBatteryLevelForPairedPeripherals();
    });
  }
}

void VKMCoreBluetooth::updateBatteryLevelForUIID(const QString& identifier, int level) {
  const QString address = paired_ ? paired_->cachedUUIDtoAddressString(identifier) : QString();
  if (address.isEmpty()) return;
  QVariantMap copy;
  {
    QMutexLocker lock(&mutex_);
    levels_.insert(address, qint64(level));
    copy = levels_;
  }
  if (!isWidgetBS_) bt::writeSharedFile(urlPathToPreferencesBT(), copy);
}

void VKMCoreBluetooth::getBLEBTFromMain() {
  QVariantMap read = bt::readSharedFile(urlPathToPreferencesBT());
  QMutexLocker lock(&mutex_);
  levels_ = std::move(read);
}

QVariantMap VKMCoreBluetooth::bleCurrentBatteryData() const {
  QMutexLocker lock(&mutex_);
  return levels_;
}
