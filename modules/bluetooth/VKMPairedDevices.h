#pragma once
// The module's one view of the paired devices: the system Bluetooth dictionary
// ("PairedDevices", "DeviceCache", "CoreBluetoothCache"), reloaded on every
// refresh, with the lookups a device record is built from and the icon type
// that a device's class gives. The dictionary is replaced whole under a lock,
// so any thread may ask.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class VKMPairedDevices : public QObject {
  Q_OBJECT
 public:
  using Source = std::function<QVariantMap()>;

  static VKMPairedDevices* sharedInstance();
  // Reads its dictionary from `source` (tests); the shared one reads the
  // dictionary built from BlueZ.
  explicit VKMPairedDevices(Source source, QObject* parent = nullptr);

  // Reloads the dictionary; when the set of paired addresses changed, stores it
  // and posts YRBlueToothPairedDeviceDidChange.
  void updatePairedDeviceIfChanged();
  bool didPairedDeviceChanged() const;
  void pairedDeviceDidChange();
  QStringList pairedDeviceAddresses() const;

  static QVariantMap bluetoothPlistDictionary();
  QVariantMap systemBlueToothDictionary() const;
  QStringList devicesSeenThreadSafe() const;
  QVariantList pairedDeviceCache() const;
  QVariantList devicesPreviouslySeen() const { return pairedDeviceCache(); }
  QVariantMap bluetoothDeviceCache() const;
  QVariantMap bluetoothUUIDMacAddressDico() const;
  QVariantMap bluetoothStoredCacheForAddress(const QString& address) const;
  // Null strings stand for nil.
  QString deviceCachedNameForAddress(const QString& address) const;
  QString nameToAddress(const QString& name) const;
  QString cachedUUIDForAddressString(const QString& address) const;
  QString cachedUUIDtoAddressString(const QString& uuid) const;
  QStringList pairedCachedDevicesWithUUID() const;

  // Levels: -1 when none (a null address too).
  int batteryPercForAddress(const QString& address, bool isConnected) const;
  int batteryPercLeftForAddress(const QString& address, bool isConnected) const;
  int batteryPercRightForAddress(const QString& address, bool isConnected) const;
  int batteryPercCaseForAddress(const QString& address) const;

  // The module asked for data: the dictionary builder keeps rebuilding.
  void moduleRequestUpdate();

  static int deviceTypeForMinorClass(int minor, int major);
  static QString minordeviceStringForDeviceType(int minor, int major);
  static QString deviceStringForComputerForMinType(int minor);
  static QString deviceStringForPhoneForMinType(int minor);
  static QString deviceStringForAudioVideoForMinType(int minor);
  static QString deviceStringForPeripheralForMinType(int minor);

 private:
  QVariantMap dictionary() const;
  int partLevel(const QString& address, const QString& key) const;

  Source source_;
  mutable QMutex mutex_;
  QVariantMap dictionary_;
  QStringList pairedDeviceAddresses_;
};
