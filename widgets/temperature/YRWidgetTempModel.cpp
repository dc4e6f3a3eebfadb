/*
 * Turns the temperature module's dictionary into one record per sensor and orders the records for
 * the views. A refresh rebuilds the whole list from the bridge's data and stores the unit choice
 * in each record, so a changed unit setting shows only after the next updateData(). Sorting works
 * on a copy and leaves `data` as it was.
 */
#include "widgets/temperature/YRWidgetTempModel.h"

#include "widgets/shared/YRWidgetValues.h"

#include <algorithm>

using namespace YRWidgetValues;

namespace {
const QString kSummaryKey = QStringLiteral("selectedSensorTEMP");
}

// The value is taken as Celsius and `unit` is not consulted: 20 gives "68°F". Halves round to
// even, so 62.5 shows as "62°C".
QString YRWidgetTmpData::valueText() const {
  if (!value) return QStringLiteral("-");
  const bool fahrenheit = temperatureUserType.value_or(true);
  const double shown = fahrenheit ? *value * 9.0 / 5.0 + 32.0 : *value;
  return cFormat("%0.0f", shown) + (fahrenheit ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C"));
}

void YRWidgetTempModel::updateData() {
  std::vector<YRWidgetTmpData> before;
  // Empties `data` first, as the loop below only appends; without this each refresh would list
  // every sensor again.
  data.swap(before);
  const QVariantMap modelData = objcShortcut->modelData();
  for (auto it = modelData.cbegin(); it != modelData.cend(); ++it)
    if (it.key() != kSummaryKey) addSensorEntry(it.key(), modelData);
}

void YRWidgetTempModel::addSensorEntry(const QString& key, const QVariantMap& modelData) {
  const QVariant value = modelData.value(key);
  std::optional<QVariantMap> dictionary;
  // An entry that is not a map still gets a record, holding just its key and the unit choice, and
  // shows "-" as its value.
  if (value.metaType().id() == QMetaType::QVariantMap) dictionary = value.toMap();
  data.push_back(tmpDataFromDictionary(dictionary, key));
}

YRWidgetTmpData YRWidgetTempModel::tmpDataFromDictionary(const std::optional<QVariantMap>& dictionary,
                                                         const QString& key) const {
  YRWidgetTmpData r;
  r.identifier = key;
  r.temperatureUserType = temperatureUserTypeSetting();
  if (!dictionary) return r;
  r.peakvalue = doubleValue(*dictionary, QStringLiteral("peakvalue"));
  r.percentage = doubleValue(*dictionary, QStringLiteral("percentage"));
  r.title = stringValue(*dictionary, QStringLiteral("title"));
  r.unit = stringValue(*dictionary, QStringLiteral("unit"));
  r.value = doubleValue(*dictionary, QStringLiteral("value"));
  return r;
}

bool YRWidgetTempModel::temperatureUserTypeFor(const QVariant& setting, const std::optional<QString>& systemUnit) {
  // 0 gives Celsius and 1 Fahrenheit; 2 or a missing setting falls through to the system unit,
  // where an absent unit also means Fahrenheit.
  if (const std::optional<bool> chosen = zeroOrOneValue(setting)) return *chosen;
  return systemUnit != QStringLiteral("Celsius");
}

bool YRWidgetTempModel::temperatureUserTypeSetting() const {
  // The outer optional tells whether an override is set; the inner one may be empty, to stand for
  // a system that reports no unit.
  const std::optional<QString> system =
      systemUnitOverride ? *systemUnitOverride : std::optional<QString>(YRCommonWidgetObjc::systemTemperature());
  return temperatureUserTypeFor(objcShortcut->preferencesForKey(QStringLiteral("temperatureType")), system);
}

std::vector<YRWidgetTmpData> YRWidgetTempModel::sensorsForDisplay(size_t limit) const {
  std::vector<YRWidgetTmpData> sorted = data;
  std::stable_sort(sorted.begin(), sorted.end(), [](const YRWidgetTmpData& a, const YRWidgetTmpData& b) {
    // A sensor without a value sorts as 0, so it comes before one at -5.
    return a.value.value_or(0) > b.value.value_or(0);
  });
  if (sorted.size() > limit) sorted.resize(limit);
  return sorted;
}

YRWidgetTmpData YRWidgetTempModel::hottestSensor() const {
  const std::vector<YRWidgetTmpData> first = sensorsForDisplay(1);
  return first.empty() ? YRWidgetTmpData{} : first.front();
}
