/*
 * Merges three sources into one dictionary in two stages. updatePairedDevices takes a snapshot of
 * BlueZ's paired devices; updatePlist splits it into connected and not connected, lets
 * macos12GeneratePlist merge both with the HID entries and the low-energy list, and publishes the
 * result. A rebuild meant to show a changed connection or pairing therefore has to take the
 * snapshot first, as updateAfterConnectionThrottled does. BlueZ signals and the accepted
 * notification lead there, at once or through the one-shot throttle timer, while the repeating
 * timer reuses the last snapshot. The dictionaries share mutex_, which is held for copying,
 * swapping and short lookups, not while a source is read.
 */
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"

#include "common/services/YRBluetoothHIDBatteries.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMCoreBluetooth.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/desktop/BluetoothAddress.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <sqlite3.h>

namespace {
// Namespace of the identifiers made from addresses; fixed, so they stay the
// same across runs.
const QUuid kAddressNamespace(QStringLiteral("{6f1c0b52-2f7e-4c55-9a3e-7d1e2b5a9c41}"));
}  // namespace

VKMMacOS12PlistEmulation* VKMMacOS12PlistEmulation::sharedInstance() {
  static VKMMacOS12PlistEmulation* shared = [] {
    auto* e = new VKMMacOS12PlistEmulation(tv::BlueZClient::shared());
    if (QCoreApplication::instance() && e->thread() != QCoreApplication::instance()->thread())
      e->moveToThread(QCoreApplication::instance()->thread());
    return e;
  }();
  return shared;
}

VKMMacOS12PlistEmulation::VKMMacOS12PlistEmulation(tv::BlueZClient* client, QObject* parent)
    : QObject(parent), client_(client) {
  // The stamp opens the activity window, and the snapshot must exist before startTimer, which
  // builds the dictionary at once. Without a client that first build still has the HID entries and
  // the database rows.
  moduleRequestUpdate();
  updatePairedDevices();
  startTimer();
  if (client) {
    connect(client, &tv::BlueZClient::deviceConnected, this, &VKMMacOS12PlistEmulation::deviceIsConnected);
    connect(client, &tv::BlueZClient::deviceDisconnected, this, &VKMMacOS12PlistEmulation::deviceDidDisconnect);
    connect(client, &tv::BlueZClient::pairingChanged, this, [this] { devicePairedDidChange(); });
    // BlueZ's first answer is the state itself, not a change to throttle.
    connect(client, &tv::BlueZClient::loaded, this, [this] { updateAfterConnectionThrottled(); });
  }
  tv::NotificationCenter::defaultCenter().addObserver(this, bt::kBTAccepted,
                                                      [this](const tv::Notification&) { deviceBTAcceptedDidChange(); });
}

VKMMacOS12PlistEmulation::~VKMMacOS12PlistEmulation() {
  // Both timers are cancelled here; their callbacks also hold a QPointer, so a late one finds no
  // object and does nothing.
  endTimer();
  endThrottleTimer();
}

QVariantMap VKMMacOS12PlistEmulation::macOS12Plist() const {
  QMutexLocker lock(&mutex_);
  return macOS12Plist_;
}

QVariantMap VKMMacOS12PlistEmulation::pairedDevices() const {
  QMutexLocker lock(&mutex_);
  return pairedDevices_;
}

QVariantMap VKMMacOS12PlistEmulation::pairedConnectedAddresses() const {
  QMutexLocker lock(&mutex_);
  return pairedConnected_;
}

QVariantMap VKMMacOS12PlistEmulation::pairedNotConnectedAddresses() const {
  QMutexLocker lock(&mutex_);
  return pairedNotConnected_;
}

QVariantMap VKMMacOS12PlistEmulation::DBLEDevice() const {
  QMutexLocker lock(&mutex_);
  return DBLEDevice_;
}

void VKMMacOS12PlistEmulation::moduleRequestUpdate() {
  const double now = tv::Clock::current().monotonic();
  QMutexLocker lock(&mutex_);
  lastModuleUpdate_ = now;
}

bool VKMMacOS12PlistEmulation::checkIfModuleActive() const {
  const double now = tv::Clock::current().monotonic();
  QMutexLocker lock(&mutex_);
  // The limit itself is outside the window: 59.9 s after the last request counts as active, 60 s
  // does not. With a single request at 0 s, a reload tick at 50 s rebuilds and the one at 100 s
  // does not.
  return now - lastModuleUpdate_ < kActiveWindow;
}

void VKMMacOS12PlistEmulation::startTimer() {
  if (reloadTimer_) return;
  updatePlist();
  QPointer<VKMMacOS12PlistEmulation> self(this);
  reloadTimer_ = tv::Clock::current().startTimer(kReloadInterval, true, [self] {
    if (self) self->updatePlistTimer();
  });
}

void VKMMacOS12PlistEmulation::endTimer() {
  if (!reloadTimer_) return;
  tv::Clock::current().cancelTimer(reloadTimer_);
  reloadTimer_ = 0;
}

void VKMMacOS12PlistEmulation::updatePlistTimer() {
  // No new snapshot is taken here, so connection states stay as last recorded; HID entries,
  // battery levels and the low-energy list are read again.
  if (checkIfModuleActive()) updatePlist();
}

void VKMMacOS12PlistEmulation::updatePlist() {
  // Both halves must be fresh before the merge, which reads them from the members. No lock is held
  // across these calls: each takes mutex_ itself, and a QMutex is not recursive, so an outer lock
  // would deadlock.
  updateNotConnected();
  updateConnected();
  QVariantMap built = macos12GeneratePlist();
  {
    QVariantMap old;  // released outside the lock
    QMutexLocker lock(&mutex_);
    old = std::exchange(macOS12Plist_, std::move(built));
  }
  rebuilds_.fetchAndAddRelaxed(1);
}

void VKMMacOS12PlistEmulation::updatePairedDevices() {
  QVariantMap snapshot;
  if (client_) {
    for (const tv::BlueZDevice& d : client_->devices()) {
      if (!d.paired || d.address.isEmpty()) continue;
      const QString name = d.displayName();
      // A low-energy device with the Battery Service is the low-energy
      // list's too (getLEDevices), which gives one without a name no cache
      // entry, and so no record: it is left to that list.
      if (name.isEmpty() && d.isLowEnergy() && d.offersBatteryService()) continue;
      // A link the LE reader made for itself is not the user's connection.
      const bool connected = d.connected && !VKMCoreBluetooth::isHeldByReader(d.address);
      QVariantMap entry{{bt::kIsConnected, qint64(connected ? 1 : 0)}};
      if (!name.isEmpty()) entry.insert(bt::kSnapshotName, name);
      snapshot.insert(d.address, entry);
    }
  }
  // Without a client the snapshot is empty, and this clears the devices recorded before.
  QMutexLocker lock(&mutex_);
  pairedDevices_ = snapshot;
}

void VKMMacOS12PlistEmulation::updateNotConnected() {
  const QVariantMap snapshot = pairedDevices();
  QVariantMap out;
  for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
    const QVariantMap entry = it.value().toMap();
    if (entry.value(bt::kIsConnected).toLongLong() != 0) continue;
    // A device without a name has no name key in the snapshot; it gets an empty string here, which
    // the merge treats as no alias.
    out.insert(it.key(), entry.value(bt::kSnapshotName).toString());
  }
  QMutexLocker lock(&mutex_);
  pairedNotConnected_ = out;
}

void VKMMacOS12PlistEmulation::updateConnected() {
  const QVariantMap snapshot = pairedDevices();
  QVariantMap out;
  for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
    const QVariantMap entry = it.value().toMap();
    if (entry.value(bt::kIsConnected).toLongLong() == 0) continue;
    QVariantMap cache{{bt::kName, entry.value(bt::kSnapshotName).toString()}};
    // The level is fetched before mutex_ is taken, so the call into the BlueZ client does not
    // block readers.
    cache.insert(conDevBat(it.key()));
    out.insert(it.key(), cache);
  }
  QMutexLocker lock(&mutex_);
  pairedConnected_ = out;
}

// BlueZ's Battery1 gives one level; the earbud and case levels have no source here.
QVariantMap VKMMacOS12PlistEmulation::conDevBat(const QString& address) const {
  QVariantMap out;
  if (!client_) return out;
  const auto d = client_->device(address);
  // An unknown level leaves the key out instead of giving 0. The level is text here, "87" for 87,
  // while the HID entries carry integers, so a reader of the merged dictionary meets both forms.
  if (d && d->hasBattery()) out.insert(bt::kBatteryPercent, QString::number(d->battery));
  return out;
}

qint64 VKMMacOS12PlistEmulation::batteryConvert(const QVariant& value) {
  // An invalid value counts as 0, and numbers are limited to the percent range: 130 gives 100 and
  // -5 gives 0.
  const qint64 v = value.isValid() ? value.toLongLong() : 0;
  return std::clamp<qint64>(v, 0, 100);
}

QVariantMap VKMMacOS12PlistEmulation::builtDynBluetoothPlistFromIOService() {
  QVariantList paired;
  QVariantMap cache;
  for (const YRHIDBattery& b : YRBluetoothHIDBatteries::read()) {
    if (!b.bluetooth || b.address.isEmpty()) continue;
    paired.append(b.address);
    QVariantMap entry{{bt::kName, b.product}};
    // A negative capacity is passed as an invalid value and ends as 0, so in these entries 0 can
    // also mean that no level is known.
    entry.insert(bt::kBatteryPercent, batteryConvert(b.capacity < 0 ? QVariant() : QVariant(b.capacity)));
    for (const QString& key : {bt::kbatteryPercentSingle, bt::kBatteryPercentSingle, bt::kBatteryPercentRight,
                               bt::kBatteryPercentLeft, bt::kBatteryPercentCase})
      entry.insert(key, batteryConvert(QVariant()));
    cache.insert(b.address, entry);
  }
  // The low-energy part stays empty here; macos12GeneratePlist fills it.
  return {{bt::kPairedDevices, paired}, {bt::kCoreBluetoothCache, QVariantMap()}, {bt::kDeviceCache, cache}};
}

QString VKMMacOS12PlistEmulation::dbFilePath() {
  return tv::paths::localLibrary() + QStringLiteral("/Bluetooth/com.apple.MobileBluetooth.ledevices.paired.db");
}

QString VKMMacOS12PlistEmulation::uuidForAddress(const QString& address) {
  // The same address text gives the same identifier on every run. The text itself is hashed, so
  // another spelling of the address, such as lower case, would give a different one.
  return QUuid::createUuidV5(kAddressNamespace, address).toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap VKMMacOS12PlistEmulation::getLEDevices() const {
  QVariantMap out;
  if (client_) {
    for (const tv::BlueZDevice& d : client_->devices()) {
      if (!d.paired || d.address.isEmpty() || !d.isLowEnergy() || !d.offersBatteryService()) continue;
      out.insert(uuidForAddress(d.address), QVariantMap{{bt::kName, d.displayName()}, {bt::kDeviceAddress, d.address}});
    }
  }
  // Inserted last, so a database row wins over a BlueZ device with the same identifier. One device
  // can still appear under two identifiers, its database Uuid and the one made from its address.
  out.insert(readLEDatabase(dbFilePath()));
  return out;
}

QVariantMap VKMMacOS12PlistEmulation::readLEDatabase(const QString& path) {
  QVariantMap out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it has to be closed; closing a
    // null handle does nothing.
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT Uuid,Name,Address FROM PairedDevices", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  auto text = [stmt](int column) -> QString {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // SQL NULL becomes a null QString and an empty text an empty one, which lets the loop below
    // tell them apart. The copy is needed because SQLite's buffer does not outlive the next step.
    return t ? QString::fromUtf8(t) : QString();
  };
  // The end of the rows and an error both stop the loop; rows read until then are kept.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const QString uuid = text(0);
    if (uuid.isNull()) continue;
    QVariantMap entry;
    const QString name = text(1);
    if (!name.isNull()) entry.insert(bt::kName, name);
    QString address = tv::bluetooth::normalizedAddress(text(2));
    address.remove(QStringLiteral("public "));
    entry.insert(bt::kDeviceAddress, address);
    out.insert(uuid, entry);
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

QVariantMap VKMMacOS12PlistEmulation::macos12GeneratePlist() {
  QVariantMap dictionary = builtDynBluetoothPlistFromIOService();
  QVariantList paired = dictionary.value(bt::kPairedDevices).toList();
  QVariantMap cache = dictionary.value(bt::kDeviceCache).toMap();

  // Read before the lock is taken, because this asks BlueZ and opens the database file.
  const QVariantMap le = getLEDevices();
  QVariantMap notConnected, connected;
  {
    QMutexLocker lock(&mutex_);
    DBLEDevice_ = le;
    notConnected = pairedNotConnected_;
    connected = pairedConnected_;
  }
  dictionary.insert(bt::kCoreBluetoothCache, le);
  // A device the kernel lists too keeps the kernel's levels, but BlueZ's alias
  // (what the user named it) wins over the kernel's product name.
  const auto nameWithAlias = [&cache](const QString& address, const QString& alias) {
    if (alias.isEmpty()) return;
    // The nested map is a copy, so it has to be inserted again for the new name to take effect.
    QVariantMap entry = cache.value(address).toMap();
    entry.insert(bt::kName, alias);
    cache.insert(address, entry);
  };
  for (auto it = notConnected.cbegin(); it != notConnected.cend(); ++it) {
    paired.append(it.key());
    if (!cache.contains(it.key()))
      cache.insert(it.key(), QVariantMap{{bt::kName, it.value().toString()}});
    else
      nameWithAlias(it.key(), it.value().toString());
  }
  // For a device the kernel lists at 40 and BlueZ at "42", the entry keeps 40 and takes only
  // BlueZ's name; BlueZ's level is used when the kernel has no entry.
  for (auto it = connected.cbegin(); it != connected.cend(); ++it) {
    paired.append(it.key());
    if (!cache.contains(it.key()))
      cache.insert(it.key(), it.value());
    else
      nameWithAlias(it.key(), it.value().toMap().value(bt::kName).toString());
  }
  for (const QVariant& v : le) {
    const QVariantMap entry = v.toMap();
    const QString address = entry.value(bt::kDeviceAddress).toString();
    // Six hex pairs with five separators make 6 * 2 + 5 = 17 characters. An entry with another
    // length, such as an empty address, stays in the low-energy list but adds no paired device.
    if (address.size() != 17) continue;
    if (!paired.contains(address)) paired.append(address);
    const QString name = entry.value(bt::kName).toString();
    // An existing entry keeps its name and levels. A device without a name is still listed as
    // paired, but gets no cache entry.
    if (!cache.contains(address) && !name.isEmpty()) cache.insert(address, QVariantMap{{bt::kName, name}});
  }
  dictionary.insert(bt::kPairedDevices, paired);
  dictionary.insert(bt::kDeviceCache, cache);
  return dictionary;
}

bool VKMMacOS12PlistEmulation::isDBLEDevice(const QString& address) const {
  QMutexLocker lock(&mutex_);
  // The map is keyed by identifier, so the address is searched in the values. The list is the one
  // from the last build.
  for (const QVariant& v : DBLEDevice_)
    if (v.toMap().value(bt::kDeviceAddress).toString() == address) return true;
  return false;
}

void VKMMacOS12PlistEmulation::deviceIsConnected(const QString& address) {
  if (VKMCoreBluetooth::isHeldByReader(address)) return;  // the LE reader's own link
  tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidConnect, address);
  // A device on the low-energy list is announced but starts no rebuild.
  if (!isDBLEDevice(address)) startThrottleTimer();
}

void VKMMacOS12PlistEmulation::deviceDidDisconnect(const QString& address) {
  if (VKMCoreBluetooth::isHeldByReader(address)) return;
  tv::NotificationCenter::defaultCenter().post(bt::kDeviceDidDisconnect, address);
  // Runs without the one-second delay and also cancels a waiting rebuild, whose work this one
  // covers.
  updateAfterConnectionThrottled();
}

void VKMMacOS12PlistEmulation::devicePairedDidChange() { startThrottleTimer(); }

void VKMMacOS12PlistEmulation::deviceBTAcceptedDidChange() { startThrottleTimer(); }

void VKMMacOS12PlistEmulation::startThrottleTimer() {
  // Moved to the main thread, so the timer is started and replaced there.
  if (!tv::dispatch::isMainThread()) {
    QPointer<VKMMacOS12PlistEmulation> self(this);
    tv::dispatch::mainAsync([self] {
      if (self) self->startThrottleTimer();
    });
    return;
  }
  // Restarting pushes the rebuild back: events at 0, 0.4 and 0.9 s give one rebuild at 1.9 s.
  endThrottleTimer();
  QPointer<VKMMacOS12PlistEmulation> self(this);
  throttleTimer_ = tv::Clock::current().startTimer(kThrottleInterval, false, [self] {
    if (!self) return;
    self->throttleTimer_ = 0;  // fired: nothing left to cancel
    self->updateAfterConnectionThrottled();
  });
}

void VKMMacOS12PlistEmulation::endThrottleTimer() {
  if (!throttleTimer_) return;
  tv::Clock::current().cancelTimer(throttleTimer_);
  throttleTimer_ = 0;
}

void VKMMacOS12PlistEmulation::updateAfterConnectionThrottled() {
  // When the throttle timer itself led here, its id is already 0 and nothing is cancelled; on a
  // direct call a pending timer is dropped, so it does not repeat the same rebuild.
  endThrottleTimer();
  updatePairedDevices();
  updatePlist();
}
