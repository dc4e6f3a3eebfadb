#pragma once
// Sensor entries as the sensor helper's client hands them to the temperature
// and fans models: sensor key -> {"type", "title", "unit", "value",
// "maxvalue", "minvalue"}, to which the models add "peakvalue" and
// "percentage". The rules both models share live here.
#include "common/services/VKMReadings.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace vkm::sensors {

inline const QString kType = QStringLiteral("type");
inline const QString kTitle = QStringLiteral("title");
inline const QString kUnit = QStringLiteral("unit");
inline const QString kValue = QStringLiteral("value");
inline const QString kMaxValue = QStringLiteral("maxvalue");
inline const QString kMinValue = QStringLiteral("minvalue");
inline const QString kPeakValue = QStringLiteral("peakvalue");
inline const QString kPercentage = QStringLiteral("percentage");

// An entry's reading as a single-precision float; a missing one reads 0.
inline float value(const QVariantMap& entry, const QString& key = kValue) { return entry.value(key).toFloat(); }

// Whether an entry holds a reading at all. The selected entry has none while
// the helper is away or the chosen sensor is missing: views show kNoReading
// for it, never a 0 that would pass for a measurement.
inline bool hasReading(const QVariantMap& entry) { return vkm::reading(entry, kValue).has_value(); }
using vkm::kNoReading;

// Whether a fan's entry has a maximum speed. Drivers such as nct6775, it87
// and thinkpad_acpi give none (the helper reports 0): such a fan has no
// percentage, only its speed.
inline bool hasMaximum(const QVariantMap& entry) { return value(entry, kMaxValue) > 0; }

// Raises every entry's running peak to its current value, in `peaks` and in
// the entry ("peakvalue"). Peaks never go down, and stay while a sensor is
// away from the replies.
void addPeakValues(QVariantMap& dico, QHash<QString, float>& peaks);

// Degrees Fahrenheit, for display only.
inline double celciusToFarenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }

}  // namespace vkm::sensors
