/*
 * Builds a table of graphics processors from two lists of property dictionaries, one for PCI
 * devices and one for accelerators. On Linux the lists come from a scan of the card folders, which
 * also resolves model names through a cached search of the PCI database. The table's constructor
 * runs one refresh. Each refresh calls the provider, pairs PCI devices with accelerators, and
 * writes one entry per pair into a member map that persists between calls. Accelerators with
 * Apple's vendor number skip the pairing and are converted separately. Only the name cache is
 * guarded by a mutex; the table itself has no lock.
 */
#include "common/services/YRGPUInfo.h"

#include "common/services/XRGGraphicsCard.h"
#include "common/services/YRProcRead.h"
#include "common/services/YRSystemInfo.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <memory>
#include <mutex>

// The spelling matters beyond display: gpuCoresInformation compares the result with "Apple" to
// decide which accelerators skip the PCI pairing.
QString YRGPUInfoConvenience::vendorStringFor(quint32 vendor) {
  switch (vendor) {
    case 0x1002: return QStringLiteral("AMD");
    case 0x106B: return QStringLiteral("Apple");
    case 0x10DE: return QStringLiteral("nVidia");
    case 0x8086: return QStringLiteral("Intel");
    default: return QStringLiteral("Undefined");
  }
}

// The 0xFFFF returned on failure matches no vendor above, so a missing or short vendor number ends
// up as "Undefined". uint32Data below writes the same four-byte form.
quint32 YRGPUInfoConvenience::dataToUInt32(const QVariant& value) {
  if (tv::plist::kindOf(value) != tv::plist::Kind::Data) return 0xFFFF;
  const QByteArray bytes = value.toByteArray();
  if (bytes.size() < 4) return 0xFFFF;
  quint32 v = 0;
  std::memcpy(&v, bytes.constData(), 4);
  return v;
}

bool YRGPUInfoConvenience::isItM1() { return YRSystemInfo::isARM(); }

QVariantMap YRGPUInfoM1::gpuM1CoresInformation(const QList<QVariantMap>& accelerators) {
  QVariantMap result;
  // A missing statistic, or one that is not a number, counts as 0 here, so the memory and
  // utilisation keys are present whenever the dictionary itself is.
  auto number = [](const QVariantMap& m, const QString& key) {
    const QVariant v = m.value(key);
    return tv::plist::kindOf(v) == tv::plist::Kind::Number ? v.toLongLong() : 0;
  };
  for (const QVariantMap& accel : accelerators) {
    QVariantMap entry;
    const QVariant model = accel.value(QStringLiteral("model"));
    if (tv::plist::kindOf(model) == tv::plist::Kind::String) entry.insert(QStringLiteral("vendorFullName"), model);
    entry.insert(QStringLiteral("vendorID"), YRGPUInfoConvenience::vendorStringFor(YRGPUInfoConvenience::dataToUInt32(
                                                 accel.value(QStringLiteral("vendor-id")))));
    const QVariant stats = accel.value(QStringLiteral("PerformanceStatistics"));
    if (tv::plist::kindOf(stats) == tv::plist::Kind::Dictionary) {
      const QVariantMap s = stats.toMap();
      const qint64 alloc = number(s, QStringLiteral("Alloc system memory"));
      const qint64 inUse = number(s, QStringLiteral("In use system memory"));
      entry.insert(QStringLiteral("deviceUtilization"), number(s, QStringLiteral("Device Utilization %")));
      entry.insert(QStringLiteral("totalVRAM"), alloc);
      // Free is what was allocated but is not in use: 1000 allocated with 400 in use gives 600.
      entry.insert(QStringLiteral("freeVRAM"), alloc - inUse);
    }
    const QVariant name = accel.value(QStringLiteral("IONameMatched"));
    // Accelerators without a matched name share this one key, so at most one of them survives the
    // comparison below.
    const QString key = name.isValid() ? name.toString() : QStringLiteral("M1NotIdentifiedYet");
    // Of two accelerators under one key the busier stays, the later on a tie.
    if (result.contains(key)) {
      const qint64 stored = result.value(key).toMap().value(QStringLiteral("deviceUtilization")).toLongLong();
      // An entry without statistics has no utilisation value and reads as 0, so it gives way to
      // whichever accelerator comes later under the same key.
      if (entry.value(QStringLiteral("deviceUtilization")).toLongLong() >= stored) result.insert(key, entry);
    } else {
      result.insert(key, entry);
    }
  }
  return result;
}

// ---- Linux: /sys/class/drm and pci.ids ----

QString YRGPUInfoDRM::defaultPciIdsPath() { return QStringLiteral("/usr/share/misc/pci.ids"); }

namespace {
// What a file looked like when a lookup in it found nothing.
struct FileStamp {
  bool exists = false;
  qint64 size = -1;
  qint64 modifiedMs = -1;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}
}  // namespace

QString YRGPUInfoDRM::modelName(const QString& pciIdsPath, quint32 vendor, quint32 device) {
  // The database is large (over a megabyte): a name found is kept for good.
  // A device it does not list (or no database yet) is looked up again only
  // once the file has changed, so a refresh costs a stat, not a read.
  static std::mutex mutex;
  static QHash<QString, QString> found;
  static QHash<QString, FileStamp> missed;
  // Vendor and device are padded to four hex digits, as in "1002:73bf". The path is part of the
  // key, so results from different databases stay apart.
  const QString key = QStringLiteral("%1|%2:%3").arg(pciIdsPath).arg(vendor, 4, 16, QLatin1Char('0')).arg(device, 4, 16, QLatin1Char('0'));
  FileStamp stamp;
  {
    // The lock covers only the cache lookup and is released before the file is read. Two threads
    // may therefore search for the same device at once; each then stores its own result under the
    // lock.
    std::lock_guard lock(mutex);
    if (auto it = found.constFind(key); it != found.constEnd()) return *it;
    // Only a lookup that may read needs the stamp: a name found costs nothing.
    stamp = stampOf(pciIdsPath);
    // A database that does not exist has the default stamp, so its absence is remembered too,
    // until the file appears.
    if (auto it = missed.constFind(key); it != missed.constEnd() && *it == stamp) return QString();
  }
  QString name;
  QFile file(pciIdsPath);
  if (file.open(QIODevice::ReadOnly)) {
    // The database writes its numbers as four lowercase hex digits, so the search text must have
    // the same width and case: 0x2 becomes "0002".
    const QByteArray vendorHex = QByteArray::number(vendor, 16).rightJustified(4, '0');
    const QByteArray deviceHex = QByteArray::number(device, 16).rightJustified(4, '0');
    bool inVendor = false;
    while (!file.atEnd()) {
      const QByteArray line = file.readLine();
      if (line.isEmpty() || line.startsWith('#')) continue;
      // Indentation gives the level: no tab is a vendor, one tab a device of that vendor, two tabs
      // a subsystem of that device.
      if (line[0] != '\t') {
        if (inVendor) break;  // the next vendor: the device is not listed
        inVendor = line.startsWith(vendorHex + ' ');
        continue;
      }
      // For "\t73bf  Navi 21" the digits occupy positions 1 to 4 and the name is what follows from
      // position 5, trimmed. The second-tab test keeps subsystem lines from being taken for
      // devices.
      if (inVendor && line.size() > 6 && line[1] != '\t' && line.mid(1, 4) == deviceHex) {
        name = QString::fromUtf8(line.mid(5).trimmed());
        break;
      }
    }
  }
  std::lock_guard lock(mutex);
  if (name.isEmpty()) {
    // The stamp from before the read: a file changed meanwhile is read again.
    missed.insert(key, stamp);
  } else {
    found.insert(key, name);
    missed.remove(key);
  }
  return name;
}

namespace {
// Returns -1 for an unreadable, empty or non-numeric file. Callers treat anything negative as
// absent, while 0 remains a real reading.
qint64 readNumber(const QString& path) {
  const std::string line = yrread::readLine(path.toStdString());
  if (line.empty()) return -1;
  bool ok = false;
  const qint64 v = QString::fromStdString(line).trimmed().toLongLong(&ok, 0);  // "0x1002" or "1234"
  return ok ? v : -1;
}

// The inverse of dataToUInt32: both copy in the machine's byte order, so the number survives the
// round trip.
QByteArray uint32Data(quint32 v) {
  QByteArray bytes(4, '\0');
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}
}  // namespace

YRGPUDevices YRGPUInfoDRM::devices(const QString& sysRoot, const QString& pciIdsPath) {
  YRGPUDevices out;
  out.appleSilicon = YRGPUInfoConvenience::isItM1();
  const QDir drm(sysRoot + QStringLiteral("/class/drm"));
  // The anchors admit "card0" but not connector entries such as "card0-DP-1", which belong to a
  // card already listed.
  static const QRegularExpression card(QStringLiteral("^card\\d+$"));
  QStringList seen;
  const QStringList entries = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& name : entries) {
    if (!card.match(name).hasMatch()) continue;
    const QString dev = drm.filePath(name) + QStringLiteral("/device");
    const qint64 vendor = readNumber(dev + QStringLiteral("/vendor"));
    const qint64 device = readNumber(dev + QStringLiteral("/device"));
    if (vendor < 0 || vendor > 0xFFFF) continue;  // not a PCI device
    // The PCI slot ("0000:03:00.0") is the card's stable name.
    QString slot;
    QFile uevent(dev + QStringLiteral("/uevent"));
    if (uevent.open(QIODevice::ReadOnly)) {
      // The prefix is 14 characters long, so the slot starts at position 14.
      for (const QByteArray& line : uevent.readAll().split('\n'))
        if (line.startsWith("PCI_SLOT_NAME=")) slot = QString::fromUtf8(line.mid(14).trimmed());
    }
    // Without a slot in uevent, the name of the folder that the device link resolves to is used.
    // If that is empty as well, the card is skipped, since it would have no key.
    if (slot.isEmpty()) slot = QFileInfo(QFileInfo(dev).canonicalFilePath()).fileName();
    if (slot.isEmpty() || seen.contains(slot)) continue;
    seen.append(slot);

    QVariantMap pci;
    pci.insert(QStringLiteral("vendor-id"), uint32Data(static_cast<quint32>(vendor)));
    if (device >= 0) pci.insert(QStringLiteral("device-id"), uint32Data(static_cast<quint32>(device)));
    // The name goes in as bytes, not as a string, because gpuCoresInformation drops a PCI device
    // whose model is not data.
    pci.insert(QStringLiteral("model"),
               modelName(pciIdsPath, static_cast<quint32>(vendor), static_cast<quint32>(device < 0 ? 0 : device)).toUtf8());
    pci.insert(QStringLiteral("acpi-path"), slot);

    QVariantMap accel;
    accel.insert(QStringLiteral("vendor-id"), uint32Data(static_cast<quint32>(vendor)));
    // The device number fills the upper 16 bits and the vendor the lower: device 0x73BF of vendor
    // 0x1002 gives "0x73bf1002". An unreadable device number becomes 0xFFFF.
    const quint32 id = static_cast<quint32>(device < 0 ? 0xFFFF : device) * 65536u + static_cast<quint32>(vendor);
    accel.insert(QStringLiteral("IOPCIMatch"), QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0')));
    // What the driver exposes (amdgpu: busy percent and VRAM); statistics a
    // driver keeps to itself stay unknown rather than zero.
    QVariantMap stats;
    const qint64 busy = readNumber(dev + QStringLiteral("/gpu_busy_percent"));
    const qint64 total = readNumber(dev + QStringLiteral("/mem_info_vram_total"));
    const qint64 used = readNumber(dev + QStringLiteral("/mem_info_vram_used"));
    if (busy >= 0) stats.insert(QStringLiteral("Device Utilization %"), busy);
    // The total in bytes, exact as the free figure is (whole MiB would cut it).
    if (total > 0) pci.insert(QStringLiteral("ATY,memsize"), total);
    if (used >= 0) stats.insert(QStringLiteral("vramUsedBytes"), used);
    // The two figures come from separate reads, so the difference is stored only when it cannot be
    // negative.
    if (total > 0 && used >= 0 && used <= total) stats.insert(QStringLiteral("vramFreeBytes"), total - used);
    accel.insert(QStringLiteral("PerformanceStatistics"), stats);
    // Both lists grow together, so a card has the same index in each, and the pairing in
    // gpuCoresInformation tries equal indexes first.
    out.pciDevices.append(pci);
    out.accelerators.append(accel);
  }
  return out;
}

// ---- the table ----

YRGPUInfo::YRGPUInfo(QObject* parent)
    : YRGPUInfo([] { return YRGPUInfoDRM::devices(tv::paths::sysRoot(), YRGPUInfoDRM::defaultPciIdsPath()); },
                parent) {}

YRGPUInfo::YRGPUInfo(Provider provider, QObject* parent) : QObject(parent), provider_(std::move(provider)) {
  // Fills the table before the constructor returns, so gpuData and numGPUs are usable at once.
  gpuCoresInformation();
}

const QVariantMap& YRGPUInfo::gpuCoresInformation() {
  const YRGPUDevices devices = provider_ ? provider_() : YRGPUDevices{};
  QList<QVariantMap> apple, accels;
  for (const QVariantMap& a : devices.accelerators) {
    const QVariant vendor = a.value(QStringLiteral("vendor-id"));
    // Accelerators set aside here reach the table only through the appleSilicon branch at the end.
    if (vendor.isValid() &&
        YRGPUInfoConvenience::vendorStringFor(YRGPUInfoConvenience::dataToUInt32(vendor)) == QLatin1String("Apple"))
      apple.append(a);
    else
      accels.append(a);
  }
  QList<QVariantMap> pcis;
  for (const QVariantMap& p : devices.pciDevices)
    if (tv::plist::kindOf(p.value(QStringLiteral("model"))) == tv::plist::Kind::Data) pcis.append(p);

  std::vector<std::unique_ptr<XRGGraphicsCard>> cards;
  std::vector<bool> pciUsed(pcis.size(), false), accelUsed(accels.size(), false);
  // Bounds the first pass so that index i is valid in both lists. PCI devices beyond it wait for
  // the second pass.
  const qsizetype pairs = std::min(pcis.size(), accels.size());
  for (qsizetype i = 0; i < pairs; ++i) {
    qsizetype found = -1;
    // The accelerator at the same index is preferred, then the first unused one that matches. With
    // two cards listed in opposite orders, device 0 takes accelerator 1 and device 1 takes
    // accelerator 0.
    if (XRGGraphicsCard::matchingPCIDevice(pcis[i], accels[i]) && !accelUsed[i]) {
      found = i;
    } else {
      for (qsizetype j = 0; j < accels.size(); ++j)
        if (!accelUsed[j] && XRGGraphicsCard::matchingPCIDevice(pcis[i], accels[j])) {
          found = j;
          break;
        }
    }
    if (found < 0) continue;
    cards.push_back(std::make_unique<XRGGraphicsCard>(pcis[i], accels[found]));
    pciUsed[i] = true;
    accelUsed[found] = true;
  }
  // A device left over takes the first accelerator left over: one entry per
  // graphics processor.
  for (qsizetype i = 0; i < pcis.size(); ++i) {
    if (pciUsed[i]) continue;
    for (qsizetype j = 0; j < accels.size(); ++j) {
      if (accelUsed[j]) continue;
      cards.push_back(std::make_unique<XRGGraphicsCard>(pcis[i], accels[j]));
      pciUsed[i] = true;
      accelUsed[j] = true;
      break;
    }
  }
  // Assigned rather than added to, so the count starts afresh on every refresh, although the map
  // keeps its older entries.
  numGPUs_ = cards.size();
  for (const auto& card : cards) {
    QVariantMap entry;
    entry.insert(QStringLiteral("vendorFullName"), card->fullCardName());
    entry.insert(QStringLiteral("vendorID"), card->vendorString());
    // With no known total both memory keys are left out, so a reader can tell unknown from zero.
    if (card->totalVRAM() > 0) {
      entry.insert(QStringLiteral("totalVRAM"), card->totalVRAM());
      entry.insert(QStringLiteral("freeVRAM"), card->freeVRAM());
    }
    // Here -1 means unknown; an idle card reports 0 and keeps its key.
    if (card->deviceUtilization() != -1) entry.insert(QStringLiteral("deviceUtilization"), card->deviceUtilization());
    // Inserting under an existing key replaces that entry whole, so a value missing from this
    // refresh does not linger from the last one.
    gpuData_.insert(card->acpiPath().isEmpty() ? QStringLiteral("keyUnknown") : card->acpiPath(), entry);
  }
  if (devices.appleSilicon) {
    const QVariantMap m1 = YRGPUInfoM1::gpuM1CoresInformation(apple);
    for (auto it = m1.constBegin(); it != m1.constEnd(); ++it) gpuData_.insert(it.key(), it.value());
    numGPUs_ += static_cast<quint64>(m1.size());
  }
  return gpuData_;
}
