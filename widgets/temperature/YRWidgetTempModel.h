#pragma once
// The temperature widget's model: one record per sensor of the temperature
// module's data (never its menu-bar summary), and the orders the views list.
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

struct YRWidgetTmpData {
  std::optional<bool> temperatureUserType;  // true: Fahrenheit
  QString identifier;
  std::optional<double> peakvalue;
  std::optional<double> percentage;
  std::optional<QString> title;
  std::optional<QString> unit;
  std::optional<double> value;

  bool operator==(const YRWidgetTmpData&) const = default;
  // "62°C", "143°F"; "-" without a value. Fahrenheit unless told Celsius.
  QString valueText() const;
};

class YRWidgetTempModel : public YRCommonWidget {
 public:
  explicit YRWidgetTempModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}
  void init() override { updateData(); }
  void updateData() override;

  void addSensorEntry(const QString& key, const QVariantMap& modelData);
  YRWidgetTmpData tmpDataFromDictionary(const std::optional<QVariantMap>& dictionary, const QString& key) const;
  // The module's "temperatureType" when it is 0 or 1, else Fahrenheit unless
  // the system's unit is exactly "Celsius".
  bool temperatureUserTypeSetting() const;
  static bool temperatureUserTypeFor(const QVariant& setting, const std::optional<QString>& systemUnit);

  // The records by value, hottest first (no value counts as 0; equal values
  // keep their order), at most `limit`.
  std::vector<YRWidgetTmpData> sensorsForDisplay(size_t limit) const;
  // The hottest record, or one with every field empty.
  YRWidgetTmpData hottestSensor() const;

  std::vector<YRWidgetTmpData> data;
  // The system unit; empty means the bridge's (tests inject one).
  std::optional<std::optional<QString>> systemUnitOverride;
};
