/*
 * Turns each matching folder under class/power_supply into one record by reading small text
 * attributes from it. Nothing is cached: a call reads the files afresh. A missing attribute leaves
 * its field empty or at a fallback value while the entry stays in the list, so callers must check
 * the fields they use.
 */
#include "common/services/YRBluetoothHIDBatteries.h"

#include "platform/core/Paths.h"
#include "platform/desktop/BluetoothAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// A file that cannot be opened and an empty one both give an empty array; trimming drops the
// closing newline.
QByteArray attribute(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(4096).trimmed();
}

// "hid-aa:bb:cc:dd:ee:ff-battery" (the kernel writes the HID unique id, which
// for Bluetooth is the address) to "aa-bb-cc-dd-ee-ff".
QString addressOf(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^hid-([0-9a-fA-F]{2}(?:[:-][0-9a-fA-F]{2}){5})-battery$"));
  const auto m = re.match(name);
  if (!m.hasMatch()) return {};
  return tv::bluetooth::normalizedAddress(m.captured(1));
}

bool isBluetoothBus(const QByteArray& uevent) {
  for (const QByteArray& line : uevent.split('\n')) {
    if (!line.startsWith("HID_ID=")) continue;
    // HID_ID=0005:00000001:00000002 leaves 0005 here, which reads as 5 in hexadecimal. The first
    // HID_ID line decides.
    const QByteArray bus = line.mid(7).split(':').value(0);
    bool ok = false;
    return bus.toUInt(&ok, 16) == 5 && ok;
  }
  return false;
}

}  // namespace

QList<YRHIDBattery> YRBluetoothHIDBatteries::read() { return read(tv::paths::sysRoot()); }

QList<YRHIDBattery> YRBluetoothHIDBatteries::read(const QString& sysRoot) {
  QList<YRHIDBattery> out;
  const QDir dir(sysRoot + QStringLiteral("/class/power_supply"));
  const QStringList names =
      dir.entryList({QStringLiteral("hid-*-battery")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    const QString base = dir.filePath(name);
    YRHIDBattery b;
    b.name = name;
    b.address = addressOf(name);
    b.product = QString::fromUtf8(attribute(base + QStringLiteral("/model_name")));
    b.scope = QString::fromUtf8(attribute(base + QStringLiteral("/scope")));
    bool ok = false;
    const int capacity = attribute(base + QStringLiteral("/capacity")).toInt(&ok);
    // Empty or non-numeric text fails the conversion; -1 keeps that apart from a real 0 percent.
    b.capacity = ok ? capacity : -1;
    b.bluetooth = isBluetoothBus(attribute(base + QStringLiteral("/device/uevent")));
    out.append(b);
  }
  return out;
}
