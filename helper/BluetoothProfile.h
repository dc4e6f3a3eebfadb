#pragma once
// The helper's Bluetooth reply: one entry per BlueZ device that has a Battery1,
// under its address ("aa-bb-cc-dd-ee-ff"), with "batteryLevel" its Percentage
// and "batteryLevelCase", "batteryLevelLeft", "batteryLevelRight" 0 (BlueZ
// knows no part levels; the model ignores helper values of 0).
#include <QVariantMap>

namespace tv {
class BlueZClient;
}

namespace helper {
QVariantMap bluetoothProfile(const tv::BlueZClient& bluez);
}
