#pragma once
// A Bluetooth device's address in the one form the system keys devices by:
// lower case, its bytes joined by '-' ("AA:BB:CC:DD:EE:FF" and
// "aa-bb-cc-dd-ee-ff" are the same device).
#include <QString>

namespace tv::bluetooth {

QString normalizedAddress(const QString& address);

}  // namespace tv::bluetooth
