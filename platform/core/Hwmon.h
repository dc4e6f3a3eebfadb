#pragma once
// The kernel's hardware monitors under /sys/class/hwmon: what the sensor helper
// reads its temperatures and fans from, and what tells the application whether
// the machine has a fan to show at all.
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

namespace tv::hwmon {

// The monitor folders (hwmonN) of `sysRoot`'s class/hwmon, by name.
QStringList chipFolders(const QString& sysRoot);
// The numbers of one kind of input ("temp", "fan") a monitor folder holds
// (`<kind>N_input`), in ascending order.
QList<int> inputs(const QDir& chip, const QString& kind);
// The trimmed text of a small sysfs file; empty when it cannot be read.
QString readText(const QString& path);
// A number file; false when it cannot be read (a sensor that is asleep answers
// with an error).
bool readNumber(const QString& path, qint64* out);
// Whether any monitor answers a fan speed: a machine without one has no fans
// to show, whatever its model.
bool hasFanReading(const QString& sysRoot);

}  // namespace tv::hwmon
