#pragma once
// The memory module's figures by display choice: 0 pressure, 1 and 6 used,
// 2 available, 3 and 7 swap used, 4 free, 5 free plus inactive. The sample's
// numbers are read as single-precision floats, as everywhere in the module.
#include <QString>
#include <QVariantMap>

namespace mem {

inline float figure(const QVariantMap& data, const QString& key) { return data.value(key).toFloat(); }

// Wired + app + compressed memory.
float usedMemory(const QVariantMap& data);
// The amount a choice shows as bytes (the pressure value for choice 0), 0 for
// any other choice.
float amountFor(qint64 choice, const QVariantMap& data);
// The percentage a choice shows; a divisor of 0 and any other choice give 0.
float percentFor(qint64 choice, const QVariantMap& data);
// The label of a choice as a localisation key ("Memory Pressure" for others).
QString labelKeyFor(qint64 choice);

}  // namespace mem
