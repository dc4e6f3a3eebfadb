/*
 * Turns the module's "devices" dictionary into typed rows and derives from them what the views and
 * the device-selection command need. A refresh replaces `data` as a whole and then publishes the
 * address and name of each row, so the published list has the same order as the rows.
 * devicesForDisplay works on the rows of the last refresh and changes nothing.
 */
#include "widgets/bluetooth/YRWidgetBtModel.h"

#include "widgets/bluetooth/intent/YRWidgetBtIntentTransfer.h"
#include "widgets/shared/YRWidgetValues.h"

QString YRWidgetBtData::batteryText() const {
  // An absent level and a level of 0 or less both read "-", while 57 reads "57%".
  if (!batteryLevel || *batteryLevel < 1) return QStringLiteral("-");
  return YRWidgetValues::cFormat("%.0f", double(*batteryLevel)) + u'%';
}

size_t qHash(const YRWidgetBtData& d, size_t seed) {
  const auto s = [](const std::optional<QString>& v) { return v ? v->isNull() ? QStringLiteral("") : *v : QString(); };
  // An absent number hashes as the lowest qint64 rather than 0, so a missing level and a level of
  // 0 feed different values into the hash.
  const auto i = [](const std::optional<qint64>& v) { return v ? *v : std::numeric_limits<qint64>::min(); };
  return qHashMulti(seed, s(d.address), i(d.batteryLevel), i(d.batteryLevelCase), i(d.batteryLevelLeft),
                    i(d.batteryLevelRight), i(d.iconIdentifier), i(d.isconnected), s(d.name), s(d.uuid));
}

void YRWidgetBtModel::init() { data.clear(); }

YRWidgetBtData YRWidgetBtModel::btDataFromDictionary(const QVariant& record) {
  if (record.metaType().id() != QMetaType::QVariantMap) return {};
  const QVariantMap m = record.toMap();
  using namespace YRWidgetValues;
  YRWidgetBtData d;
  d.address = stringValue(m, QStringLiteral("address"));
  d.batteryLevel = integerValue(m, QStringLiteral("batteryLevel"));
  d.batteryLevelCase = integerValue(m, QStringLiteral("batteryLevelCase"));
  d.batteryLevelLeft = integerValue(m, QStringLiteral("batteryLevelLeft"));
  d.batteryLevelRight = integerValue(m, QStringLiteral("batteryLevelRight"));
  d.iconIdentifier = integerValue(m, QStringLiteral("iconIdentifier"));
  d.isconnected = integerValue(m, QStringLiteral("isconnected"));
  d.name = stringValue(m, QStringLiteral("name"));
  d.uuid = stringValue(m, QStringLiteral("uuid"));
  return d;
}

QList<YRWidgetBtData> YRWidgetBtModel::rowsFromDevices(const QVariant& devices) {
  // A QVariantMap's keys are strings, so no key can spoil the list here.
  if (devices.metaType().id() != QMetaType::QVariantMap) return {};
  const QVariantMap map = devices.toMap();
  QList<YRWidgetBtData> rows;
  rows.reserve(map.size());
  // The internal battery's key would sort behind hexadecimal addresses, so its row is appended
  // ahead of the loop.
  const auto internal = map.constFind(kInternalBatteryAddress);
  if (internal != map.constEnd()) rows.append(btDataFromDictionary(*internal));
  // Skips the entry already appended. Without an internal battery `internal` equals constEnd(),
  // which the loop never reaches, so every device gets its row here.
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    if (it != internal) rows.append(btDataFromDictionary(*it));
  return rows;
}

void YRWidgetBtModel::updateData() {
  data = rowsFromDevices(objcShortcut->modelData().value(QStringLiteral("devices")));
  // Must follow the assignment above, because intentDevices() reads `data`.
  YRWidgetBtIntentTransfer::saveDevices(intentDevices());
}

QList<YRWidgetBtData> YRWidgetBtModel::devicesForDisplay(qsizetype limit) const {
  QList<YRWidgetBtData> out;
  out.reserve(std::min(limit, data.size()));
  const auto positive = [](const YRWidgetBtData& d) { return d.batteryLevel && *d.batteryLevel > 0; };
  // Two passes keep the row order within each group: levels 0, 80, absent, 20 with a limit of 3
  // give 80, 20, 0.
  for (bool wanted : {true, false})
    for (const YRWidgetBtData& d : data) {
      // Checked before appending, so a limit of 0 gives no rows.
      if (out.size() >= limit) return out;
      if (positive(d) == wanted) out.append(d);
    }
  return out;
}

QList<YRWidgetBtIntentData> YRWidgetBtModel::intentDevices() const {
  QList<YRWidgetBtIntentData> out;
  out.reserve(data.size());
  for (const YRWidgetBtData& d : data) out.append({d.address, d.name});
  return out;
}
