/*
 * Holds nothing but string constants, so that code writing an entry or posting a notification and
 * code reading it spell the name alike. A wrong key in a QVariantMap is not an error: the lookup
 * gives an invalid value, which converts to 0 or false. A changed literal therefore has to change
 * for writers and readers together.
 */
#pragma once
// Names the battery module's parts agree on: its notifications, its settings
// keys, the battery data keys of modelData and the energy entry's keys.
#include <QString>

namespace bat {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmBATTERY");

// Settings announced by the view controller (object: the value as a number).
inline const QString kIconStatusChanged = QStringLiteral("VKM_BATTERY_IconStatusChanged");
inline const QString kTemperatureUnitChanged = QStringLiteral("VKM_BATTERY_TemperatureUnitChanged");
inline const QString kShowIconChanged = QStringLiteral("VKM_BATTERY_ShowIconChanged");
inline const QString kShowGraph = QStringLiteral("VKM_BATTERY_ShowGraph");
inline const QString kIconType = QStringLiteral("VKM_BATTERY_IconType");
inline const QString kHealthType = QStringLiteral("VKM_BATTERY_HealthType");

// Keys of the module's settings dictionary.
inline const QString kPrefShowDisplay = QStringLiteral("showDisplay");
// The settings pane tags Celsius 1 and Fahrenheit 0, the reverse of their rows, so a row index
// cannot stand in for the tag.
inline const QString kPrefTemperatureDisplay = QStringLiteral("temperatureDisplay");
inline const QString kPrefShowIcon = QStringLiteral("showIcon");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
// The pane's pop-up tags Horizontal 0 and Vertical 1; VKMBatteryIcon likewise draws upright for a
// style other than 0.
inline const QString kPrefIconType = QStringLiteral("iconType");
// The pane's pop-up tags the capacity ratio 0 and the system profiler 1.
inline const QString kPrefHealthType = QStringLiteral("healthType");

// Battery data keys.
inline const QString kCycleCount = QStringLiteral("CycleCount");
inline const QString kAge = QStringLiteral("Age");
inline const QString kIsCharging = QStringLiteral("IsCharging");
inline const QString kBatteryInstalled = QStringLiteral("BatteryInstalled");
inline const QString kFullyCharged = QStringLiteral("FullyCharged");
inline const QString kMaxCapacity = QStringLiteral("MaxCapacity");
inline const QString kCurrentCapacity = QStringLiteral("CurrentCapacity");
inline const QString kDesignCapacity = QStringLiteral("DesignCapacity");
inline const QString kMaxCapacity2 = QStringLiteral("MaxCapacity2");
// VKMBatteryIcon takes both the fill length and the low state from this entry, not from
// CurrentCapacity.
inline const QString kCurrentCapacity2 = QStringLiteral("CurrentCapacity2");
inline const QString kExternalConnected = QStringLiteral("ExternalConnected");
inline const QString kLastChargeDate = QStringLiteral("LastChargeDate");
inline const QString kCondition = QStringLiteral("Condition");
// On external power the icon shows charged when this is 0 or absent, and charging otherwise.
inline const QString kTimeToFull = QStringLiteral("TimeToFull");
inline const QString kTimeToEmpty = QStringLiteral("TimeToEmpty");
inline const QString kTemperature = QStringLiteral("Temperature");
inline const QString kVoltage = QStringLiteral("Voltage");
inline const QString kAmperage = QStringLiteral("Amperage");
inline const QString kSystemProfilerHealth = QStringLiteral("SystemProfilerHealth");
inline const QString kTopEnergyProcess = QStringLiteral("topEnergyProcess");

// The registry's own names that differ from the keys.
inline const QString kRegistrySerial = QStringLiteral("Serial");

// Power-source summary entries.
inline const QString kSourceCurCapacity = QStringLiteral("curCapacity");
// This name and the three after it differ from the battery data keys only in the case of the first
// letter, and map keys are case-sensitive.
inline const QString kSourceMaxCapacity = QStringLiteral("maxCapacity");
inline const QString kSourceCondition = QStringLiteral("condition");
inline const QString kSourceTimeToFull = QStringLiteral("timeToFull");
inline const QString kSourceTimeToEmpty = QStringLiteral("timeToEmpty");

// Energy entry.
inline const QString kEntryName = QStringLiteral("name");
inline const QString kEntryPid = QStringLiteral("pid");
inline const QString kEntryAvgPowerTime = QStringLiteral("avg power time");

}  // namespace bat
