#pragma once
// Names the memory module's parts agree on: its notifications, its settings
// keys, the memory sample's keys and the top-process entry's keys.
#include <QString>

namespace mem {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmMEM");

// Settings announced by the view controller (object: the value as a number).
inline const QString kMenuBarType = QStringLiteral("VKM_MEM_MenuBarType");
inline const QString kMenuBarText = QStringLiteral("VKM_MEM_MenuBarText");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_MEM_MenuBarGaugeType");
inline const QString kShowGraph = QStringLiteral("VKM_MEM_ShowGraph");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_MEM_IconSubItemsChanged");
inline const QString kOldSchoolNewSchool = QStringLiteral("VKM_MEM_OldSchoolNewSchool");

// Keys of the module's settings dictionary.
inline const QString kPrefOldSchoolNewSchool = QStringLiteral("oldSchoolNewSchool");
inline const QString kPrefMenuBarDisplay = QStringLiteral("menuBarDisplay");
inline const QString kPrefMenuBarText = QStringLiteral("menuBarText");
inline const QString kPrefSubItemsDisplayed = QStringLiteral("subItemsDisplayed");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
inline const QString kPrefGaugeType = QStringLiteral("gaugeType");

// The memory sample (YRSystemInfo::memoryData).
inline const QString kFree = QStringLiteral("memFree");
inline const QString kActive = QStringLiteral("memActive");
inline const QString kInactive = QStringLiteral("memInactive");
inline const QString kWired = QStringLiteral("memWired");
inline const QString kApp = QStringLiteral("memApp");
inline const QString kCompress = QStringLiteral("memCompress");
inline const QString kCache = QStringLiteral("memCache");
inline const QString kTotal = QStringLiteral("memTotal");
inline const QString kPressure = QStringLiteral("memPressure");
inline const QString kPageIns = QStringLiteral("memPageIns");
inline const QString kPageOut = QStringLiteral("memPageOut");
inline const QString kTotalSwap = QStringLiteral("memTotalSwap");
inline const QString kSwapUsed = QStringLiteral("memSwapUsed");

// The model's own key and its entries.
inline const QString kTopMemProcess = QStringLiteral("topMemProcess");
inline const QString kEntryName = QStringLiteral("name");
inline const QString kEntryPid = QStringLiteral("pid");
inline const QString kEntrySubprocesses = QStringLiteral("subprocesses");
inline const QString kEntryRealSize = QStringLiteral("real size");

// Sub-items mask of the menu-bar view.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;

// Text choices.
constexpr qint64 kTextPercentage = 0;
constexpr qint64 kTextBytes = 1;
constexpr qint64 kTextNone = 2;

}  // namespace mem
