/*
 * Builds temperature and fan entries as variant maps that tests hand to a client or model as the
 * helper's reply, and reads numeric fields back out of such entries.
 */
#include "tests/sensors/SensorsSupport.h"

#include "common/services/VKMSensorEntries.h"

namespace sensorstest {

namespace s = vkm::sensors;

QVariantMap temperature(const QString& title, double value) {
  return {{s::kType, QStringLiteral("temperature")}, {s::kTitle, title}, {s::kUnit, QStringLiteral("°C")},
          {s::kValue, value}, {s::kMaxValue, 0.0}, {s::kMinValue, 0.0}};
}

QVariantMap fan(const QString& title, double rpm, double max) {
  QVariantMap e{{s::kType, QStringLiteral("fans")}, {s::kTitle, title}, {s::kUnit, QStringLiteral("rpm")},
                {s::kValue, rpm}, {s::kMinValue, 0.0}};
  if (max >= 0) e.insert(s::kMaxValue, max);
  return e;
}

// A missing key reads as 0, just like a stored 0.
float number(const QVariantMap& entry, const QString& key) { return entry.value(key).toFloat(); }

}  // namespace sensorstest
