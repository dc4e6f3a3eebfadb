#pragma once
// One row of the Bluetooth widget: a device record's fields, each absent when
// the record lacks it or holds a value of another kind. The whole record is a
// row's identity.
#include <QHashFunctions>
#include <QString>
#include <optional>

struct YRWidgetBtData {
  std::optional<QString> address;  // "zz-zz-zz-zz-zz" for the internal battery
  std::optional<qint64> batteryLevel;
  std::optional<qint64> batteryLevelCase;
  std::optional<qint64> batteryLevelLeft;
  std::optional<qint64> batteryLevelRight;
  std::optional<qint64> iconIdentifier;
  std::optional<qint64> isconnected;
  std::optional<QString> name;
  std::optional<QString> uuid;

  bool operator==(const YRWidgetBtData&) const = default;

  // "-" without a level above 0, else the level with "%" ("57%").
  QString batteryText() const;
  // The level as the gauges and rings take it: negative raised to 0, absent 0.
  double progress() const { return batteryLevel && *batteryLevel > 0 ? double(*batteryLevel) : 0.0; }
};

size_t qHash(const YRWidgetBtData& d, size_t seed = 0);
