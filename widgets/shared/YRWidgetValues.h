#pragma once
// The typed reads of a module's data that every widget model shares. Each
// answers "absent" for a missing value and for a value of another kind, so a
// mistyped entry leaves only its own field empty. A bool reads as 0 or 1
// wherever a number is read.
//
// Texts that the widgets format with printf formats ("%.0f", "%0.2f") use the
// C locale (cFormat); the shared formatters of YRFormat stay locale-aware.
#include "common/kit/YRFormat.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace YRWidgetValues {

// Any number (integer or real).
std::optional<double> doubleValue(const QVariant& value);
// An integral number; a fractional one is absent.
std::optional<qint64> integerValue(const QVariant& value);
// A non-negative integral number.
std::optional<quint64> unsignedValue(const QVariant& value);
// A choice of two stored as exactly 0 or 1 (a bool, or a number of that
// value); any other value is absent, so 2 (a third choice) is neither. A
// setting that is a plain on/off reads by the settings' boolean rule
// (tv::UserDefaults::boolValue) instead.
std::optional<bool> zeroOrOneValue(const QVariant& value);
std::optional<QString> stringValue(const QVariant& value);
// Date components (the CPU module's "upTime", the battery module's "Age").
std::optional<YRDateComponents> dateComponentsValue(const QVariant& value);

// The same reads of a dictionary entry.
inline std::optional<double> doubleValue(const QVariantMap& map, const QString& key) { return doubleValue(map.value(key)); }
inline std::optional<qint64> integerValue(const QVariantMap& map, const QString& key) { return integerValue(map.value(key)); }
inline std::optional<quint64> unsignedValue(const QVariantMap& map, const QString& key) { return unsignedValue(map.value(key)); }
inline std::optional<bool> zeroOrOneValue(const QVariantMap& map, const QString& key) {
  return zeroOrOneValue(map.value(key));
}
inline std::optional<QString> stringValue(const QVariantMap& map, const QString& key) { return stringValue(map.value(key)); }
inline std::optional<YRDateComponents> dateComponentsValue(const QVariantMap& map, const QString& key) {
  return dateComponentsValue(map.value(key));
}

// printf formatting of one real in the C locale ("%.0f", "%0.2f"), exact
// halves to even as the application's own texts round them.
QString cFormat(const char* format, double value);

}  // namespace YRWidgetValues
