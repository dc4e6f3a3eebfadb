#pragma once
// Names the Bluetooth module's parts agree on: notifications, the keys of the
// system Bluetooth dictionary and of device records.
#include <QString>

namespace bt {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmBT");

// In-process notifications.
inline const QString kDeviceDidConnect = QStringLiteral("YRBlueToothDeviceDidConnect");        // object: address
inline const QString kDeviceDidDisconnect = QStringLiteral("YRBlueToothDeviceDidDisconnect");  // object: address
inline const QString kPairedDeviceDidChange = QStringLiteral("YRBlueToothPairedDeviceDidChange");
inline const QString kBTAccepted = QStringLiteral("VKMNotifcationBTAccepted");

// The system Bluetooth dictionary.
inline const QString kPairedDevices = QStringLiteral("PairedDevices");
inline const QString kDeviceCache = QStringLiteral("DeviceCache");
inline const QString kCoreBluetoothCache = QStringLiteral("CoreBluetoothCache");
inline const QString kName = QStringLiteral("Name");
inline const QString kDeviceAddress = QStringLiteral("DeviceAddress");
inline const QString kBatteryPercent = QStringLiteral("BatteryPercent");
inline const QString kbatteryPercentSingle = QStringLiteral("batteryPercentSingle");
inline const QString kBatteryPercentSingle = QStringLiteral("BatteryPercentSingle");
inline const QString kBatteryPercentLeft = QStringLiteral("BatteryPercentLeft");
inline const QString kBatteryPercentRight = QStringLiteral("BatteryPercentRight");
inline const QString kBatteryPercentCase = QStringLiteral("BatteryPercentCase");

// The paired-device snapshot.
inline const QString kIsConnected = QStringLiteral("isConnected");
inline const QString kSnapshotName = QStringLiteral("name");

// The Mac's own battery in the device list.
inline const QString kInternalBatteryAddress = QStringLiteral("zz-zz-zz-zz-zz");

}  // namespace bt
