#pragma once
// Figures that were not measured. A module publishes a figure it has by its
// key and leaves the key out when it has none (a helper away, a sensor gone, a
// driver that keeps a figure to itself). Views then show kNoReading in texts
// and tool tips, never a 0 that would pass for a measurement; gauges stay
// empty and histories take no sample for it.
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vkm {

inline const QString kNoReading = QStringLiteral("-");

// The number an entry holds under `key`; none when it holds none.
inline std::optional<double> reading(const QVariantMap& entry, const QString& key) {
  const auto it = entry.constFind(key);
  if (it == entry.constEnd()) return std::nullopt;
  bool ok = false;
  const double value = it->toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace vkm
