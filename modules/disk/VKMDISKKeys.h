#pragma once
// Names the disk module's parts agree on: its notifications, the volume
// record's keys and the model's keys.
#include <QString>

namespace disk {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmDisk");

// Asks the module controller for a scan now, past the throttle.
inline const QString kForceUpdate = QStringLiteral("VKMDISKFORCEUPDATE");
// A row's ejection failed (userInfo "NSDevicePath": the mount point): the
// volumes stay, so the scans the announced unmount held back resume.
inline const QString kEjectDidFail = QStringLiteral("VKMDISKEjectDidFail");

// The settings pane was shown: rebuild the volume pop-up.
inline const QString kNeedToUpdatePopUp = QStringLiteral("VKMDISKSNeedToUpdatePopUpSelectedDisks");

// Settings announced by the view controller (object: the value as a number,
// a colour for the two arrow colours).
inline const QString kMaxNumberOfDisk = QStringLiteral("VKM_DISKS_MaxNumberOfDisk");
inline const QString kMenuBarType = QStringLiteral("VKM_DISK_MenuBarType");
inline const QString kMenuBarText = QStringLiteral("VKM_DISK_MenuBarText");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_DISK_MenuBarGaugeType");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_DISK_IconSubItemsChanged");
inline const QString kActivityIndStyle = QStringLiteral("VKM_DISK_ActivityIndStyle");
inline const QString kActivityIndColoringStyle = QStringLiteral("VKM_DISK_ActivityIndColoringStyle");
inline const QString kArrowColorRead = QStringLiteral("VKM_DISK_ArrowColorRead");
inline const QString kArrowColorWrite = QStringLiteral("VKM_DISK_ArrowColorWrite");
inline const QString kEjectAllOneShot = QStringLiteral("VKM_DISK_EjectAllOneShot");
inline const QString kShowGraph = QStringLiteral("VKM_DISK_ShowGraph");
inline const QString kGraphType = QStringLiteral("VKM_DISK_GraphType");
inline const QString kDataType = QStringLiteral("VKM_DISK_DataType");

// Keys of the module's settings dictionary.
inline const QString kPrefMaxNumberOfDisks = QStringLiteral("maxNumberOfDisks");
inline const QString kPrefMenuBarDisplay = QStringLiteral("menuBarDisplay");
inline const QString kPrefMenuBarText = QStringLiteral("menuBarText");
inline const QString kPrefSubItemsDisplayed = QStringLiteral("subItemsDisplayed");
inline const QString kPrefEjectOneClick = QStringLiteral("ejectOneClick");
inline const QString kPrefSelectedDiskForMenuBar = QStringLiteral("selectedDiskForMenuBar");
inline const QString kPrefGaugeType = QStringLiteral("gaugeType");
inline const QString kPrefActivityStyle = QStringLiteral("activityStyle");
inline const QString kPrefArrowReadColor = QStringLiteral("arrowReadColor");
inline const QString kPrefArrowWriteColor = QStringLiteral("arrowWriteColor");
inline const QString kPrefIndColoringStyle = QStringLiteral("indColoringStyle");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
inline const QString kPrefGraphStyle = QStringLiteral("graphStyle");
inline const QString kPrefDataType = QStringLiteral("dataType");
inline const QString kPrefDiskPermission = QStringLiteral("diskPermission");

// Parts of the menu-bar item (subItemsDisplayed).
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;
constexpr qint64 kSubItemActivity = 8;

// Activity styles: 0 arrow, 1 circle, 2 rounded square, 3 none.
constexpr qint64 kActivityStyleNone = 3;
// Menu-bar text: 0 percentage, 1 capacity, 2 none.
constexpr qint64 kMenuBarTextNone = 2;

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
