#pragma once
// One entry of `btIntentList`: a device the Bluetooth widget offers for choice.
#include <QHashFunctions>
#include <QString>
#include <optional>

struct YRWidgetBtIntentData {
  std::optional<QString> identifier;  // the device address ("identifier")
  std::optional<QString> display;     // the device name ("display")
  bool operator==(const YRWidgetBtIntentData&) const = default;
};

inline size_t qHash(const YRWidgetBtIntentData& d, size_t seed = 0) {
  return qHashMulti(seed, d.identifier.value_or(QString()), d.identifier.has_value(), d.display.value_or(QString()),
                    d.display.has_value());
}
