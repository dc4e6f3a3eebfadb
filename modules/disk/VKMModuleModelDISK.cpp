/*
 * Scans the mount table and publishes the listed volumes, their totals and the menu-bar volume's
 * figures as one map. A mount change clears the unmount flag and posts disk::kForceUpdate, whose
 * handler comes back through updateModelForced to updateModel. That method claims the running flag
 * and calls updateDisk, which refreshes the sources, reads the table, takes each mount's fixed
 * facts from a cache and asks the stat function for its space. Setters only replace sources under
 * sourcesMutex_; the caches built from them are cleared by the next scan.
 */
#include "modules/disk/VKMModuleModelDISK.h"

#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/MountMonitor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OsRelease.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <sys/statvfs.h>

TV_REGISTER_CLASS(VKMModuleModelDISK)

namespace {

constexpr double kThrottleSeconds = 5.0;

// Keeps the figure a float inside the variant instead of widening it to double.
QVariant number(float value) { return QVariant(value); }

}  // namespace

// One mount of the table as the scans know it, looked up once while it stays.
struct VKMModuleModelDISK::Mount {
  // The numbers and raw texts are the cache's identity check, kept as the table writes them so
  // that an unchanged mount needs no decoding.
  unsigned major = 0;
  unsigned minor = 0;
  QByteArray rawMountPoint;
  QByteArray rawSource;
  QByteArray rawFstype;
  bool visible = false;
  QByteArray mountPoint;  // decoded, for statvfs
  VKMDiskDescription description;
  // Empty when the device gave none; compared with the volume chosen for the menu bar.
  QString uuid;
  QVariantMap record;  // the figures are added by each scan
  // Cleared before each scan and set by mountFor; entries still unset at the end are dropped.
  bool seen = false;
};

VKMModuleModelDISK::VKMModuleModelDISK()
    : stat_(systemStatFunction()),
      udevDataFolder_(VKMDiskDevices::defaultUdevDataFolder()),
      probe_(VKMDiskDevices::blkidProbe()),
      home_(QFile::encodeName(QDir::homePath())) {}

// Defined here because destroying the mount map needs the complete Mount type, which the header
// only declares.
VKMModuleModelDISK::~VKMModuleModelDISK() = default;

void VKMModuleModelDISK::registerNotification() {
  tv::NotificationCenter& workspace = tv::NotificationCenter::workspaceCenter();
  for (const QString& name : {tv::kWorkspaceDidMount, tv::kWorkspaceDidUnmount, tv::kWorkspaceDidRenameVolume})
    workspace.addObserver(this, name, [this](const tv::Notification&) { volumesChanged(); });
  workspace.addObserver(this, tv::kWorkspaceWillUnmount, [this](const tv::Notification&) { willUnmount(); });
  tv::NotificationCenter::defaultCenter().addObserver(this, disk::kEjectDidFail,
                                                      [this](const tv::Notification&) { volumesChanged(); });
  // Started after the observers are in place, so its first notices find them.
  tv::startMountMonitor();
}

void VKMModuleModelDISK::willUnmount(const QVariant&) { isUnMountingInProgress_.store(true); }

void VKMModuleModelDISK::volumesChanged(const QVariant&) {
  // Must come before the post: with the flag still set, the forced scan would return at once in
  // updateModel.
  isUnMountingInProgress_.store(false);
  tv::NotificationCenter::defaultCenter().post(disk::kForceUpdate);
}

QString VKMModuleModelDISK::selectedVolumeForMenuBar() const {
  QMutexLocker lock(&selectedMutex_);
  return selectedVolumeForMenuBar_;
}

void VKMModuleModelDISK::setSelectedVolumeForMenuBar(const QString& uuid) {
  QMutexLocker lock(&selectedMutex_);
  selectedVolumeForMenuBar_ = uuid;
}

void VKMModuleModelDISK::setStatFunction(StatFunction fn) {
  QMutexLocker lock(&sourcesMutex_);
  // The caches stay valid here, since space figures are never cached and each scan copies the
  // function afresh.
  stat_ = std::move(fn);
}

void VKMModuleModelDISK::setUdevDataFolder(const QString& folder) {
  QMutexLocker lock(&sourcesMutex_);
  udevDataFolder_ = folder;
  // Kept mounts hold descriptions made with the old folder; the flag has the next scan discard
  // them.
  sourcesChanged_ = true;
}

void VKMModuleModelDISK::setProbe(VKMDiskDevices::Probe probe) {
  QMutexLocker lock(&sourcesMutex_);
  probe_ = std::move(probe);
  sourcesChanged_ = true;
}

void VKMModuleModelDISK::setHomePath(const QString& home) {
  QMutexLocker lock(&sourcesMutex_);
  home_ = QFile::encodeName(home);
  sourcesChanged_ = true;
}

void VKMModuleModelDISK::setSystemRoot(const QString& root) {
  QMutexLocker lock(&sourcesMutex_);
  systemRoot_ = root;
  sourcesChanged_ = true;
}

VKMModuleModelDISK::StatFunction VKMModuleModelDISK::systemStatFunction() {
  return [](const char* path, Space* out) {
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) return false;
    // statvfs counts f_blocks and f_bavail in units of f_frsize, not of f_bsize.
    out->blockSize = info.f_frsize;
    out->blocks = info.f_blocks;
    out->available = info.f_bavail;
    return true;
  };
}

// An exact, case-sensitive match. "fuseblk" is the kind the kernel reports for FUSE file systems
// on a block device, such as those of ntfs-3g.
bool VKMModuleModelDISK::isListedType(std::string_view fstype) {
  // The Linux names of the kinds the module shows: local disks, sticks, optical
  // media and SMB shares.
  static constexpr std::array<std::string_view, 20> kTypes = {
      "ext4", "ext3",    "ext2",  "xfs",    "btrfs",   "f2fs", "zfs",     "vfat", "msdos", "exfat",
      "ntfs", "ntfs3",   "fuseblk", "hfs",  "hfsplus", "ufs",  "iso9660", "udf",  "cifs",  "smb3"};
  return std::find(kTypes.begin(), kTypes.end(), fstype) != kTypes.end();
}

// The dot-folder test comes before the accepted folders, so "/media/u/.hidden" is refused. With
// the home folder "/home/u", "/home/u/usb" passes, while "/home/u" is too short and "/home/user2"
// has 's' where the slash must be.
bool VKMModuleModelDISK::isVisiblePath(const QByteArray& mountPoint, const QByteArray& home) {
  if (mountPoint == "/") return true;
  // A file manager hides what lies under a dot folder.
  if (mountPoint.contains("/.")) return false;
  const auto within = [&](const QByteArray& folder) {
    // The slash keeps "/mnt2" from counting as inside "/mnt". Equality is tested first, so at() is
    // reached only for a longer path and stays in range.
    return mountPoint == folder || (mountPoint.startsWith(folder) && mountPoint.at(folder.size()) == '/');
  };
  if (within("/media") || within("/run/media") || within("/mnt")) return true;
  // Under the home folder, not the home folder itself.
  return !home.isEmpty() && home != "/" && mountPoint.size() > home.size() + 1 && mountPoint.startsWith(home) &&
         mountPoint.at(home.size()) == '/';
}

std::optional<bool> VKMModuleModelDISK::isDeviceFileSystem(std::string_view filesystems, std::string_view fstype) {
  // Lines: "nodev\tsysfs" for a kind without a device, "\text4" for one with.
  size_t pos = 0;
  while (pos < filesystems.size()) {
    size_t end = filesystems.find('\n', pos);
    // The last line may lack its newline.
    if (end == std::string_view::npos) end = filesystems.size();
    const std::string_view line = filesystems.substr(pos, end - pos);
    pos = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view name = line.substr(tab + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.remove_suffix(1);
    // For "nodev\toverlay" the text before the tab is "nodev" and the answer is false; for
    // "\text4" it is empty and the answer is true.
    if (name == fstype) return line.substr(0, tab) != "nodev";
  }
  return std::nullopt;
}

QString VKMModuleModelDISK::volumeName(const QString& label, const QString& mountPoint, const QString& systemName) {
  if (!label.isEmpty()) return label;
  if (mountPoint == QLatin1String("/"))
    return systemName.isEmpty() ? QStringLiteral("Computer") : systemName;
  // "/media/u/STICK" gives "STICK". A path ending in a slash has an empty last part and becomes
  // "Unknown", which is why "/" is dealt with above.
  const QString last = mountPoint.section(QLatin1Char('/'), -1);
  return last.isEmpty() ? QStringLiteral("Unknown") : last;
}

bool VKMModuleModelDISK::isListed(const tv::mounttable::Entry& e) {
  if (isListedType(e.fstype)) return true;
  if (e.mountPoint != "/") return false;
  // Whatever real file system "/" is, it is the system's volume. The kernel's
  // list is read once per kind.
  auto known = std::find_if(rootKinds_.begin(), rootKinds_.end(), [&](const auto& k) { return k.first == e.fstype; });
  // An unreadable list or an absent kind is remembered as an empty answer too, so it is not looked
  // up again at every scan.
  if (known == rootKinds_.end()) {
    std::optional<bool> real;
    yrread::Buffer list(4096);
    if (list.read(QFile::encodeName(procRoot_ + QStringLiteral("/filesystems")).constData()))
      real = isDeviceFileSystem(list.view(), e.fstype);
    // The insertion may move the vector's contents, so the iterator is taken from its result.
    known = rootKinds_.insert(rootKinds_.end(), {std::string(e.fstype), real});
  }
  // A kind the list lacks (or no list): a file system on a device node is real.
  return known->second.value_or(e.source.substr(0, 5) == "/dev/");
}

void VKMModuleModelDISK::updateModelForced() {
  // If updateModel returns early because of an unmount or a running scan, the negative date stays,
  // and the next call that gets through is not throttled.
  lastDate_.store(-1.0);
  updateModel();
}

void VKMModuleModelDISK::updateModel() {
  if (isUnMountingInProgress_.load()) return;
  // Tests and claims in one atomic step, so two threads cannot both go on. Every way out below
  // must release the flag, or no scan would ever run again.
  if (isDataUpdating_.exchange(true)) return;
  const double now = tv::Clock::current().monotonic();
  const double last = lastDate_.load();
  // With the last scan at 100.0, a call at 103.0 is dropped and one at 105.0 goes through.
  if (last >= 0 && now - last < kThrottleSeconds) {
    isDataUpdating_.store(false);
    return;
  }
  // Stamped before the work, so the interval runs from the scan's start and a failed scan is
  // throttled like a good one.
  lastDate_.store(now);
  // An exception that escaped here would leave the running flag set.
  try {
    updateDisk();
  } catch (...) {
    // A failed scan publishes nothing; the next one starts afresh.
  }
  isDataUpdating_.store(false);
}

// Called at the start of a scan, under the running flag. Clearing the caches here rather than in
// the setters keeps another thread from emptying them while a scan walks them.
void VKMModuleModelDISK::refreshSources() {
  const QString procRoot = tv::paths::procRoot();
  const QString sysRoot = tv::paths::sysRoot();
  QMutexLocker lock(&sourcesMutex_);
  if (sourcesChanged_ || procRoot != procRoot_ || sysRoot != sysRoot_) {
    procRoot_ = procRoot;
    sysRoot_ = sysRoot;
    mountInfoPath_ = QFile::encodeName(procRoot + QStringLiteral("/self/mountinfo")).toStdString();
    // Visibility, names, UUIDs and records were all derived from the old sources.
    mounts_.clear();
    rootKinds_.clear();
    systemNameRead_ = false;
    sourcesChanged_ = false;
  }
}

void VKMModuleModelDISK::readMountTable() {
  entries_.clear();
  // An unreadable table leaves no entries: the scan then publishes an empty list with zero totals
  // and empties the mount cache.
  if (!buffer_.read(mountInfoPath_.c_str())) return;
  tv::mounttable::forEach(buffer_.view(), [this](const tv::mounttable::Entry& e) { entries_.push_back(e); });
}

// Returns the kept mount for an entry, building it on first sight. The pointer stays good while
// other mounts are inserted, as an unordered_map does not move its elements, but not once its own
// entry is erased.
const VKMModuleModelDISK::Mount* VKMModuleModelDISK::mountFor(const tv::mounttable::Entry& e) {
  const auto same = [](const QByteArray& kept, std::string_view now) {
    return std::string_view(kept.constData(), static_cast<size_t>(kept.size())) == now;
  };
  auto it = mounts_.find(e.mountId);
  if (it != mounts_.end()) {
    Mount& m = it->second;
    // The kernel reuses mount ids, so an id alone does not prove that this is the same mount.
    if (m.major == e.major && m.minor == e.minor && same(m.rawMountPoint, e.mountPoint) && same(m.rawSource, e.source) &&
        same(m.rawFstype, e.fstype)) {
      m.seen = true;
      return &m;
    }
    // Needed because emplace below would leave an existing entry for this id untouched.
    mounts_.erase(it);
  }

  Mount m;
  m.major = e.major;
  m.minor = e.minor;
  // Copies, so that the kept mount does not depend on the entry's text.
  m.rawMountPoint = QByteArray(e.mountPoint.data(), static_cast<qsizetype>(e.mountPoint.size()));
  m.rawSource = QByteArray(e.source.data(), static_cast<qsizetype>(e.source.size()));
  m.rawFstype = QByteArray(e.fstype.data(), static_cast<qsizetype>(e.fstype.size()));
  // The table writes special characters in octal: "MY\040DISK" becomes "MY DISK", the name statvfs
  // needs.
  m.mountPoint = tv::mounttable::unescape(e.mountPoint);
  QByteArray home;
  VKMDiskDevices::Probe probe;
  QString udev;
  QString systemRoot;
  {
    // Copied under the lock so that the device lookup below runs without holding it.
    QMutexLocker lock(&sourcesMutex_);
    home = home_;
    probe = probe_;
    udev = udevDataFolder_;
    systemRoot = systemRoot_;
  }
  m.visible = isVisiblePath(m.mountPoint, home);
  m.seen = true;
  // A hidden mount is cached as well, without a description or record, so later scans skip it
  // cheaply.
  if (m.visible) {
    const QByteArray source = tv::mounttable::unescape(e.source);
    const VKMDiskDevices devices(sysRoot_, udev, probe);
    m.description = devices.describe(e.major, e.minor, source);
    const QString path = QFile::decodeName(m.mountPoint);
    // Only an unlabelled "/" needs the system's name, so the release file is not read otherwise.
    if (m.mountPoint == "/" && m.description.label.isEmpty() && !systemNameRead_) {
      systemName_ = tv::osrelease::name(systemRoot);
      systemNameRead_ = true;
    }
    const QString name = volumeName(m.description.label, path, systemName_);
    // Written in the record's order.
    m.record.insert(disk::kEjectable, m.description.ejectable());
    m.record.insert(disk::kFstype, QString::fromUtf8(m.rawFstype));
    m.record.insert(disk::kDevice, QFile::decodeName(source));
    m.record.insert(disk::kPath, path);
    m.record.insert(disk::kName, name);
    if (m.description.found) {
      m.record.insert(disk::kDevicePath, m.description.devicePath);
      if (!m.description.vendor.isEmpty()) m.record.insert(disk::kDeviceVendor, m.description.vendor);
      if (!m.description.model.isEmpty()) m.record.insert(disk::kDeviceModel, m.description.model);
    }
    // Without a UUID the key is left out, and the volume cannot be matched to the menu bar's
    // choice.
    if (!m.description.uuid.isEmpty()) {
      m.uuid = m.description.uuid;
      m.record.insert(disk::kVolumeUUID, m.uuid);
    }
  }
  return &mounts_.emplace(e.mountId, std::move(m)).first->second;
}

// Finds the file system at "/", then walks the table once to build records and sums, drops
// vanished mounts, sorts and publishes. The caller must hold the running flag, as the caches have
// no lock of their own.
void VKMModuleModelDISK::updateDisk() {
  refreshSources();
  readMountTable();
  StatFunction stat;
  {
    QMutexLocker lock(&sourcesMutex_);
    stat = stat_;
  }
  const QString selected = selectedVolumeForMenuBar();
  for (auto& [id, m] : mounts_) m.seen = false;

  // One record per file system: "/" keeps its number, then the first visible
  // mount of any other (bind mounts and btrfs subvolumes share one).
  bool rootListed = false;
  quint64 rootNumber = 0;
  // A separate pass, because another mount of the same file system may stand before "/" in the
  // table and would otherwise take its place.
  for (const auto& e : entries_) {
    if (e.mountPoint == "/" && isListed(e)) {
      rootListed = true;
      // Major and minor packed into one key: 8 and 1 give 8 * 2^32 + 1 = 34359738369.
      rootNumber = (quint64(e.major) << 32) | e.minor;
      break;
    }
  }

  QVariantList disks;
  QVariantMap media;
  float storageSum = 0, freeSum = 0, availableSum = 0, purgeableSum = 0;
  bool haveSelected = false;
  float selStorage = 0, selFree = 0, selAvailable = 0, selPurgeable = 0;
  std::vector<quint64> numbers;
  numbers.reserve(8);

  for (const auto& e : entries_) {
    if (!isListed(e)) continue;
    // Comes before the skips below, so hidden and repeated mounts are also marked seen and stay
    // cached.
    const Mount* m = mountFor(e);
    if (!m->visible) continue;
    const bool isRoot = m->mountPoint == "/";
    const quint64 numberOf = (quint64(e.major) << 32) | e.minor;
    // Another mount of the root file system gives way to "/", wherever it stands in the table.
    if (rootListed && !isRoot && numberOf == rootNumber) continue;
    if (std::find(numbers.begin(), numbers.end(), numberOf) != numbers.end()) continue;
    numbers.push_back(numberOf);

    // A copy, so the changing figures never enter the cached record.
    QVariantMap record = m->record;
    if (m->description.found) {
      const QString& device = m->description.devicePath;
      // An absent device starts at 0; two listed volumes with the same device path leave a count
      // of 2.
      media.insert(device, media.value(device, qint64(0)).toLongLong() + 1);
    }
    Space space;
    // A volume whose figures cannot be read is still listed, with zeros; the reset also discards
    // anything half filled.
    if (!stat || !stat(m->mountPoint.constData(), &space)) space = Space{};
    // Single precision, as the figures are published: each count becomes a
    // float before they are multiplied.
    const float blockSize = static_cast<float>(static_cast<quint32>(space.blockSize));
    // A float holds whole numbers exactly only up to 2^24, so 16777217 blocks count as 16777216.
    const float total = blockSize * static_cast<float>(space.blocks);
    const float free = blockSize * static_cast<float>(space.available);
    // Linux keeps no purgeable space: what any volume has available, purgeable
    // space included, is its free space.
    const float available = free;
    const float purgeable = available - free;
    record.insert(disk::kAvailable, number(available));
    record.insert(disk::kTotal, number(total));
    record.insert(disk::kFree, number(free));
    record.insert(disk::kPurgeable, number(purgeable));

    freeSum += free;
    availableSum += available;
    // Both sums add the same numbers in the same order, so this comes to 0.
    if (isRoot) purgeableSum = availableSum - freeSum;
    disks.append(record);
    if (isRoot) {
      // Kept between scans; these figures also stand in below when the chosen volume was not met.
      rootDiskStorage_ = total;
      rootDiskFree_ = free;
      rootDiskAvailable_ = available;
      rootDiskPurgeable_ = available - free;
      // Blocks reserved for the superuser count as busy: of 100 GB with 35 GB unused but 5 GB of
      // it reserved, 30 GB is free and 70 GB busy.
      rootDiskBusy_ = rootDiskStorage_ - rootDiskFree_;
    }
    // The empty test matters: a volume without a UUID would otherwise match an empty choice.
    if (!selected.isEmpty() && selected == m->uuid) {
      haveSelected = true;
      selStorage = total;
      selFree = free;
      selAvailable = available;
      selPurgeable = purgeable;
    }
    storageSum += total;
  }

  // Mounts that went away take their cache entries with them.
  for (auto it = mounts_.begin(); it != mounts_.end();) it = it->second.seen ? std::next(it) : mounts_.erase(it);

  // Plain text order, so "/dev/sda10" comes before "/dev/sda2"; records with the same device keep
  // the table's order.
  std::stable_sort(disks.begin(), disks.end(), [](const QVariant& a, const QVariant& b) {
    return QString::compare(a.toMap().value(disk::kDevice).toString(), b.toMap().value(disk::kDevice).toString()) < 0;
  });

  QVariantMap data;
  // With no choice made, or the chosen volume not mounted, the menu bar shows the figures of "/".
  if (haveSelected) {
    data.insert(disk::kSelectedStorage, number(selStorage));
    data.insert(disk::kSelectedFree, number(selFree));
    data.insert(disk::kSelectedBusy, number(selStorage - selFree));
    data.insert(disk::kSelectedAvailable, number(selAvailable));
    data.insert(disk::kSelectedPurgeable, number(selPurgeable));
  } else {
    data.insert(disk::kSelectedStorage, number(rootDiskStorage_));
    data.insert(disk::kSelectedFree, number(rootDiskFree_));
    data.insert(disk::kSelectedBusy, number(rootDiskBusy_));
    data.insert(disk::kSelectedAvailable, number(rootDiskAvailable_));
    data.insert(disk::kSelectedPurgeable, number(rootDiskPurgeable_));
  }
  data.insert(disk::kDisks, disks);
  data.insert(disk::kMedia, media);
  data.insert(disk::kTotalStorage, number(storageSum));
  data.insert(disk::kTotalFree, number(freeSum));
  data.insert(disk::kTotalBusy, number(storageSum - freeSum));
  data.insert(disk::kTotalAvailable, number(availableSum));
  data.insert(disk::kTotalPurgeable, number(purgeableSum));
  // Published in one go, so the list, totals and menu-bar figures come from the same pass.
  setModelData(data);
}

// Reads the table anew into its own buffer and uses none of the scan's caches, so it needs no
// running flag. Kinds are not filtered, and a volume mounted at two visible points appears twice.
QStringList VKMModuleModelDISK::getListOfEjectableMedia() {
  QByteArray home;
  VKMDiskDevices::Probe none;
  {
    QMutexLocker lock(&sourcesMutex_);
    home = home_;
  }
  // An empty probe and udev folder are passed; only ejectable() is read from the description.
  const VKMDiskDevices devices(tv::paths::sysRoot(), QString(), none);
  yrread::Buffer buffer;
  QStringList list;
  if (!buffer.read(QFile::encodeName(tv::mounttable::mountInfoPath()).constData())) return list;
  tv::mounttable::forEach(buffer.view(), [&](const tv::mounttable::Entry& e) {
    const QByteArray point = tv::mounttable::unescape(e.mountPoint);
    if (!isVisiblePath(point, home)) return;
    if (devices.describe(e.major, e.minor, tv::mounttable::unescape(e.source)).ejectable())
      list.append(QFile::decodeName(point));
  });
  return list;
}

QVariantMap VKMModuleModelDISK::diskForPath(const QString& device) const {
  QString udev;
  VKMDiskDevices::Probe probe;
  {
    QMutexLocker lock(&sourcesMutex_);
    udev = udevDataFolder_;
    probe = probe_;
  }
  // "sdb1" becomes "/dev/sdb1"; a name that starts with a slash is taken as it is.
  const QByteArray node = device.startsWith(QLatin1Char('/')) ? QFile::encodeName(device)
                                                               : "/dev/" + QFile::encodeName(device);
  // No device numbers are known here, so zeros are passed and the node alone names the device.
  const VKMDiskDescription d = VKMDiskDevices(tv::paths::sysRoot(), udev, probe).describe(0, 0, node);
  QVariantMap out;
  // An unknown device gives an empty map, which callers can test for.
  if (!d.found) return out;
  out.insert(disk::kDevicePath, d.devicePath);
  if (!d.vendor.isEmpty()) out.insert(disk::kDeviceVendor, d.vendor);
  if (!d.model.isEmpty()) out.insert(disk::kDeviceModel, d.model);
  if (!d.uuid.isEmpty()) out.insert(disk::kVolumeUUID, d.uuid);
  return out;
}
