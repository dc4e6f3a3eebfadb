/*
 * Turns the kernel's block counters into per-disk records, a grand total and a two-bit sign of
 * movement. Each diskIOActivity() call runs read(), which refreshes the device table and the
 * total, then compares that total with the one kept from the pass before. deviceNamed() classifies
 * a device when its name first shows up, so later passes only parse numbers. activityDisks() reads
 * nothing itself: it packs what the last pass left and keeps the result until a newer pass marks
 * it stale.
 */
#include "modules/disk/VKMDiscActivity.h"

#include "modules/disk/VKMDiskDevices.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// diskstats counts in 512-byte sectors whatever the disk's own block size is.
constexpr quint64 kSectorBytes = 512;
const QString kAllDrives = QStringLiteral("allDrives");

}  // namespace

std::unique_ptr<VKMDiscActivity> VKMDiscActivity::create() {
  std::unique_ptr<VKMDiscActivity> monitor(new VKMDiscActivity);
  monitor->path_ = QFile::encodeName(tv::paths::procRoot() + QStringLiteral("/diskstats")).toStdString();
  monitor->sysRoot_ = tv::paths::sysRoot();
  if (!monitor->read()) return nullptr;
  // The first pass sets the previous totals.
  monitor->diskIOActivity();
  return monitor;
}

VKMDiscActivity::Device& VKMDiscActivity::deviceNamed(std::string_view name) {
  // One lookup per line: a machine may list thousands of devices.
  if (const auto it = devices_.find(name); it != devices_.end()) return it->second;
  // A new device: where it sits is looked up once.
  Device d;
  const QString kernelName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const QString folder = sysRoot_ + QStringLiteral("/class/block/") + kernelName;
  // A partition keeps an empty key and stays uncounted, because its disk's own line already
  // includes its traffic: adding sda1 to sda would count the same bytes twice.
  if (!QFileInfo::exists(folder + QStringLiteral("/partition"))) {
    const QString path = VKMDiskDevices::wholeDiskPathForName(sysRoot_, kernelName);
    d.key = (path.isEmpty() ? QStringLiteral("/sys/devices/virtual/block/") + kernelName : path) +
            QStringLiteral("/IOBlockStorageDriver");
    const bool memory = kernelName.startsWith(QLatin1String("zram")) || kernelName.startsWith(QLatin1String("ram"));
    // A device with slaves, such as dm-0 on top of sda, passes its traffic down to them, so only
    // the lower one goes into the total.
    const bool stacked = !QDir(folder + QStringLiteral("/slaves")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    d.counted = !memory && !stacked;
  }
  return devices_.emplace(std::string(name), std::move(d)).first->second;
}

bool VKMDiscActivity::read() {
  if (!buffer_.read(path_.c_str())) return false;
  const std::string_view text = buffer_.view();
  for (auto& [name, d] : devices_) d.seen = false;
  Counters total;
  size_t pos = 0;
  while (pos < text.size()) {
    // The last line may lack a newline; find() then gives npos and the line ends with the text.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t p = 0;
    uint64_t major = 0, minor = 0;
    if (!yrread::parseU64(line, p, major) || !yrread::parseU64(line, p, minor)) continue;
    const size_t nameStart = line.find_first_not_of(' ', p);
    if (nameStart == std::string_view::npos) continue;
    const size_t nameEnd = std::min(line.find(' ', nameStart), line.size());
    p = nameEnd;
    // reads, merged, sectors read, ms, writes, merged, sectors written
    uint64_t f[7] = {};
    bool ok = true;
    for (uint64_t& v : f) ok = ok && yrread::parseU64(line, p, v);
    if (!ok) continue;
    Device& d = deviceNamed(line.substr(nameStart, nameEnd - nameStart));
    d.seen = true;
    // 8 sectors read become 4096 bytes; the operation counts are taken as they are.
    d.counters = Counters{f[2] * kSectorBytes, f[6] * kSectorBytes, f[0], f[4]};
    if (d.counted) {
      total.readBytes += d.counters.readBytes;
      total.writeBytes += d.counters.writeBytes;
      total.readOperations += d.counters.readOperations;
      total.writeOperations += d.counters.writeOperations;
    }
  }
  // A device that went away leaves the list; one that comes back is looked up again.
  std::erase_if(devices_, [](const auto& entry) { return !entry.second.seen; });
  total_ = total;
  dictionaryStale_ = true;
  return true;
}

int VKMDiscActivity::diskIOActivity() {
  if (!read()) return 0;
  quint64 readSum = 0, writeSum = 0;
  if (activityDataType_ == 0) {
    readSum = total_.readBytes;
    writeSum = total_.writeBytes;
  } else if (activityDataType_ == 1) {
    readSum = total_.readOperations;
    writeSum = total_.writeOperations;
  } else {
    return 0;
  }
  // A drop counts as movement too, as when a disk is unplugged and its share leaves the total.
  // Reads moved and writes unchanged give 1, both moved give 3.
  const int bits = (readSum != previousTotalRead_ ? 1 : 0) | (writeSum != previousTotalWrite_ ? 2 : 0);
  previousTotalRead_ = readSum;
  previousTotalWrite_ = writeSum;
  return bits;
}

QVariantMap VKMDiscActivity::record(const Counters& c) {
  return {{QStringLiteral("diskReadBytes"), c.readBytes},
          {QStringLiteral("diskWriteBytes"), c.writeBytes},
          {QStringLiteral("diskReadOperation"), c.readOperations},
          {QStringLiteral("diskWriteOperation"), c.writeOperations}};
}

QVariantMap VKMDiscActivity::activityDisks() {
  if (!dictionaryStale_) return activityDisks_;
  QVariantMap disks;
  // Memory and stacked devices get a record here although the total leaves them out.
  for (const auto& [name, d] : devices_)
    if (!d.key.isEmpty()) disks.insert(d.key, record(d.counters));
  disks.insert(kAllDrives, record(total_));
  activityDisks_ = disks;
  dictionaryStale_ = false;
  return activityDisks_;
}
