#pragma once
// Names the CPU module's parts agree on: its notifications, its settings keys
// and the keys it adds to modelData.
#include <QString>

namespace cpu {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmCPU");

// Settings announced by the view controller (object: the value as a number).
inline const QString kIconStatusChanged = QStringLiteral("VKM_CPU_IconStatusChanged");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_CPU_IconSubItemsChanged");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_CPU_MenuBarGaugeType");
inline const QString kCoresDisplayed = QStringLiteral("VKM_CPU_CoresDisplayed");
inline const QString kShowGraph = QStringLiteral("VKM_CPU_ShowGraph");
inline const QString kGFXGPUStatusChanged = QStringLiteral("VKM_CPU_GFXGPUStatusChanged");
inline const QString kTop5Type = QStringLiteral("VKM_CPU_Top5Type");
inline const QString kNotificationThresholdDidChange = QStringLiteral("VKM_CPU_NotificationThresholdDidChange");

// modelData keys of the module's own.
inline const QString kProcessesForNotification = QStringLiteral("processesForNotification");
inline const QString kTopMemProcess = QStringLiteral("topMemProcess");
inline const QString kEntryName = QStringLiteral("name");
inline const QString kEntryPid = QStringLiteral("pid");
inline const QString kEntryAvgCpuTime = QStringLiteral("avg cpu time");

// Sub-items mask of the menu-bar view.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;

}  // namespace cpu
