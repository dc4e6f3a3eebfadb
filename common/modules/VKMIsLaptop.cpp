#include "common/modules/VKMIsLaptop.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace {

// The first line of a sysfs attribute, trimmed; null when it cannot be read.
QString readAttribute(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.read(256)).section(u'\n', 0, 0).trimmed();
}

}  // namespace

bool VKMIsLaptop::isHardwareLaptop() { return isHardwareLaptop(tv::paths::sysRoot()); }

bool VKMIsLaptop::isHardwareLaptop(const QString& sysRoot) {
  const QDir dir(sysRoot + QStringLiteral("/class/power_supply"));
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
    const QString base = dir.filePath(name) + u'/';
    if (readAttribute(base + QStringLiteral("type")) != QStringLiteral("Battery")) continue;
    // A peripheral's battery (a mouse, a headset) is not the machine's.
    if (readAttribute(base + QStringLiteral("scope")) == QStringLiteral("Device")) continue;
    // The kernel counts a battery without a "present" attribute as present.
    const QString present = readAttribute(base + QStringLiteral("present"));
    if (!present.isNull() && present.toInt() == 0) continue;
    return true;
  }
  return false;
}

bool VKMIsLaptop::isHardwareHaveFans() { return isHardwareHaveFans(tv::paths::sysRoot()); }

bool VKMIsLaptop::isHardwareHaveFans(const QString& sysRoot) {
  const QString name = getPlatformName(sysRoot);
  return !(name == QStringLiteral("MacBookAir10,1") || name == QStringLiteral("MacBook8,1") ||
           name == QStringLiteral("MacBook9,1") || name == QStringLiteral("MacBook10,1"));
}

bool VKMIsLaptop::isItM1() { return QSysInfo::currentCpuArchitecture().startsWith(QStringLiteral("arm")); }

QString VKMIsLaptop::getPlatformName() { return getPlatformName(tv::paths::sysRoot()); }

QString VKMIsLaptop::getPlatformName(const QString& sysRoot) {
  QFile f(sysRoot + QStringLiteral("/class/dmi/id/product_name"));
  if (!f.open(QIODevice::ReadOnly)) return {};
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
