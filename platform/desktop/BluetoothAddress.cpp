/*
 * Trims, lower-cases and dashes an address without checking its form; empty stays empty.
 */
#include "platform/desktop/BluetoothAddress.h"

namespace tv::bluetooth {

QString normalizedAddress(const QString& address) {
  QString a = address.trimmed().toLower();
  a.replace(QLatin1Char(':'), QLatin1Char('-'));
  return a;
}

}  // namespace tv::bluetooth
