#pragma once
// The disk module's model: the mounted volumes the module shows, one record
// each, with totals, a count of volumes per device and the figures of the
// volume chosen for the menu bar. A scan runs at most every 5 seconds unless
// forced; mounts and unmounts force one.
//
// Threads: scans run on the refresh queue (timer ticks and forced ones alike);
// the flags are atomics, so a scan that finds another running is dropped, and
// the volume chosen on the main thread is read under a lock. The per-mount
// caches belong to whichever scan holds the running flag.
#include "common/modules/VKMGenericModuleModel.h"
#include "modules/disk/VKMDiskDevices.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/services/YRProcRead.h"
#include "platform/core/MountTable.h"

class VKMModuleModelDISK : public VKMGenericModuleModel {
  Q_OBJECT
  Q_PROPERTY(QString selectedVolumeForMenuBar READ selectedVolumeForMenuBar WRITE setSelectedVolumeForMenuBar)
 public:
  // statvfs's figures for a mount point.
  struct Space {
    quint64 blockSize = 0;  // f_frsize
    quint64 blocks = 0;     // f_blocks
    quint64 available = 0;  // f_bavail: blocks free to unprivileged users
  };
  using StatFunction = std::function<bool(const char* path, Space* out)>;

  VKMModuleModelDISK();
  ~VKMModuleModelDISK() override;

  void registerNotification() override;
  // Throttled scan: at most every 5 seconds, none while one runs or while an
  // unmount is announced.
  void updateModel() override;
  // The next updateModel scans whatever the throttle says.
  Q_INVOKABLE void updateModelForced();
  // One full scan; publishes the new modelData once, at its end.
  void updateDisk();
  // Mount points of the visible volumes whose device counts as ejectable.
  QStringList getListOfEjectableMedia();
  // What is known of a device by its kernel name or node ("/dev/sdb1", "sdb1"):
  // devicePath, deviceVendor, deviceModel, volumeUUID when present.
  QVariantMap diskForPath(const QString& device) const;

  // A volume is about to go away: scans wait until the next mount change.
  Q_INVOKABLE void willUnmount(const QVariant& notification = {});
  // Mount, unmount, rename, a failed ejection: scans resume and one is asked for now.
  Q_INVOKABLE void volumesChanged(const QVariant& notification = {});

  QString selectedVolumeForMenuBar() const;
  void setSelectedVolumeForMenuBar(const QString& uuid);

  bool isDataUpdating() const { return isDataUpdating_.load(); }
  bool isUnMountingInProgress() const { return isUnMountingInProgress_.load(); }
  bool hasLastDate() const { return lastDate_.load() >= 0; }

  // The figures of "/" from the last scan that listed it (0 before).
  float rootDiskBusy() const { return rootDiskBusy_; }
  float rootDiskFree() const { return rootDiskFree_; }
  float rootDiskStorage() const { return rootDiskStorage_; }
  float rootDiskPurgeable() const { return rootDiskPurgeable_; }
  float rootDiskAvailable() const { return rootDiskAvailable_; }

  // Where the scan reads; tests point these at fixtures. The roots of /proc
  // and /sys are tv::paths' own.
  void setStatFunction(StatFunction fn);
  void setUdevDataFolder(const QString& folder);
  void setProbe(VKMDiskDevices::Probe probe);
  void setHomePath(const QString& home);
  // The folder that stands for "/" where the system's name is read
  // (etc/os-release); empty: the real root.
  void setSystemRoot(const QString& root);

  static StatFunction systemStatFunction();
  // The file-system kinds listed, and the mount points that count as visible.
  static bool isListedType(std::string_view fstype);
  static bool isVisiblePath(const QByteArray& mountPoint, const QByteArray& home);
  // Whether the kernel's list of file systems (/proc/filesystems) marks the
  // kind as one on a device (not "nodev"); none when the list lacks it.
  static std::optional<bool> isDeviceFileSystem(std::string_view filesystems, std::string_view fstype);
  // The name of a volume: its label, else the last component of its mount
  // point; "/" without a label takes the system's name, else "Computer".
  static QString volumeName(const QString& label, const QString& mountPoint, const QString& systemName);

 private:
  struct Mount;
  const Mount* mountFor(const tv::mounttable::Entry& entry);
  // Listed kinds anywhere; at "/" any real file system.
  bool isListed(const tv::mounttable::Entry& entry);
  void readMountTable();
  void refreshSources();

  std::atomic<bool> isUnMountingInProgress_{false};
  std::atomic<double> lastDate_{-1.0};  // monotonic seconds; negative: none
  std::atomic<bool> isDataUpdating_{false};
  mutable QMutex selectedMutex_;
  QString selectedVolumeForMenuBar_;

  float rootDiskBusy_ = 0;
  float rootDiskFree_ = 0;
  float rootDiskStorage_ = 0;
  float rootDiskPurgeable_ = 0;
  float rootDiskAvailable_ = 0;

  // The scan's state (held by the running scan only).
  mutable QMutex sourcesMutex_;
  StatFunction stat_;
  QString udevDataFolder_;
  VKMDiskDevices::Probe probe_;
  QByteArray home_;
  QString systemRoot_;
  QString systemName_;  // read once per set of sources
  bool systemNameRead_ = false;
  // What the kernel's list said of the kinds met at "/" (read only for a kind
  // the module does not list).
  std::vector<std::pair<std::string, std::optional<bool>>> rootKinds_;
  QString sysRoot_;
  QString procRoot_;
  std::string mountInfoPath_;
  yrread::Buffer buffer_{16384};
  std::vector<tv::mounttable::Entry> entries_;
  std::unordered_map<int, Mount> mounts_;  // by mount id
  bool sourcesChanged_ = true;
};
