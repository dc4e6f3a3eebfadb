/*
 * Keeps the latest snapshot of the Bluetooth device dictionary and answers lookups on it: paired
 * addresses, names, UUIDs and battery levels, plus icon types worked out from the device class.
 * updatePairedDeviceIfChanged() fetches a snapshot from source_, swaps it in and, if the set of
 * paired addresses differs from the stored list, stores the new list and posts a notification.
 * Lookups work on a copy taken under the mutex, so a swap cannot disturb one that is running,
 * though two calls in a row may see different snapshots.
 */
#include "modules/bluetooth/VKMPairedDevices.h"

#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Numbers.h"

#include <QMutexLocker>
#include <QSet>
#include <cmath>

namespace {

// The integer value of a cache number, or of a decimal string (other text: 0);
// nothing for a number that makes no integer (NaN, an infinity, out of range).
std::optional<int> intValue(const QVariant& v) {
  bool ok = false;
  const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
  // Text that is no number thus counts as level 0, not as missing; the fallbacks that callers give
  // to value_or() apply only to numbers that do not fit an int.
  if (!ok) return 0;
  return tv::finiteInteger<int>(d);
}

}  // namespace

VKMPairedDevices* VKMPairedDevices::sharedInstance() {
  // Created on first use and never deleted, so pointers to it stay valid until the process ends.
  static VKMPairedDevices* shared = new VKMPairedDevices([] { return bluetoothPlistDictionary(); });
  return shared;
}

VKMPairedDevices::VKMPairedDevices(Source source, QObject* parent) : QObject(parent), source_(std::move(source)) {}

QVariantMap VKMPairedDevices::bluetoothPlistDictionary() {
  return VKMMacOS12PlistEmulation::sharedInstance()->macOS12Plist();
}

QVariantMap VKMPairedDevices::dictionary() const {
  QMutexLocker lock(&mutex_);
  return dictionary_;
}

QVariantMap VKMPairedDevices::systemBlueToothDictionary() const { return dictionary(); }

// The snapshot is replaced even when the paired addresses are the same, so new names and levels
// become visible without a notification.
void VKMPairedDevices::updatePairedDeviceIfChanged() {
  // The source is called before the lock is taken, so a slow fetch does not hold up readers.
  QVariantMap fresh = source_ ? source_() : QVariantMap();
  {
    QVariantMap old;  // released outside the lock
    QMutexLocker lock(&mutex_);
    old = std::exchange(dictionary_, std::move(fresh));
  }
  if (didPairedDeviceChanged()) pairedDeviceDidChange();
}

// Compares the two lists as sets; a different order alone is no change.
bool VKMPairedDevices::didPairedDeviceChanged() const {
  // Has to come before the lock, because pairedDeviceCache() takes the same non-recursive mutex.
  const QVariantList current = pairedDeviceCache();
  QMutexLocker lock(&mutex_);
  if (current.size() != pairedDeviceAddresses_.size()) return true;
  for (const QVariant& v : current)
    if (!pairedDeviceAddresses_.contains(v.toString())) return true;
  // The reverse check matters when addresses repeat: a current list of A, A against a stored A, B
  // has the same size and passes the first loop, and only here is B found missing.
  for (const QString& a : pairedDeviceAddresses_) {
    bool found = false;
    for (const QVariant& v : current)
      if (v.toString() == a) {
        found = true;
        break;
      }
    if (!found) return true;
  }
  return false;
}

void VKMPairedDevices::pairedDeviceDidChange() {
  const QStringList current = devicesSeenThreadSafe();
  {
    // Stored before the post, so that observers asking for pairedDeviceAddresses() get the new
    // list, and unlocked before it, so that they can take the mutex on this same thread.
    QMutexLocker lock(&mutex_);
    pairedDeviceAddresses_ = current;
  }
  tv::NotificationCenter::defaultCenter().post(bt::kPairedDeviceDidChange);
}

// The list as of the last announced change, unlike devicesSeenThreadSafe(), which reads the
// current snapshot.
QStringList VKMPairedDevices::pairedDeviceAddresses() const {
  QMutexLocker lock(&mutex_);
  return pairedDeviceAddresses_;
}

QStringList VKMPairedDevices::devicesSeenThreadSafe() const {
  QStringList out;
  for (const QVariant& v : pairedDeviceCache()) out << v.toString();
  return out;
}

QVariantList VKMPairedDevices::pairedDeviceCache() const { return dictionary().value(bt::kPairedDevices).toList(); }

QVariantMap VKMPairedDevices::bluetoothDeviceCache() const { return dictionary().value(bt::kDeviceCache).toMap(); }

QVariantMap VKMPairedDevices::bluetoothUUIDMacAddressDico() const {
  return dictionary().value(bt::kCoreBluetoothCache).toMap();
}

QVariantMap VKMPairedDevices::bluetoothStoredCacheForAddress(const QString& address) const {
  if (address.isNull()) return {};
  return bluetoothDeviceCache().value(address).toMap();
}

// A null string means that the address has no entry or its entry has no name; the model leaves
// such devices out.
QString VKMPairedDevices::deviceCachedNameForAddress(const QString& address) const {
  const QVariantMap entry = bluetoothStoredCacheForAddress(address);
  const auto it = entry.constFind(bt::kName);
  return it == entry.cend() ? QString() : it->toString();
}

QString VKMPairedDevices::nameToAddress(const QString& name) const {
  if (name.isNull()) return {};
  const QString wanted = name.toLower();
  const QVariantMap cache = bluetoothDeviceCache();
  // The map is walked in key order, so when two devices share a name the one with the lower
  // address is returned.
  for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
    const QVariantMap entry = it.value().toMap();
    const auto n = entry.constFind(bt::kName);
    if (n == entry.cend()) continue;
    if (n->toString().toLower() == wanted) return it.key();
  }
  return {};
}

// The cache is keyed by UUID, so finding one by address takes a scan; the first match in key order
// wins.
QString VKMPairedDevices::cachedUUIDForAddressString(const QString& address) const {
  if (address.isNull()) return {};
  const QVariantMap cache = bluetoothUUIDMacAddressDico();
  for (auto it = cache.cbegin(); it != cache.cend(); ++it)
    if (it.value().toMap().value(bt::kDeviceAddress).toString() == address) return it.key();
  return {};
}

QString VKMPairedDevices::cachedUUIDtoAddressString(const QString& uuid) const {
  const QVariantMap cache = bluetoothUUIDMacAddressDico();
  const auto it = cache.constFind(uuid);
  if (it == cache.cend()) return {};
  const QVariantMap entry = it->toMap();
  return entry.contains(bt::kDeviceAddress) ? entry.value(bt::kDeviceAddress).toString() : QString();
}

QStringList VKMPairedDevices::pairedCachedDevicesWithUUID() const {
  // All three tables come from one copy of the dictionary, so they belong together. Separate
  // accessor calls could fall on either side of a swap.
  const QVariantMap d = dictionary();
  const QVariantMap cache = d.value(bt::kDeviceCache).toMap();
  const QVariantMap uuids = d.value(bt::kCoreBluetoothCache).toMap();
  QStringList out;
  for (const QVariant& v : d.value(bt::kPairedDevices).toList()) {
    const QString address = v.toString();
    if (!cache.value(address).toMap().contains(bt::kName)) continue;
    // No break after a match: an address listed under several UUIDs yields all of them.
    for (auto it = uuids.cbegin(); it != uuids.cend(); ++it)
      if (it.value().toMap().value(bt::kDeviceAddress).toString() == address) out << it.key();
  }
  return out;
}

// Returns -1 for a missing key or a number that does not fit, whereas 0 is a stored level;
// batteryPercForAddress() relies on that difference.
int VKMPairedDevices::partLevel(const QString& address, const QString& key) const {
  if (address.isNull()) return -1;
  const QVariantMap entry = bluetoothStoredCacheForAddress(address);
  const auto it = entry.constFind(key);
  return it == entry.cend() ? -1 : intValue(*it).value_or(-1);
}

int VKMPairedDevices::batteryPercCaseForAddress(const QString& address) const {
  return partLevel(address, bt::kBatteryPercentCase);
}

// The dictionary is built from this system's own sources, whatever the
// connection, so the connection flag no longer limits the part levels.
int VKMPairedDevices::batteryPercLeftForAddress(const QString& address, bool) const {
  return partLevel(address, bt::kBatteryPercentLeft);
}

int VKMPairedDevices::batteryPercRightForAddress(const QString& address, bool) const {
  return partLevel(address, bt::kBatteryPercentRight);
}

// Prefers the left and right parts over the device's main level. Parts of 80 and 75 give 77, as
// 77.5 is rounded down; 60 and 0 give 60, since a part at 0 is left out. If either part is -1, or
// both are 0, the main entries decide.
int VKMPairedDevices::batteryPercForAddress(const QString& address, bool isConnected) const {
  if (address.isNull()) return -1;
  const int left = batteryPercLeftForAddress(address, isConnected);
  const int right = batteryPercRightForAddress(address, isConnected);
  if (left != -1 && right != -1) {
    if (left >= 1 && right >= 1) return int(std::floor((left + right) / 2.0));
    if (left >= 1 && right == 0) return left;
    if (left == 0 && right >= 1) return right;
  }
  const QVariantMap entry = bluetoothStoredCacheForAddress(address);
  const bool hasMain = entry.contains(bt::kBatteryPercent);
  const bool hasSingleLower = entry.contains(bt::kbatteryPercentSingle);
  const bool hasSingle = entry.contains(bt::kBatteryPercentSingle);
  if (!hasMain && !hasSingleLower && !hasSingle) return -1;
  // When all three keys exist, the first level that is not 0 wins in the order of the list: 0, 0
  // and 64 give 64. A number that does not fit counts as 0 and is passed over.
  if (hasMain && hasSingleLower && hasSingle) {
    for (const QString& key : {bt::kbatteryPercentSingle, bt::kBatteryPercentSingle, bt::kBatteryPercent}) {
      const int v = intValue(entry.value(key)).value_or(0);
      if (v != 0) return v;
    }
    return 0;
  }
  return intValue(entry.value(bt::kBatteryPercent)).value_or(-1);
}

// Goes to the shared emulation object even when this instance was built with another source.
void VKMPairedDevices::moduleRequestUpdate() { VKMMacOS12PlistEmulation::sharedInstance()->moduleRequestUpdate(); }

// Works through the names from the class tables, so the literals must match their spelling
// exactly, "Headest" included. Major 4 with minor 1 gives "Headest" and so 10; names not listed
// here give 0.
int VKMPairedDevices::deviceTypeForMinorClass(int minor, int major) {
  const QString name = minordeviceStringForDeviceType(minor, major);
  if (name == QLatin1String("GamePad")) return 16;
  if (name == QLatin1String("Keyboard")) return 18;
  if (name == QLatin1String("PointingDevice")) return 13;
  if (name == QLatin1String("HeadPhone")) return 1;
  if (name == QLatin1String("Headest")) return 10;
  if (name == QLatin1String("Handheld_PDA")) return 22;
  if (name == QLatin1String("Smartphone")) return 21;
  return 0;
}

// The major class picks the table, because the same minor differs between them: 3 is "Smartphone"
// under major 2 but "RemoteControl" under major 5.
QString VKMPairedDevices::minordeviceStringForDeviceType(int minor, int major) {
  switch (major) {
    case 0: return QStringLiteral("Miscellaneous");
    case 1: return deviceStringForComputerForMinType(minor);
    case 2: return deviceStringForPhoneForMinType(minor);
    case 4: return deviceStringForAudioVideoForMinType(minor);
    case 5: return deviceStringForPeripheralForMinType(minor);
    case 6: return QStringLiteral("Imaging");
    case 7: return QStringLiteral("Wearable");
    case 8: return QStringLiteral("Toy");
    case 9: return QStringLiteral("Health");
    default: return QStringLiteral("Unknown");
  }
}

QString VKMPairedDevices::deviceStringForComputerForMinType(int minor) {
  static const char* const kNames[] = {"Desktop", "Server", "Laptop", "Handheld_PDA", "Palm_PDA", "Wearable", "Tablet"};
  // Minors count from 1 and the array from 0, so 3 reads kNames[2], "Laptop". The upper bound must
  // follow the array's length, or the index would run past its end.
  return minor >= 1 && minor <= 7 ? QString::fromLatin1(kNames[minor - 1]) : QStringLiteral("Unknown");
}

QString VKMPairedDevices::deviceStringForPhoneForMinType(int minor) {
  static const char* const kNames[] = {"Cellular", "Cordless", "Smartphone", "Voice_Gateway", "ISDNAccess"};
  return minor >= 1 && minor <= 5 ? QString::fromLatin1(kNames[minor - 1]) : QStringLiteral("Unknown");
}

QString VKMPairedDevices::deviceStringForAudioVideoForMinType(int minor) {
  // The "Reserved" entries hold their places so that the names after them keep their numbers:
  // minor 6 reads kNames[5], "HeadPhone".
  static const char* const kNames[] = {"Headest",      "HandFree",    "Reserved",  "Microphone",   "Speaker",
                                       "HeadPhone",    "PortableAudio", "CarAudio", "SettopBox",    "HifiAudio",
                                       "VCR",          "VideoCamera", "Camcorder", "VideoMonitor", "VideoDisplayAndSpeaker",
                                       "VideoConferencing", "Reserved", "GamingToy"};
  return minor >= 1 && minor <= 18 ? QString::fromLatin1(kNames[minor - 1]) : QStringLiteral("Unknown");
}

QString VKMPairedDevices::deviceStringForPeripheralForMinType(int minor) {
  // The values are sparse, hence a switch and not an array. Each is matched whole, so 17 is
  // "Unknown" and not "Keyboard".
  switch (minor) {
    case 1: return QStringLiteral("Joystick");
    case 2: return QStringLiteral("GamePad");
    case 3: return QStringLiteral("RemoteControl");
    case 4: return QStringLiteral("SensingDevice");
    case 5: return QStringLiteral("Digitizer tablet");
    case 6: return QStringLiteral("CardReader");
    case 7: return QStringLiteral("DigitalPen");
    case 16: return QStringLiteral("Keyboard");
    case 32: return QStringLiteral("PointingDevice");
    case 80: return QStringLiteral("KeyboardWithPointing");
    default: return QStringLiteral("Unknown");
  }
}
