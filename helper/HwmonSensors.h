#pragma once
// The sensor dictionary the helper answers with: every temperature and fan
// input of /sys/class/hwmon, one entry each ("type", "title", "unit", "value",
// "maxvalue", "minvalue"). Processor package and core temperatures are keyed
// with the processor sensor keys the temperature module looks for ("TC0P",
// "TC0C", ...); every other input by chip, device and input name.
#include <QString>
#include <QVariant>

namespace helper {

QVariantMap hwmonSensors(const QString& sysRoot);

}  // namespace helper
