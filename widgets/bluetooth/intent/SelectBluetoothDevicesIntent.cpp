/*
 * Converts the circle widget's choice to the class name and parameters it is stored as, and back.
 * Reading is strict about types but accepts absent members, and a list is taken over whole or not
 * at all.
 */
#include "widgets/bluetooth/intent/SelectBluetoothDevicesIntent.h"

namespace {
const QString kIdentifier = QStringLiteral("identifier");
const QString kDisplayString = QStringLiteral("displayString");

bool optionalString(const QVariantMap& map, const QString& key, std::optional<QString>& out) {
  // An absent key is valid and leaves `out` as it was, which is empty for a new device.
  if (!map.contains(key)) return true;
  if (map.value(key).metaType().id() != QMetaType::QString) return false;
  out = map.value(key).toString();
  return true;
}
}  // namespace

QVariantMap BluetoothDevices::encode() const {
  QVariantMap map;
  if (identifier) map.insert(kIdentifier, *identifier);
  if (displayString) map.insert(kDisplayString, *displayString);
  return map;
}

std::optional<BluetoothDevices> BluetoothDevices::decode(const QVariant& value) {
  if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  BluetoothDevices d;
  if (!optionalString(map, kIdentifier, d.identifier) || !optionalString(map, kDisplayString, d.displayString))
    return std::nullopt;
  return d;
}

tv::IntentValue SelectBluetoothDevicesIntent::value() const {
  tv::IntentValue v{kClassName, {}};
  // No choice leaves the parameter out and an empty choice writes an empty list, so fromValue can
  // tell the two apart.
  if (btdevice) {
    QVariantList list;
    for (const BluetoothDevices& d : *btdevice) list.append(d.encode());
    v.parameters.insert(kBtdevice, list);
  }
  return v;
}

SelectBluetoothDevicesIntent SelectBluetoothDevicesIntent::fromValue(const tv::IntentValue& value) {
  SelectBluetoothDevicesIntent intent;
  if (value.className != kClassName || !value.parameters.contains(kBtdevice)) return intent;
  const QVariant list = value.parameters.value(kBtdevice);
  if (list.metaType().id() != QMetaType::QVariantList) return intent;
  QList<BluetoothDevices> devices;
  for (const QVariant& v : list.toList()) {
    const std::optional<BluetoothDevices> d = BluetoothDevices::decode(v);
    // One malformed device drops the entire choice: `btdevice` is assigned only after the loop, so
    // the intent returned here is still without one.
    if (!d) return intent;
    devices.append(*d);
  }
  intent.btdevice = devices;
  return intent;
}
