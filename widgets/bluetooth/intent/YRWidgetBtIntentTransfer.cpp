/*
 * Carries the device list between the widget process and the command through one key of the
 * group's defaults. Saving encodes the list to JSON and loading decodes it, both through store(),
 * so they resolve the location in the same way. Each direction is all or nothing: one bad string
 * stops the save, and one bad entry makes the loaded list empty.
 */
#include "widgets/bluetooth/intent/YRWidgetBtIntentTransfer.h"

#include "common/modules/VKMConstants.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kIdentifier = QStringLiteral("identifier");
const QString kDisplay = QStringLiteral("display");

// A member absent or a string; anything else spoils the whole list.
bool optionalString(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
  const auto it = object.constFind(key);
  if (it == object.constEnd()) return true;
  if (!it->isString()) return false;
  out = it->toString();
  return true;
}
}  // namespace

std::optional<QByteArray> YRWidgetBtIntentTransfer::encode(const QList<YRWidgetBtIntentData>& devices) {
  QJsonArray array;
  for (const YRWidgetBtIntentData& d : devices) {
    QJsonObject object;
    // A string that is not valid UTF-16 cannot become UTF-8 JSON text.
    for (const auto& [key, value] : {std::pair{kIdentifier, &d.identifier}, std::pair{kDisplay, &d.display}}) {
      // Omitting the key, instead of writing an empty string, lets decode give the value back as
      // absent. A device with neither member still adds an empty object, so the entry count stays
      // the same.
      if (!*value) continue;
      if (!(*value)->isValidUtf16()) return std::nullopt;
      object.insert(key, **value);
    }
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<YRWidgetBtIntentData> YRWidgetBtIntentTransfer::decode(const QVariant& stored) {
  // A missing key arrives as an invalid variant and ends here too.
  if (stored.metaType().id() != QMetaType::QByteArray) return {};
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(stored.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
  QList<YRWidgetBtIntentData> out;
  for (const QJsonValue& v : doc.array()) {
    // Returns a fresh empty list instead of `out`, so entries already read are not handed on as a
    // partial result.
    if (!v.isObject()) return {};
    YRWidgetBtIntentData d;
    if (!optionalString(v.toObject(), kIdentifier, d.identifier) || !optionalString(v.toObject(), kDisplay, d.display))
      return {};
    out.append(d);
  }
  return out;
}

tv::UserDefaults YRWidgetBtIntentTransfer::store() {
  const QString path = tv::UserDefaults::suiteFilePath(vkm::kAppGroupId);
  // mkpath also succeeds where the directory already exists, so the fallback is for an empty path
  // or a directory that cannot be created.
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) return tv::UserDefaults::standard();
  return tv::UserDefaults(path);
}

void YRWidgetBtIntentTransfer::saveDevices(const QList<YRWidgetBtIntentData>& devices) {
  const std::optional<QByteArray> json = encode(devices);
  // Leaves before the store is touched, which keeps the previous list.
  if (!json) return;
  // One key through the suite's locked read-modify-write: what other processes
  // wrote meanwhile stays.
  store().setObject(kKey, *json);
}

QList<YRWidgetBtIntentData> YRWidgetBtIntentTransfer::loadDevices() { return decode(store().object(kKey)); }
