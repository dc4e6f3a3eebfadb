/*
 * Answers questions about the machine's hardware from the files under a sysfs root, except for the
 * processor, which is asked of YRSystemInfo. Each overload without a root passes the system's own
 * to the one that takes it. The fan answer builds on the model name, which is read from DMI and
 * cleaned before it is compared.
 */
#include "common/modules/VKMIsLaptop.h"

#include "common/services/YRPowerSupply.h"
#include "common/services/YRSystemInfo.h"
#include "platform/core/Hwmon.h"
#include "platform/core/Paths.h"

#include <QFile>

bool VKMIsLaptop::isHardwareLaptop() { return isHardwareLaptop(tv::paths::sysRoot()); }

bool VKMIsLaptop::isHardwareLaptop(const QString& sysRoot) {
  return !YRPowerSupply::systemBatteryName(sysRoot).isEmpty();
}

bool VKMIsLaptop::isHardwareHaveFans() { return isHardwareHaveFans(tv::paths::sysRoot()); }

bool VKMIsLaptop::isHardwareHaveFans(const QString& sysRoot) {
  // The name decides first: a listed model has no fans even if a sensor reports a speed.
  if (!fanlessModel(sysRoot).isEmpty()) return false;
  // Most machines of any model have no fan the kernel can read (virtual
  // machines, many laptops): without a reading the fans module shows nothing.
  return tv::hwmon::hasFanReading(sysRoot);
}

QString VKMIsLaptop::fanlessModel() { return fanlessModel(tv::paths::sysRoot()); }

QString VKMIsLaptop::fanlessModel(const QString& sysRoot) {
  const QString name = getPlatformName(sysRoot);
  // Exact comparison works because the cleaning has already dropped the line break that ends a
  // sysfs value.
  if (name == QStringLiteral("MacBookAir10,1") || name == QStringLiteral("MacBook8,1") ||
      name == QStringLiteral("MacBook9,1") || name == QStringLiteral("MacBook10,1"))
    return name;
  return {};
}

bool VKMIsLaptop::isItM1() { return YRSystemInfo::isARM(); }

QString VKMIsLaptop::getPlatformName() { return getPlatformName(tv::paths::sysRoot()); }

QString VKMIsLaptop::getPlatformName(const QString& sysRoot) {
  QFile f(sysRoot + QStringLiteral("/class/dmi/id/product_name"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // At most 256 bytes are read. Latin-1 turns each byte into one character, so a byte outside
  // ASCII is dropped without harming its neighbours.
  return cleanPlatformName(QString::fromLatin1(f.read(256)));
}

QString VKMIsLaptop::cleanPlatformName(const QString& name) {
  if (name.isNull()) return {};
  QString out;
  out.reserve(name.size());
  for (const QChar c : name)
    if (c.unicode() >= 32 && c.unicode() <= 126) out.append(c);
  return out;
}
