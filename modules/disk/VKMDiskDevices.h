#pragma once
// What Linux knows of the block device a file system is mounted from: the
// whole disk in sysfs (its canonical path serves as the device path, written
// as "/sys/..." whatever the sysfs root), its vendor and
// model, and the file system's label and UUID from the udev database, else
// from a libblkid probe of the device node.
#include <QString>
#include <functional>

struct VKMDiskDescription {
  bool found = false;  // the block device is known to sysfs
  QString devicePath;  // the whole disk, "/sys/devices/..."
  QString vendor;      // empty when the disk gives none
  QString model;
  QString label;
  QString uuid;
  bool usb = false;        // the whole disk sits under a USB device
  bool loop = false;       // a loop device
  bool removable = false;  // sysfs "removable" is 1 (optical drives, card readers)
  bool ejectable() const { return usb || loop || removable; }
};

class VKMDiskDevices {
 public:
  // Reads a file system's label and UUID from a device node; false when it
  // finds neither.
  using Probe = std::function<bool(const QByteArray& node, QString* label, QString* uuid)>;

  VKMDiskDevices(QString sysRoot, QString udevDataFolder, Probe probe);

  // The device a file system comes from: by its number (major 0 is a
  // virtual number, as btrfs shows) else by the name of `source` ("/dev/sda1").
  VKMDiskDescription describe(unsigned major, unsigned minor, const QByteArray& source) const;

  // The whole disk's path, "/sys/devices/.../block/sda", of a block device
  // (a partition gives its disk); empty when sysfs does not know it.
  static QString wholeDiskPath(const QString& sysRoot, unsigned major, unsigned minor);
  // The same by the kernel's name of the device ("sda1", "dm-0").
  static QString wholeDiskPathForName(const QString& sysRoot, const QString& name);

  // libblkid's superblock probe (needs read access to the device).
  static Probe blkidProbe();
  // The udev database's folder on this system.
  static QString defaultUdevDataFolder() { return QStringLiteral("/run/udev/data"); }
  // Decodes udev's "\x20" escapes of an _ENC value.
  static QString decodeUdev(const QByteArray& value);

 private:
  QString sysRoot_;
  QString canonicalSysRoot_;
  QString udevDataFolder_;
  Probe probe_;
};
