#pragma once
// Names the battery module's parts agree on: the battery data keys of
// modelData and the energy entry's keys.
#include <QString>

namespace bat {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmBATTERY");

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
inline const QString kCurrentCapacity2 = QStringLiteral("CurrentCapacity2");
inline const QString kExternalConnected = QStringLiteral("ExternalConnected");
inline const QString kLastChargeDate = QStringLiteral("LastChargeDate");
inline const QString kCondition = QStringLiteral("Condition");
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
inline const QString kSourceMaxCapacity = QStringLiteral("maxCapacity");
inline const QString kSourceCondition = QStringLiteral("condition");
inline const QString kSourceTimeToFull = QStringLiteral("timeToFull");
inline const QString kSourceTimeToEmpty = QStringLiteral("timeToEmpty");

// Energy entry.
inline const QString kEntryName = QStringLiteral("name");
inline const QString kEntryPid = QStringLiteral("pid");
inline const QString kEntryAvgPowerTime = QStringLiteral("avg power time");

}  // namespace bat
