#pragma once
// Builds the system Bluetooth dictionary from this system's sources: the
// kernel's HID battery entries, BlueZ's paired devices (with their Battery1
// levels) and the low-energy paired-devices database. Rebuilt every 50 s while
// the module asks for data, and one second after connection events; announces
// connections and disconnections inside the process.
#include "platform/core/Clock.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace tv {
class BlueZClient;
}

class VKMMacOS12PlistEmulation : public QObject {
  Q_OBJECT
 public:
  static constexpr double kReloadInterval = 50.0;
  static constexpr double kThrottleInterval = 1.0;
  static constexpr double kActiveWindow = 60.0;

  static VKMMacOS12PlistEmulation* sharedInstance();
  // Runs the creation steps against `client` (tests give their own).
  explicit VKMMacOS12PlistEmulation(tv::BlueZClient* client, QObject* parent = nullptr);
  ~VKMMacOS12PlistEmulation() override;

  QVariantMap macOS12Plist() const;
  QVariantMap pairedDevices() const;
  QVariantMap pairedConnectedAddresses() const;
  QVariantMap pairedNotConnectedAddresses() const;
  QVariantMap DBLEDevice() const;
  int rebuildCount() const { return rebuilds_.loadRelaxed(); }

  void moduleRequestUpdate();
  bool checkIfModuleActive() const;
  void startTimer();
  void endTimer();
  void updatePlistTimer();
  void updatePlist();
  void updatePairedDevices();
  void updateConnected();
  void updateNotConnected();
  QVariantMap conDevBat(const QString& address) const;
  static QVariantMap builtDynBluetoothPlistFromIOService();
  static qint64 batteryConvert(const QVariant& value);
  static QString dbFilePath();
  // BlueZ's paired low-energy devices with the Battery Service, then the
  // database's rows; identifier -> {"Name", "DeviceAddress"}.
  QVariantMap getLEDevices() const;
  // The database's rows alone (missing file, no table: nothing; only read).
  static QVariantMap readLEDatabase(const QString& path);
  QVariantMap macos12GeneratePlist();
  bool isDBLEDevice(const QString& address) const;
  // A stable identifier for a BlueZ device's address (name-based UUID).
  static QString uuidForAddress(const QString& address);

  void deviceIsConnected(const QString& address);
  void deviceDidDisconnect(const QString& address);
  void devicePairedDidChange();
  void deviceBTAcceptedDidChange();
  void startThrottleTimer();
  void endThrottleTimer();
  void updateAfterConnectionThrottled();

 private:
  QPointer<tv::BlueZClient> client_;
  mutable QMutex mutex_;
  QVariantMap macOS12Plist_;
  QVariantMap pairedDevices_;
  QVariantMap pairedConnected_;
  QVariantMap pairedNotConnected_;
  QVariantMap DBLEDevice_;
  double lastModuleUpdate_ = 0;  // monotonic seconds
  tv::Clock::TimerId reloadTimer_ = 0;
  tv::Clock::TimerId throttleTimer_ = 0;
  QAtomicInt rebuilds_ = 0;
};
