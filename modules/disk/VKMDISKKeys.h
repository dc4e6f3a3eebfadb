#pragma once
// Names the disk module's parts agree on: its notifications, the volume
// record's keys and the model's keys.
#include <QString>

namespace disk {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmDisk");

// Asks the module controller for a scan now, past the throttle.
inline const QString kForceUpdate = QStringLiteral("VKMDISKFORCEUPDATE");

// Keys of modelData.
inline const QString kDisks = QStringLiteral("disks");
inline const QString kMedia = QStringLiteral("media");
inline const QString kTotalStorage = QStringLiteral("totalStorage");
inline const QString kTotalFree = QStringLiteral("totalFree");
inline const QString kTotalBusy = QStringLiteral("totalBusy");
inline const QString kTotalAvailable = QStringLiteral("totalAvailable");
inline const QString kTotalPurgeable = QStringLiteral("totalPurgeable");
inline const QString kSelectedStorage = QStringLiteral("selectedStorage");
inline const QString kSelectedFree = QStringLiteral("selectedFree");
inline const QString kSelectedBusy = QStringLiteral("selectedBusy");
inline const QString kSelectedAvailable = QStringLiteral("selectedAvailable");
inline const QString kSelectedPurgeable = QStringLiteral("selectedPurgeable");

// Keys of a volume record (an element of "disks").
inline const QString kEjectable = QStringLiteral("ejectable");
inline const QString kFstype = QStringLiteral("fstype");
inline const QString kDevice = QStringLiteral("device");
inline const QString kPath = QStringLiteral("path");
inline const QString kName = QStringLiteral("name");
inline const QString kDevicePath = QStringLiteral("devicePath");
inline const QString kDeviceVendor = QStringLiteral("deviceVendor");
inline const QString kDeviceModel = QStringLiteral("deviceModel");
inline const QString kVolumeUUID = QStringLiteral("volumeUUID");
inline const QString kAvailable = QStringLiteral("available");
inline const QString kTotal = QStringLiteral("total");
inline const QString kFree = QStringLiteral("free");
inline const QString kPurgeable = QStringLiteral("purgeable");

}  // namespace disk
