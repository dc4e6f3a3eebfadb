/*
 * Turns the paired-device data, BlueZ's state, the battery readings and the per-device settings
 * into one map of device records, and switches connections on request. A refresh through
 * updateModel() first brings the paired list up to date, then updateBluetoothData() reads each
 * paired address, merges the other sources over it and stores the result as model data. Connect
 * and disconnect requests arrive by device name, are resolved to an address and end in
 * toggleIOBlueToothDevice(). The mutex guards the stored settings and the device-class cache,
 * while an atomic flag lets only one refresh run at a time.
 */
#include "modules/bluetooth/VKMModuleModelBT.h"

#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMLocalization.h"
#include "common/services/YRPowerSupply.h"
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMCoreBluetooth.h"
#include "modules/bluetooth/VKMIOREGBluetooth.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"

#include <QMutexLocker>
#include <QSysInfo>
#include <cmath>

TV_REGISTER_CLASS(VKMModuleModelBT)

namespace {

VKMModuleModelBT::Sources sharedSources() {
  VKMModuleModelBT::Sources s;
  s.bluez = tv::BlueZClient::shared();
  s.paired = VKMPairedDevices::sharedInstance();
  return s;  // the registry reader is made by the first refresh, as the LE reader makes it
}

}  // namespace

VKMModuleModelBT::VKMModuleModelBT() : VKMModuleModelBT(sharedSources()) {}

VKMModuleModelBT::VKMModuleModelBT(const Sources& sources) : sources_(sources) {
  // The first refresh runs before any sampling of the power has landed: start
  // from BlueZ's first snapshot, not from "off".
  if (sources_.bluez) bluetoothstate_ = sources_.bluez->powered();
}

// The observers registered below capture this object's bare pointer, so they must be gone before
// it is.
VKMModuleModelBT::~VKMModuleModelBT() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

// Wires up what drives the model: settings, paired-list and connection requests come through the
// notification center, power changes straight from BlueZ.
void VKMModuleModelBT::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, bt::kModulesDeviceIconDidChanged,
                     [this](const tv::Notification& n) { iconDidChange(n.object); });
  center.addObserver(this, bt::kPairedDeviceDidChange, [this](const tv::Notification&) { pairedDeviceDidChange(); });
  center.addObserver(this, bt::kConnectBT, [this](const tv::Notification& n) { connectDeviceNotification(n.object); });
  center.addObserver(this, bt::kDisconnectBT,
                     [this](const tv::Notification& n) { disconnectDeviceNotification(n.object); });
  if (sources_.bluez) {
    connect(sources_.bluez, &tv::BlueZClient::poweredChanged, this, [this] { bluetoothAvailabilityDidChange(); });
    // BlueZ's first answer may land after the first refresh: show it at once,
    // with the power it brings.
    if (!sources_.bluez->isLoaded()) {
      // The answer may come after the model is gone, so the callback checks a guarded pointer
      // before it touches any member.
      QPointer<VKMModuleModelBT> self(this);
      sources_.bluez->whenLoaded(this, [self] {
        if (!self) return;
        self->bluetoothstate_ = self->sources_.bluez->powered();
        self->updateModel();
      });
    }
  }
}

// Hands out a copy made under the lock, so a caller can read it while another thread stores new
// settings. Do not call it with mutex_ held: the mutex is not recursive.
QVariantMap VKMModuleModelBT::devicesModuleSettings() const {
  QMutexLocker lock(&mutex_);
  return devicesModuleSettings_;
}

QVariantMap VKMModuleModelBT::oldStaticDeviceData() const {
  QMutexLocker lock(&mutex_);
  return oldStaticDeviceData_;
}

void VKMModuleModelBT::updateModel() {
  bool idle = false;
  // A refresh that finds another one running returns without waiting or queueing. The same test
  // stops the recursion when the paired-list update below posts a change whose observer calls back
  // into updateModel().
  if (!isModelUpdated_.compare_exchange_strong(idle, true)) return;
  VKMPairedDevices* paired = sources_.paired;
  if (paired) {
    paired->moduleRequestUpdate();
    // This must come before updateBluetoothData(), which walks the address list that this call may
    // replace.
    paired->updatePairedDeviceIfChanged();
  }
  // The LE reader is made once, on the first refresh that is allowed to. The registry reader is
  // stored in sources_ as well, because updateBluetoothData() takes its registry and helper levels
  // from there; without either, those levels stay empty.
  if (!coreBluetooth_ && sources_.makeLEReader) {
    VKMIOREGBluetooth* registry = sources_.registry ? sources_.registry : VKMIOREGBluetooth::sharedInstance();
    sources_.registry = registry;
    coreBluetooth_ = std::make_unique<VKMCoreBluetooth>(sources_.bluez, paired, registry);
    // A refresh may run on a queue's thread, and a QObject belongs to the thread that created it.
    // Qt lets an object be pushed away only from its current thread, so the move is done here,
    // right after construction.
    if (coreBluetooth_->thread() != thread()) coreBluetooth_->moveToThread(thread());
  }
  // Sample the power on the main thread; this build uses the value stored now.
  QPointer<VKMModuleModelBT> self(this);
  tv::dispatch::mainAsync([self] {
    if (self && self->sources_.bluez) self->bluetoothstate_ = self->sources_.bluez->powered();
  });
  updateBluetoothData();
  // The LE check follows the rebuild, so the records just stored hold the LE levels known before
  // it.
  if (coreBluetooth_) coreBluetooth_->checkBLEBatteryLevelIfNeeded();
  // Any early return added above must clear this flag too, or every later refresh would stop at
  // the test.
  isModelUpdated_ = false;
}

QStringList VKMModuleModelBT::devicesSeenThreadSafe() const {
  return sources_.paired ? sources_.paired->pairedDeviceAddresses() : QStringList();
}

// Later steps win, so their order is the rule: LE over the record's own level, the registry over
// LE, power off over both. With 40 in the record, 55 from LE and 60 from the registry the level is
// 60; with bluetoothState 0 it becomes -1 and the device counts as not connected.
QVariantMap VKMModuleModelBT::mergedRecord(QVariantMap record, const QVariantMap& settings, const QVariantMap& leLevels,
                                           const QVariantMap& registryLevels, const QVariantMap& helperLevels,
                                           int bluetoothState) {
  const QString address = record.value(bt::kRecAddress).toString();
  if (!settings.isEmpty()) {
    // The icon has different keys in the settings and in the record, so it cannot go through the
    // loop below. It replaces the icon derived from the device class.
    if (settings.contains(bt::kIconType)) record.insert(bt::kRecIconIdentifier, settings.value(bt::kIconType));
    for (const QString& key : {bt::kHideInWindow, bt::kBatteryLevelType, bt::kShowBatteryLevel, bt::kShowIcon})
      if (settings.contains(key)) record.insert(key, settings.value(key));
  }
  if (leLevels.contains(address)) record.insert(bt::kRecBatteryLevel, leLevels.value(address));
  if (registryLevels.contains(address)) record.insert(bt::kRecBatteryLevel, registryLevels.value(address));
  // Only 0 counts as off; any other value leaves the record as it is.
  if (bluetoothState == 0) {
    record.insert(bt::kRecBatteryLevel, qint64(-1));
    record.insert(bt::kRecIsConnected, qint64(0));
  }
  const auto helper = helperLevels.constFind(address);
  if (helper != helperLevels.cend()) {
    const QVariantMap entry = helper->toMap();
    for (const QString& key :
         {bt::kRecBatteryLevel, bt::kRecBatteryLevelCase, bt::kRecBatteryLevelLeft, bt::kRecBatteryLevelRight}) {
      // The helper only fills gaps. A missing key reads as 0, so missing, 0 and -1 are all
      // replaced, but only by a level above 0: a level of 60 stays against the helper's 70, while
      // -1 becomes 70. As this step runs last, it can also fill the -1 written for power off.
      if (record.value(key).toFloat() <= 0 && entry.value(key).toFloat() > 0) record.insert(key, entry.value(key));
    }
  }
  return record;
}

void VKMModuleModelBT::updateBluetoothData() {
  const QVariantMap settings = devicesModuleSettings();
  const QVariantMap le = coreBluetooth_ ? coreBluetooth_->bleCurrentBatteryData() : QVariantMap();
  const QVariantMap registry = sources_.registry ? sources_.registry->systemBlueToothDictionary() : QVariantMap();
  const QVariantMap helper =
      sources_.registry ? sources_.registry->xpcSystemProfileBlueToothDictionary().toMap() : QVariantMap();
  // Read once, so all records of this rebuild agree on the power even if a new sample lands
  // meanwhile.
  const int state = bluetoothstate_.load();
  QVariantMap devices;
  for (const QString& address : devicesSeenThreadSafe()) {
    const QVariantMap record = deviceIOBluetoothInfoForDevice(address);
    // An empty record means that the paired cache has no name for the address; such a device is
    // left out of the model.
    if (record.isEmpty()) continue;
    devices.insert(address, mergedRecord(record, settings.value(address).toMap(), le, registry, helper, state));
  }
  const QVariantMap internal = specialInternalBatteryDevice();
  // The internal battery skips mergedRecord(), so neither device settings nor a switched-off
  // adapter alter it.
  if (!internal.isEmpty()) devices.insert(internal.value(bt::kRecAddress).toString(), internal);
  // Starts from the present model data so that entries other than the two set here survive.
  QVariantMap data = modelData();
  data.insert(bt::kDevices, devices);
  data.insert(bt::kNoAdapter, !(sources_.bluez && sources_.bluez->hasAdapter()));
  setModelData(data);
}

// A link the LE reader holds for itself is not the user's connection.
bool VKMModuleModelBT::isConnected(const QString& address) const {
  if (!sources_.bluez) return false;
  const auto d = sources_.bluez->device(address);
  return d && d->connected && !VKMCoreBluetooth::isHeldByReader(d->address);
}

// Reads the name and the connection afresh on each call, but the device class only on the first
// call for an address. Later results therefore lack the class fields, and the caller must take
// them from oldStaticDeviceData_. The result is empty when the address has no cached name.
QVariantMap VKMModuleModelBT::quickDeviceReadForAddress(const QString& address) {
  if (!sources_.paired) return {};
  const QString name = sources_.paired->deviceCachedNameForAddress(address);
  if (name.isNull()) return {};
  QVariantMap read{{QStringLiteral("name"), name}, {QStringLiteral("isConnected"), isConnected(address)}};
  QMutexLocker lock(&mutex_);
  if (!oldStaticDeviceData_.contains(address)) {
    // The class is taken once per address, as BlueZ knows it now (0 unknown).
    const auto d = sources_.bluez ? sources_.bluez->device(address) : std::nullopt;
    read.insert(QStringLiteral("deviceClassMajor"), qint64(d ? d->majorClass() : 0));
    read.insert(QStringLiteral("deviceClassMinor"), qint64(d ? d->minorClass() : 0));
    read.insert(QStringLiteral("serviceClassMajor"), qint64(d ? d->serviceClass() : 0));
    read.insert(QStringLiteral("classOfDevice"), qint64(d ? d->deviceClass : 0));
    // The stored entry also holds the name and connection of that first read; these go stale, so
    // only its class fields are fit for later use.
    oldStaticDeviceData_.insert(address, read);
  }
  return read;
}

// Builds the record from the paired cache alone; mergedRecord() then lays the other sources over
// it. Levels that are not known are -1.
QVariantMap VKMModuleModelBT::deviceIOBluetoothInfoForDevice(const QString& address) {
  const QVariantMap quick = quickDeviceReadForAddress(address);
  if (quick.isEmpty()) return {};
  VKMPairedDevices* paired = sources_.paired;
  const bool connected = quick.value(QStringLiteral("isConnected")).toBool();
  QVariantMap record{{bt::kRecName, quick.value(QStringLiteral("name"))}, {bt::kRecAddress, address}};
  const QString uuid = paired->cachedUUIDForAddressString(address);
  if (!uuid.isNull()) record.insert(bt::kRecUuid, uuid);
  record.insert(bt::kRecIsConnected, qint64(connected ? 1 : 0));
  record.insert(bt::kRecBatteryLevel, qint64(paired->batteryPercForAddress(address, connected)));
  record.insert(bt::kRecBatteryLevelLeft, qint64(paired->batteryPercLeftForAddress(address, connected)));
  record.insert(bt::kRecBatteryLevelRight, qint64(paired->batteryPercRightForAddress(address, connected)));
  record.insert(bt::kRecBatteryLevelCase, qint64(paired->batteryPercCaseForAddress(address)));
  // Must follow quickDeviceReadForAddress(), which fills this cache and has released mutex_ by
  // now; the getter takes the same lock.
  const QVariantMap stored = oldStaticDeviceData().value(address).toMap();
  const QVariantMap& cls = stored.isEmpty() ? quick : stored;
  const qint64 major = cls.value(QStringLiteral("deviceClassMajor")).toLongLong();
  const qint64 minor = cls.value(QStringLiteral("deviceClassMinor")).toLongLong();
  record.insert(bt::kRecMajorDeviceType, major);
  record.insert(bt::kRecMinorDeviceType, minor);
  record.insert(bt::kRecMajorServiceType, cls.value(QStringLiteral("serviceClassMajor")).toLongLong());
  record.insert(bt::kRecClassOfDevice, cls.value(QStringLiteral("classOfDevice")).toLongLong());
  // The default icon comes from the class: major 5 with minor 32 is "PointingDevice" and gives 13.
  record.insert(bt::kRecIconIdentifier, qint64(VKMPairedDevices::deviceTypeForMinorClass(int(minor), int(major))));
  return record;
}

// The level is -1 when the power source reports no capacity.
QVariantMap VKMModuleModelBT::specialInternalBatteryDevice() {
  if (!VKMIsLaptop::isHardwareLaptop()) return {};
  const QVariantMap source = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  return {{bt::kRecBatteryLevel, source.value(QStringLiteral("curCapacity"), qint64(-1))},
          {bt::kRecName, QSysInfo::machineHostName()},
          {bt::kRecIsConnected, true},
          {bt::kRecAddress, bt::kInternalBatteryAddress},
          {bt::kRecIsInternalBattery, true},
          {bt::kRecIconIdentifier, qint64(33)}};
}

// A device is named before BlueZ's first answer only by the paired list that
// answer brings: the request waits for it.
bool VKMModuleModelBT::waitsForBlueZ(const QVariant& name, void (VKMModuleModelBT::*then)(const QVariant&)) {
  if (!sources_.bluez || sources_.bluez->isLoaded()) return false;
  QPointer<VKMModuleModelBT> self(this);
  sources_.bluez->whenLoaded(this, [self, name, then] {
    if (!self) return;
    // The paired list has to be fetched again first, since the name is looked up in it. The
    // request then starts over from the top and passes the test above once BlueZ is loaded.
    if (self->sources_.paired) self->sources_.paired->updatePairedDeviceIfChanged();
    (self.data()->*then)(name);
  });
  return true;
}

// The name is matched without regard to case. A name that is empty, not in the cache, or whose
// address BlueZ does not know is dropped silently.
void VKMModuleModelBT::connectDeviceNotification(const QVariant& name) {
  if (!sources_.paired || !name.isValid() || name.toString().isEmpty()) return;
  if (waitsForBlueZ(name, &VKMModuleModelBT::connectDeviceNotification)) return;
  const QString address = sources_.paired->nameToAddress(name.toString());
  if (address.isNull() || !sources_.bluez || !sources_.bluez->device(address)) return;
  // The toggle goes by the current state, so this test makes a repeated connect request do nothing
  // instead of disconnecting.
  if (!isConnected(address)) toggleIOBlueToothDevice(address);
}

void VKMModuleModelBT::disconnectDeviceNotification(const QVariant& name) {
  if (!sources_.paired || !name.isValid() || name.toString().isEmpty()) return;
  if (waitsForBlueZ(name, &VKMModuleModelBT::disconnectDeviceNotification)) return;
  const QString address = sources_.paired->nameToAddress(name.toString());
  if (address.isNull() || !sources_.bluez || !sources_.bluez->device(address)) return;
  // The reverse of the connect test: a device that is already disconnected must not be connected
  // by the toggle.
  if (isConnected(address)) toggleIOBlueToothDevice(address);
}

void VKMModuleModelBT::toggleIOBlueToothDevice(const QString& address) {
  tv::BlueZClient* bluez = sources_.bluez;
  if (!bluez) return;
  // The name is taken before the request, so the failure message can use it whatever the cache
  // holds when the answer comes.
  const QString name = sources_.paired ? sources_.paired->deviceCachedNameForAddress(address) : QString();
  QPointer<VKMModuleModelBT> self(this);
  auto done = [self, bluez, address, name](int status) {
    if (!self || status == 0) return;
    // The state is read again at failure time, since it may have changed while the request ran.
    const auto d = bluez->device(address);
    VKMBTConnectionToggle::showFailure(self, d && d->connected, name);
  };
  if (isConnected(address)) bluez->disconnectDevice(address, done);
  else bluez->connectDevice(address, done);
}

void VKMModuleModelBT::iconDidChange(const QVariant& settings) {
  {
    // The lock ends with this block because updateModel() reads the settings through a getter that
    // takes the same mutex; holding it would deadlock. If a refresh is already running, the new
    // settings may show only at a later one.
    QMutexLocker lock(&mutex_);
    devicesModuleSettings_ = settings.toMap();
  }
  updateModel();
  tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdateWindowIcons);
}

void VKMModuleModelBT::pairedDeviceDidChange() {
  updateModel();  // returns at once when the change came from inside a refresh
  tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdatePairedDidChange);
}

void VKMModuleModelBT::bluetoothAvailabilityDidChange() {
  const double now = tv::Clock::current().monotonic();
  // The first change is passed on and those within one second after it are dropped. Dropped ones
  // do not move the stamp: with changes at 10.0, 10.6 and 11.2, the first and third are posted, as
  // 11.2 is measured against 10.0.
  if (lastDateBTStatus_ >= 0 && std::fabs(now - lastDateBTStatus_) <= 1.0) return;
  lastDateBTStatus_ = now;
  tv::NotificationCenter::defaultCenter().post(bt::kAvailabilityDidChange);
}
