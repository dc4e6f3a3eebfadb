#pragma once
// Names the GPU module's parts agree on: its notifications, its settings keys
// and its modelData keys.
#include <QString>

namespace gpu {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmGPU");

// Settings announced by the view controller (object: the value as a number).
inline const QString kMenuBarText = QStringLiteral("VKM_GPU_MenuBarText");
inline const QString kMenuBarTextRealText = QStringLiteral("VKM_GPU_MenuBarTextRealText");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_GPU_IconSubItemsChanged");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_GPU_MenuBarGaugeType");
inline const QString kIconStatusChanged = QStringLiteral("VKM_GPU_IconStatusChanged");
inline const QString kTemperatureType = QStringLiteral("VKM_GPU_TemperatureType");
inline const QString kShowGraph = QStringLiteral("VKM_GPU_ShowGraph");
// Asks the view controller to rebuild the GPU pop-up (the settings pane posts
// it when it is placed or shown).
inline const QString kNeedToUpdatePopUp = QStringLiteral("VKMGPUNeedToUpdatePopUpSelectedDisks");
inline const QString kForceUpdate = QStringLiteral("VKMGPUFORCEUPDATE");

// Keys of the module's settings dictionary.
inline const QString kPrefMenuBarText = QStringLiteral("menuBarText");
inline const QString kPrefMenuBarTextRealText = QStringLiteral("menuBarTextRealText");
inline const QString kPrefSubItems = QStringLiteral("subItemsDisplayedRealText");
inline const QString kPrefSelectedGPU = QStringLiteral("selectedGPUForMenuBar");
inline const QString kPrefGaugeType = QStringLiteral("gaugeType");

// modelData and GPU entry keys.
inline const QString kGpus = QStringLiteral("gpus");
inline const QString kSelectedGpu = QStringLiteral("selectedGpu");
inline const QString kFps = QStringLiteral("fps");
inline const QString kVendorFullName = QStringLiteral("vendorFullName");
inline const QString kVendorID = QStringLiteral("vendorID");  // "AMD", "Intel", "nVidia", "Apple", "Undefined"
inline const QString kTotalVRAM = QStringLiteral("totalVRAM");
inline const QString kFreeVRAM = QStringLiteral("freeVRAM");
inline const QString kDeviceUtilization = QStringLiteral("deviceUtilization");

// Sub-items mask of the menu-bar view.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;

// Value types of the menu-bar view and the tile.
constexpr qint64 kValueFPS = 0;
constexpr qint64 kValueMemory = 1;
constexpr qint64 kValueProcessor = 2;

}  // namespace gpu
