/*
 * Builds one graphics card's figures from two property dictionaries and tells whether a device and
 * an accelerator belong together. The constructor reads name, path and vendor first, then takes
 * memory figures from several keys in order of preference, with -1 marking one not found.
 * valuesOkay derives a missing third figure and judges the result. When it refuses, the gart
 * figures of the statistics, if there are any, replace all three, and after a second refusal they
 * become 0.
 */
#include "common/services/XRGGraphicsCard.h"

#include "common/services/YRGPUInfo.h"
#include "platform/core/PropertyList.h"

namespace {

bool isNumber(const QVariant& v) { return tv::plist::kindOf(v) == tv::plist::Kind::Number; }

qint64 numberOr(const QVariantMap& map, const QString& key, qint64 fallback) {
  const QVariant v = map.value(key);
  return isNumber(v) ? v.toLongLong() : fallback;
}

}  // namespace

bool XRGGraphicsCard::matchingPCIDevice(const QVariantMap& pciDevice, const QVariantMap& accelerator) {
  const quint32 vendor = YRGPUInfoConvenience::dataToUInt32(pciDevice.value(QStringLiteral("vendor-id")));
  const quint32 device = YRGPUInfoConvenience::dataToUInt32(pciDevice.value(QStringLiteral("device-id")));
  if (vendor == 0xFFFF) return false;
  QVariant match = accelerator.value(QStringLiteral("IOPCIMatch"));
  if (!match.isValid()) match = accelerator.value(QStringLiteral("IOPCIPrimaryMatch"));
  // An accelerator that names no device matches none.
  if (tv::plist::kindOf(match) != tv::plist::Kind::String) return false;
  const QString text = match.toString().toUpper();
  if (device != 0xFFFF) {
    // The device id fills the upper 16 bits: device 0x1C82 with vendor 0x10DE gives 1C8210DE. The
    // hex text has no leading zeros, so a padded number in the match text still contains it.
    const quint32 id = device * 65536u + vendor;
    return text.contains(QString::number(id, 16).toUpper());
  }
  // Without a device id the vendor must close a number: 10DE counts at the end of the text or
  // before a space, not when more digits follow.
  const QString hex = QString::number(vendor, 16).toUpper();
  return text.contains(hex + QLatin1Char(' ')) || text.endsWith(hex);
}

XRGGraphicsCard::XRGGraphicsCard(const QVariantMap& pci, const QVariantMap& accel, QObject* parent)
    : QObject(parent) {
  QByteArray model = pci.value(QStringLiteral("model")).toByteArray();
  while (model.endsWith('\0')) model.chop(1);
  fullCardName_ = QString::fromUtf8(model);

  const QVariant acpi = pci.value(QStringLiteral("acpi-path"));
  if (tv::plist::kindOf(acpi) == tv::plist::Kind::String) {
    acpiPath_ = acpi.toString();
  } else if (!acpi.isValid()) {
    // Reached only when acpi-path is missing; one of another kind leaves the path empty.
    const QVariant control = pci.value(QStringLiteral("attached-gpu-control-path"));
    if (tv::plist::kindOf(control) == tv::plist::Kind::String) acpiPath_ = control.toString();
  }

  const QVariant vendorId = pci.value(QStringLiteral("vendor-id"));
  if (tv::plist::kindOf(vendorId) == tv::plist::Kind::Data && vendorId.toByteArray().size() >= 4)
    vendor_ = YRGPUInfoConvenience::dataToUInt32(vendorId);

  // The totalMB values are multiplied up to bytes, so 2048 becomes 2147483648; ATY,memsize is
  // taken as it is.
  const QString totalMB = QStringLiteral("VRAM,totalMB");
  if (isNumber(accel.value(totalMB)))
    totalVRAM_ = accel.value(totalMB).toLongLong() * 1048576;
  else if (isNumber(pci.value(totalMB)))
    totalVRAM_ = pci.value(totalMB).toLongLong() * 1048576;
  else if (isNumber(pci.value(QStringLiteral("ATY,memsize"))))
    totalVRAM_ = pci.value(QStringLiteral("ATY,memsize")).toLongLong();
  else
    totalVRAM_ = -1;

  const QVariant statsValue = accel.value(QStringLiteral("PerformanceStatistics"));
  const bool hasStats = tv::plist::kindOf(statsValue) == tv::plist::Kind::Dictionary;
  const QVariantMap stats = statsValue.toMap();
  if (hasStats) {
    const QString util = QStringLiteral("Device Utilization %");
    const QString unit0 = QStringLiteral("Device Unit 0 Utilization %");
    // This figure is scaled down by integer division: 450000000 becomes 45. A key that is present
    // without a number gives 0, no key at all -1.
    const QString core = QStringLiteral("GPU Core Utilization");
    if (stats.contains(util))
      deviceUtilization_ = numberOr(stats, util, 0);
    else if (stats.contains(unit0))
      deviceUtilization_ = numberOr(stats, unit0, 0);
    else if (stats.contains(core))
      deviceUtilization_ = numberOr(stats, core, 0) / 10000000;
    else
      deviceUtilization_ = -1;
    freeVRAM_ = numberOr(stats, QStringLiteral("vramFreeBytes"), -1);
    usedVRAM_ = numberOr(stats, QStringLiteral("vramUsedBytes"), -1);
    cpuWait_ = numberOr(stats, QStringLiteral("hardwareWaitTime"), 0);
    const bool usedPlausible = usedVRAM_ > 0 && usedVRAM_ <= totalVRAM_;
    const bool freePlausible = freeVRAM_ > 0 && freeVRAM_ <= totalVRAM_;
    // With neither figure between 1 and the total, used memory comes from another key and free is
    // marked unknown, so that valuesOkay computes it.
    if (!usedPlausible && !freePlausible) {
      usedVRAM_ = numberOr(stats, QStringLiteral("inUseVidMemoryBytes"), -1);
      freeVRAM_ = -1;
    }
  }
  if (!valuesOkay()) {
    if (hasStats) {
      freeVRAM_ = numberOr(stats, QStringLiteral("gartFreeBytes"), -1);
      usedVRAM_ = numberOr(stats, QStringLiteral("gartUsedBytes"), -1);
      totalVRAM_ = numberOr(stats, QStringLiteral("gartSizeBytes"), -1);
    }
    if (!valuesOkay()) totalVRAM_ = usedVRAM_ = freeVRAM_ = 0;
  }
}

// Also changes the fields: total 2048 and used 512 give free 1536. When used or free is 0 and the
// other unknown, the gap is filled but the result is false.
bool XRGGraphicsCard::valuesOkay() {
  const bool total = totalVRAM_ != -1, used = usedVRAM_ != -1, free = freeVRAM_ != -1;
  auto usedInRange = [this] { return usedVRAM_ >= 0 && usedVRAM_ <= totalVRAM_; };
  if (used && free && !total) {
    totalVRAM_ = usedVRAM_ + freeVRAM_;
    return usedInRange();
  }
  if (total && free && !used) {
    const bool freeKnown = freeVRAM_ != 0;
    if (freeKnown) {
      usedVRAM_ = totalVRAM_ - freeVRAM_;
    } else {
      usedVRAM_ = 0;
      freeVRAM_ = totalVRAM_;
    }
    return freeKnown && usedInRange();
  }
  if (total && used && !free) {
    const bool usedKnown = usedVRAM_ != 0;
    freeVRAM_ = usedKnown ? totalVRAM_ - usedVRAM_ : totalVRAM_;
    return usedKnown && usedInRange();
  }
  if (total && used && free) return usedInRange();
  return false;
}

QString XRGGraphicsCard::vendorString() const { return YRGPUInfoConvenience::vendorStringFor(vendor_); }
