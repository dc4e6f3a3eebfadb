/*
 * Builds the battery reply afresh on each call, in one pass over the client's device list.
 */
#include "helper/BluetoothProfile.h"

#include "platform/desktop/BlueZClient.h"

namespace helper {

QVariantMap bluetoothProfile(const tv::BlueZClient& bluez) {
  QVariantMap out;
  for (const tv::BlueZDevice& d : bluez.devices()) {
    // Without an address a device has no key of its own; several would overwrite each other under
    // the empty one.
    if (!d.hasBattery() || d.address.isEmpty()) continue;
    out.insert(d.address, QVariantMap{{QStringLiteral("batteryLevel"), qint64(d.battery)},
                                      {QStringLiteral("batteryLevelCase"), qint64(0)},
                                      {QStringLiteral("batteryLevelLeft"), qint64(0)},
                                      {QStringLiteral("batteryLevelRight"), qint64(0)}});
  }
  return out;
}

}  // namespace helper
