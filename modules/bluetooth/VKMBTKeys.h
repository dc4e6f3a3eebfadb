/*
 * Gives senders and receivers one spelling for each name they share: notification names, settings
 * keys, record keys and a few numeric settings. The container view, for example, observes two of
 * these notifications and reads device records and their display settings through these keys. The
 * constants are inline, so the whole program shares one object per name. The text is the contract,
 * not the identifier: a changed literal no longer finds values stored or posted under the old
 * text.
 */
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

// This pair carries a device name where the two device notifications above carry an address, so
// its object cannot be used as a key into the address-keyed records.
inline const QString kConnectBT = QStringLiteral("YRConnectBTNotification");        // object: device name
inline const QString kDisconnectBT = QStringLiteral("YRDisconnectBTNotification");  // object: device name
inline const QString kModulesDeviceIconDidChanged = QStringLiteral("VKMModulesDeviceIconDidChanged");
inline const QString kAvailabilityDidChange = QStringLiteral("VKMBluetoothAvailabilityDidChange");
// The container view answers by fetching the model data again and rebuilding its items, so the
// records must already hold the new settings when this is posted.
inline const QString kNeedToUpdateWindowIcons = QStringLiteral("VKMModulesDeviceNeedToUpdateWindowIcons");
inline const QString kNeedToUpdatePairedDidChange = QStringLiteral("VKMBTNeedToUpdatePairedDidChange");
inline const QString kNeedToUpdatePopUp = QStringLiteral("VKMBTNeedToUpdatePopUpSelectedDisks");
inline const QString kNotificationPreferencesDidChanged = QStringLiteral("VKMNotificationPreferencesDidChanged");
// The object is read as an integer: a nonzero value turns off connecting by click, while zero or a
// missing object turns it on.
inline const QString kDisableMenuBarConnection = QStringLiteral("VKMNotificationDisableMenuBarConnection");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_BT_IconSubItemsChanged");
inline const QString kRunTestWithName = QStringLiteral("VKMNotificationRunTestWithName");

// Settings of the module (its dictionary in the group suite).
inline const QString kSubItemsDisplayed = QStringLiteral("subItemsDisplayed");
inline const QString kDisableConnection = QStringLiteral("vkmDisablebtmenubarconnection");
inline const QString kDevicesModuleSettings = QStringLiteral("devicesModuleSettings");
inline const QString kDevicesNotificationSettings = QStringLiteral("devicesNotificationSettings");
// This and the next value are separate bits that can be combined: 16 | 4 = 20, which is
// kSubItemsDefault, so the default has both set.
constexpr qint64 kSubItemGlyph = 16;
constexpr qint64 kSubItemName = 4;
constexpr qint64 kSubItemsDefault = 20;
// Per-device module entry.
inline const QString kIconType = QStringLiteral("iconType");
// Decides whether a device gets an item in the menu bar container; a record without a true value
// here is left out.
inline const QString kShowIcon = QStringLiteral("showIcon");
inline const QString kShowBatteryLevel = QStringLiteral("showBatteryLevel");
inline const QString kBatteryLevelType = QStringLiteral("batteryLevelType");
inline const QString kHideInWindow = QStringLiteral("hideInWindow");
// Per-device notification entry.
inline const QString kNotifyConnect = QStringLiteral("notifyConnect");
inline const QString kNotifyDisconnect = QStringLiteral("notifyDisconnect");
inline const QString kNotifyLessThan = QStringLiteral("notifyLessThan");
inline const QString kNotifyMoreThan = QStringLiteral("notifyMoreThan");
inline const QString kNotifyLessThanValue = QStringLiteral("notifyLessThanValue");
inline const QString kNotifyMoreThanValue = QStringLiteral("notifyMoreThanValue");
// This key and the next begin with a capital N, unlike the six before them. Dictionary lookups are
// case-sensitive, so the difference has to stay.
inline const QString kNotifyWithShortcut = QStringLiteral("NotifyWithShortcut");
inline const QString kNotifyShortcutName = QStringLiteral("NotifyShortcutName");

// Device records (the modelData entry "devices").
inline const QString kDevices = QStringLiteral("devices");
// True while BlueZ shows no adapter (none plugged in, or BlueZ not running).
inline const QString kNoAdapter = QStringLiteral("noAdapter");
inline const QString kRecName = QStringLiteral("name");
inline const QString kRecAddress = QStringLiteral("address");
inline const QString kRecUuid = QStringLiteral("uuid");
// All lower case, unlike "isConnected" in the paired-device snapshot further down; the two are not
// interchangeable.
inline const QString kRecIsConnected = QStringLiteral("isconnected");
// Read as a float by the container view, while the left, right and case levels are read as
// integers and lose any fraction.
inline const QString kRecBatteryLevel = QStringLiteral("batteryLevel");
inline const QString kRecBatteryLevelLeft = QStringLiteral("batteryLevelLeft");
inline const QString kRecBatteryLevelRight = QStringLiteral("batteryLevelRight");
inline const QString kRecBatteryLevelCase = QStringLiteral("batteryLevelCase");
inline const QString kRecMajorDeviceType = QStringLiteral("majorDeviceType");
inline const QString kRecMinorDeviceType = QStringLiteral("minorDeviceType");
inline const QString kRecMajorServiceType = QStringLiteral("majorServiceType");
inline const QString kRecClassOfDevice = QStringLiteral("classOfDevice");
inline const QString kRecIconIdentifier = QStringLiteral("iconIdentifier");
inline const QString kRecIsInternalBattery = QStringLiteral("isinternalbattery");

// The system Bluetooth dictionary.
inline const QString kPairedDevices = QStringLiteral("PairedDevices");
inline const QString kDeviceCache = QStringLiteral("DeviceCache");
inline const QString kCoreBluetoothCache = QStringLiteral("CoreBluetoothCache");
inline const QString kName = QStringLiteral("Name");
inline const QString kDeviceAddress = QStringLiteral("DeviceAddress");
inline const QString kBatteryPercent = QStringLiteral("BatteryPercent");
// Differs from the next key only in the case of its first letter. They are two distinct keys, so
// finding one says nothing about the other.
inline const QString kbatteryPercentSingle = QStringLiteral("batteryPercentSingle");
inline const QString kBatteryPercentSingle = QStringLiteral("BatteryPercentSingle");
inline const QString kBatteryPercentLeft = QStringLiteral("BatteryPercentLeft");
inline const QString kBatteryPercentRight = QStringLiteral("BatteryPercentRight");
inline const QString kBatteryPercentCase = QStringLiteral("BatteryPercentCase");

// The paired-device snapshot.
inline const QString kIsConnected = QStringLiteral("isConnected");
// Has the same text as kRecName but belongs to the snapshot; the system dictionary's kName is
// capitalised.
inline const QString kSnapshotName = QStringLiteral("name");

// The computer's own battery in the device list.
inline const QString kInternalBatteryAddress = QStringLiteral("zz-zz-zz-zz-zz");

}  // namespace bt
