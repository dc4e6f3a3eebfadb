#pragma once
// The Bluetooth module's model: rebuilds the modelData entry "devices"
// (address -> device record) from the paired-device dictionary, the four
// battery sources and the per-device settings; connects and disconnects a
// device named by a Shortcuts request; passes power changes on, debounced.
//
// Threads: refreshes run on the refresh queue or on the thread that posted a
// settings or paired-device change; `isModelUpdated` (test-and-set) keeps two
// from overlapping. `bluetoothstate` is sampled on the main thread.
#include "common/modules/VKMGenericModuleModel.h"

#include <QMutex>
#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <memory>

class VKMCoreBluetooth;
class VKMIOREGBluetooth;
class VKMPairedDevices;
namespace tv {
class BlueZClient;
}

class VKMModuleModelBT : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  // Where the model reads; the defaults are the process's shared objects.
  struct Sources {
    tv::BlueZClient* bluez = nullptr;
    VKMPairedDevices* paired = nullptr;
    VKMIOREGBluetooth* registry = nullptr;
    bool makeLEReader = true;
  };

  VKMModuleModelBT();
  explicit VKMModuleModelBT(const Sources& sources);
  ~VKMModuleModelBT() override;

  void registerNotification() override;
  void updateModel() override;
  void updateBluetoothData();
  QVariantMap deviceIOBluetoothInfoForDevice(const QString& address);
  QVariantMap quickDeviceReadForAddress(const QString& address);
  QStringList devicesSeenThreadSafe() const;
  // The laptop's own battery as a record; empty on a desktop.
  static QVariantMap specialInternalBatteryDevice();

  // The merge of one record (settings overlay, LE, registry, power off,
  // helper), as updateBluetoothData applies it.
  static QVariantMap mergedRecord(QVariantMap record, const QVariantMap& settings, const QVariantMap& leLevels,
                                  const QVariantMap& registryLevels, const QVariantMap& helperLevels,
                                  int bluetoothState);

  void connectDeviceNotification(const QVariant& name);
  void disconnectDeviceNotification(const QVariant& name);
  void toggleIOBlueToothDevice(const QString& address);
  void iconDidChange(const QVariant& settings);
  void pairedDeviceDidChange();
  void bluetoothAvailabilityDidChange();

  int bluetoothstate() const { return bluetoothstate_.load(); }
  VKMCoreBluetooth* coreBluetoothObj() const { return coreBluetooth_.get(); }
  QVariantMap devicesModuleSettings() const;
  QVariantMap oldStaticDeviceData() const;

 private:
  bool isConnected(const QString& address) const;
  // True where BlueZ's first answer is still out: `then` runs with `name` once it ends.
  bool waitsForBlueZ(const QVariant& name, void (VKMModuleModelBT::*then)(const QVariant&));

  Sources sources_;
  std::unique_ptr<VKMCoreBluetooth> coreBluetooth_;
  std::atomic<bool> isModelUpdated_{false};
  std::atomic<int> bluetoothstate_{0};
  double lastDateBTStatus_ = -1;  // monotonic; -1 before the first
  mutable QMutex mutex_;
  QVariantMap devicesModuleSettings_;
  QVariantMap oldStaticDeviceData_;
};
