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

}  // namespace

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
  lastDateCheck_ = tv::Clock::current().monotonic();
  checkBatteryLevelForPairedPeripherals();
}

VKMCoreBluetooth::~VKMCoreBluetooth() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  cancelCurrentPeripherals();
  for (const QString& address : std::as_const(releasing_)) unhold(address);
}

QString VKMCoreBluetooth::urlPathToPreferencesBT() { return bt::sharedFilePath(bt::kLEFileBase); }

void VKMCoreBluetooth::checkBLEBatteryLevelIfNeeded() {
  const double now = tv::Clock::current().monotonic();
  if (float(now - lastDateCheck_) >= float(checkInterval_)) {
    lastDateCheck_ = now;
    checkBatteryLevelForPairedPeripherals();
  }
}

void VKMCoreBluetooth::pairedDeviceDidChange() {
  lastDateCheck_ = tv::Clock::current().monotonic();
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
    if (device->connected) {
      // The user's own link: read it, never drop it.
      p.wasConnected = true;
      pass_.insert(identifier, p);
      continue;
    }
    p.connectedByUs = true;
    hold(p.address);
    pass_.insert(identifier, p);
    QPointer<VKMCoreBluetooth> self(this);
    client_->connectDevice(p.address, [self, identifier](int code) {
      if (!self || code == 0) return;
      // A failed connection leaves the device for the next pass.
      const auto it = self->pass_.find(identifier);
      if (it == self->pass_.end()) return;
      const QString address = it->address;
      if (it->wait) tv::Clock::current().cancelTimer(it->wait);
      self->pass_.erase(it);
      unhold(address);
    });
  }
  evaluate();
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
  // Our own disconnections are done once BlueZ shows them.
  for (auto it = releasing_.begin(); it != releasing_.end();) {
    const auto d = client_ ? client_->device(*it) : std::nullopt;
    if (!d || !d->connected) {
      unhold(*it);
      it = releasing_.erase(it);
    } else {
      ++it;
    }
  }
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

// Drops a connection we made; the hold ends when BlueZ shows it gone.
void VKMCoreBluetooth::release(const QString& address) {
  const auto d = client_ ? client_->device(address) : std::nullopt;
  if (!d || !d->connected) {
    unhold(address);
    return;
  }
  releasing_.insert(address);
  QPointer<VKMCoreBluetooth> self(this);
  client_->disconnectDevice(address, [self, address](int code) {
    if (!self || code == 0) return;
    if (self->releasing_.remove(address)) unhold(address);
  });
}

void VKMCoreBluetooth::cancelCurrentPeripherals() {
  const QStringList ids = pass_.keys();
  for (const QString& id : ids) finish(id, false);
}

void VKMCoreBluetooth::centralManagerDidUpdateState(int state) {
  currentManagerState_ = state;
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
