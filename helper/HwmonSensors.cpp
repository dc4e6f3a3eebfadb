#include "helper/HwmonSensors.h"

#include "platform/core/Hwmon.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <tuple>
#include <vector>

namespace helper {
namespace {

using tv::hwmon::inputs;
using tv::hwmon::readNumber;
using tv::hwmon::readText;

double limit(const QString& base, std::initializer_list<const char*> suffixes, double scale) {
  for (const char* s : suffixes) {
    qint64 v = 0;
    if (readNumber(base + QLatin1String(s), &v)) return static_cast<double>(v) / scale;
  }
  return 0;
}

// The processor sensor keys, in the order cores are given them.
QStringList coreKeys() {
  QStringList keys;
  for (int i = 0; i <= 8; ++i) keys << QStringLiteral("TC%1C").arg(i);
  const QString hex = QStringLiteral("0123456789abcdef");
  for (QChar c : hex) keys << QStringLiteral("Tp%1i").arg(c);
  for (QChar c : hex) keys << QStringLiteral("Te%1i").arg(c);
  return keys;
}

bool isProcessorChip(const QString& chip) {
  return chip == QLatin1String("coretemp") || chip == QLatin1String("k10temp") || chip == QLatin1String("zenpower") ||
         chip.startsWith(QLatin1String("cpu"));
}

// One hwmon folder, named for what it measures rather than for its hwmonN
// number, which the kernel hands out in probe order and may change at boot.
struct Chip {
  QString folder;  // hwmonN
  QString name;    // the chip's name file; empty when it has none
  QString device;  // the canonical path of its device; empty without one
  int number = 0;  // N, the last tie-breaker only
};

}  // namespace

QVariantMap hwmonSensors(const QString& sysRoot) {
  QVariantMap sensors;
  const QDir root(sysRoot + QStringLiteral("/class/hwmon"));
  std::vector<Chip> chips;
  for (const QString& hwmon : tv::hwmon::chipFolders(sysRoot)) {
    const QDir dir(root.filePath(hwmon));
    chips.push_back({hwmon, readText(dir.filePath(QStringLiteral("name"))),
                     QFileInfo(dir.filePath(QStringLiteral("device"))).canonicalFilePath(), hwmon.mid(5).toInt()});
  }
  // Processor keys go to chips in the order of their names and devices, so a
  // renumbering of the hwmon folders changes no key.
  std::sort(chips.begin(), chips.end(), [](const Chip& a, const Chip& b) {
    return std::tie(a.name, a.device, a.number) < std::tie(b.name, b.device, b.number);
  });
  const QStringList cores = coreKeys();
  int nextCore = 0;
  int nextPackage = 0;

  for (const Chip& c : chips) {
    const QDir dir(root.filePath(c.folder));
    // Chip names repeat (two drives are both "nvme"): the device tells them
    // apart, and unlike hwmonN it keeps its name from one boot to the next. A
    // chip without a name goes by its device; by hwmonN only without either.
    const QString deviceName = QFileInfo(c.device).fileName();
    const QString chip = !c.name.isEmpty() ? c.name : !deviceName.isEmpty() ? deviceName : c.folder;
    const QString prefix = deviceName.isEmpty() || c.name.isEmpty() ? chip : chip + QLatin1Char('@') + deviceName;
    const bool processor = isProcessorChip(chip);

    for (int n : inputs(dir, QStringLiteral("temp"))) {
      const QString base = dir.filePath(QStringLiteral("temp%1_").arg(n));
      qint64 milli = 0;
      if (!readNumber(base + QStringLiteral("input"), &milli)) continue;
      const QString label = readText(base + QStringLiteral("label"));
      QString key = QStringLiteral("%1:temp%2").arg(prefix).arg(n);
      QString title = label.isEmpty() ? QStringLiteral("%1 %2").arg(chip).arg(n) : label;
      if (processor) {
        const QString l = label.toLower();
        if (l.startsWith(QLatin1String("package id")) || l == QLatin1String("tctl") ||
            (label.isEmpty() && chip.startsWith(QLatin1String("cpu")))) {
          if (nextPackage < 2) key = QStringLiteral("TC%1P").arg(nextPackage++);
        } else if (l == QLatin1String("tdie")) {
          key = QStringLiteral("TC0D");
        } else if (l.startsWith(QLatin1String("core")) || l.startsWith(QLatin1String("tccd"))) {
          if (nextCore < cores.size()) key = cores[nextCore++];
        }
        title = QStringLiteral("CPU ") + (label.isEmpty() ? QString::number(n) : label);
      }
      if (sensors.contains(key)) key = QStringLiteral("%1:temp%2").arg(prefix).arg(n);
      sensors.insert(key, QVariantMap{
                              {QStringLiteral("type"), QStringLiteral("temperature")},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("unit"), QStringLiteral("°C")},
                              {QStringLiteral("value"), static_cast<double>(milli) / 1000.0},
                              {QStringLiteral("maxvalue"), limit(base, {"max", "crit"}, 1000.0)},
                              {QStringLiteral("minvalue"), limit(base, {"min"}, 1000.0)},
                          });
    }
    for (int n : inputs(dir, QStringLiteral("fan"))) {
      const QString base = dir.filePath(QStringLiteral("fan%1_").arg(n));
      qint64 rpm = 0;
      if (!readNumber(base + QStringLiteral("input"), &rpm)) continue;
      const QString label = readText(base + QStringLiteral("label"));
      sensors.insert(QStringLiteral("%1:fan%2").arg(prefix).arg(n),
                     QVariantMap{
                         {QStringLiteral("type"), QStringLiteral("fans")},
                         {QStringLiteral("title"), label.isEmpty() ? QStringLiteral("Fan %1").arg(n) : label},
                         {QStringLiteral("unit"), QStringLiteral("rpm")},
                         {QStringLiteral("value"), static_cast<double>(rpm)},
                         {QStringLiteral("maxvalue"), limit(base, {"max"}, 1.0)},
                         {QStringLiteral("minvalue"), limit(base, {"min"}, 1.0)},
                     });
    }
  }
  return sensors;
}

}  // namespace helper
