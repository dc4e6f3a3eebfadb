/*
 * Describes the block device behind a mount by walking sysfs and then asking for the file system's
 * identity. describe() finds the device's folder by number or name and climbs from a partition to
 * its disk. Vendor, model and the ejectable hints come from the disk, while label and UUID belong
 * to the partition's own folder. The two static path helpers run the same steps without a probe
 * and keep just the device path.
 */
#include "modules/disk/VKMDiskDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <blkid/blkid.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing attribute reads as an empty
// one. Trimming drops the newline sysfs puts after a value; without it the "removable" test
// against "1" would fail.
QByteArray readSmall(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(4096).trimmed();
}

// The partition or disk folder in sysfs, canonical; empty when unknown.
QString blockFolder(const QString& sysRoot, unsigned major, unsigned minor, const QByteArray& source) {
  // For 8:1 the link dev/block/8:1 leads to a folder ending in sda/sda1. Major 0 has no such
  // device, so the source's name decides.
  if (major != 0) {
    const QString byNumber =
        QFileInfo(QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major).arg(minor)).canonicalFilePath();
    if (!byNumber.isEmpty()) return byNumber;
  }
  // Sources such as tmpfs or a network share have no device node and stay unknown.
  if (!source.startsWith("/dev/")) return {};
  // /dev/mapper/NAME and /dev/disk/by-*/ are links to the kernel's node.
  QString node = QFile::decodeName(source);
  // /dev/mapper/root may resolve to /dev/dm-0, whose last part is the name sysfs uses. A node that
  // does not resolve keeps its given name.
  const QString resolved = QFileInfo(node).canonicalFilePath();
  if (!resolved.isEmpty()) node = resolved;
  const QString name = node.section(QLatin1Char('/'), -1);
  if (name.isEmpty()) return {};
  return QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
}

QString wholeDiskOf(const QString& folder) {
  if (folder.isEmpty()) return {};
  // Only a partition's folder holds a "partition" file, and its parent folder is the disk:
  // sda/sda1 gives sda.
  if (QFileInfo::exists(folder + QStringLiteral("/partition"))) return QFileInfo(folder).path();
  return folder;
}

}  // namespace

// canonicalSysRoot_ is computed from the sysRoot_ member, as the parameter has been moved from by
// then, so sysRoot_ must stay declared first. The canonical form is needed because the folders
// compared with it have their links resolved.
VKMDiskDevices::VKMDiskDevices(QString sysRoot, QString udevDataFolder, Probe probe)
    : sysRoot_(std::move(sysRoot)),
      canonicalSysRoot_(QFileInfo(sysRoot_).canonicalFilePath()),
      udevDataFolder_(std::move(udevDataFolder)),
      probe_(std::move(probe)) {}

QString VKMDiskDevices::decodeUdev(const QByteArray& value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    // An escape needs two more characters after the x. In "My\x20Disk" the backslash is at 2, "20"
    // gives byte 32, a space, and the loop goes on at D. A malformed escape is copied as it
    // stands.
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x') {
      bool ok = false;
      const int byte = value.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out.append(static_cast<char>(byte));
        i += 3;
        continue;
      }
    }
    out.append(value[i]);
  }
  // Bytes are gathered first and decoded together, since one character may take several escapes:
  // \xc3\xa9 is a single é.
  return QString::fromUtf8(out);
}

VKMDiskDescription VKMDiskDevices::describe(unsigned major, unsigned minor, const QByteArray& source) const {
  VKMDiskDescription d;
  const QString folder = blockFolder(sysRoot_, major, minor, source);
  if (folder.isEmpty()) return d;
  const QString whole = wholeDiskOf(folder);
  d.found = true;
  // Written as under /sys, so a path means the same whatever the root.
  const QString relative =
      (!canonicalSysRoot_.isEmpty() && whole.startsWith(canonicalSysRoot_ + QLatin1Char('/')))
          ? whole.mid(canonicalSysRoot_.size())
          : whole;
  // With the root /tmp/sys, a disk at /tmp/sys/devices/virtual/block/loop0 becomes
  // /sys/devices/virtual/block/loop0.
  d.devicePath = relative.startsWith(QLatin1String("/devices/")) ? QStringLiteral("/sys") + relative : relative;
  d.vendor = QString::fromUtf8(readSmall(whole + QStringLiteral("/device/vendor")));
  d.model = QString::fromUtf8(readSmall(whole + QStringLiteral("/device/model")));
  d.removable = readSmall(whole + QStringLiteral("/removable")) == "1";
  const QString diskName = whole.section(QLatin1Char('/'), -1);
  d.loop = diskName.startsWith(QLatin1String("loop"));
  for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    // Matches a USB bus folder such as usb1; a name like usbmisc gives the number 0 and is passed
    // over.
    if (part.size() > 3 && part.startsWith(QLatin1String("usb")) && part.mid(3).toUInt() > 0) {
      d.usb = true;
      break;
    }
  }

  // The file system's own number (a btrfs mount shows a virtual one).
  const QByteArray number = readSmall(folder + QStringLiteral("/dev"));
  bool fromUdev = false;
  // Number 8:1 names the udev file b8:1.
  QFile db(QStringLiteral("%1/b%2").arg(udevDataFolder_, QString::fromLatin1(number)));
  if (!number.isEmpty() && db.open(QIODevice::ReadOnly)) {
    while (!db.atEnd()) {
      const QByteArray line = db.readLine().trimmed();
      if (line.startsWith("E:ID_FS_LABEL_ENC=")) {
        d.label = decodeUdev(line.mid(18));
        fromUdev = true;
      } else if (line.startsWith("E:ID_FS_UUID=")) {
        d.uuid = QString::fromUtf8(line.mid(13));
        fromUdev = true;
      }
    }
  }
  // Either udev key is enough to skip the probe, so a label found without a UUID leaves the UUID
  // empty.
  if (!fromUdev && probe_) {
    const QByteArray node = "/dev/" + QFile::encodeName(folder.section(QLatin1Char('/'), -1));
    probe_(node, &d.label, &d.uuid);
  }
  return d;
}

QString VKMDiskDevices::wholeDiskPath(const QString& sysRoot, unsigned major, unsigned minor) {
  VKMDiskDevices devices(sysRoot, QString(), Probe());
  return devices.describe(major, minor, QByteArray()).devicePath;
}

QString VKMDiskDevices::wholeDiskPathForName(const QString& sysRoot, const QString& name) {
  VKMDiskDevices devices(sysRoot, QString(), Probe());
  // Major 0 skips the lookup by number, so the name alone decides.
  return devices.describe(0, 0, "/dev/" + QFile::encodeName(name)).devicePath;
}

VKMDiskDevices::Probe VKMDiskDevices::blkidProbe() {
  return [](const QByteArray& node, QString* label, QString* uuid) {
    blkid_probe probe = blkid_new_probe_from_filename(node.constData());
    if (!probe) return false;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    bool found = false;
    // Only 0 means one clear result; nothing found, an ambiguous result and an error all leave
    // both strings untouched.
    if (blkid_do_safeprobe(probe) == 0) {
      const char* value = nullptr;
      if (blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0 && value) {
        *label = QString::fromUtf8(value);
        found = true;
      }
      if (blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value) {
        *uuid = QString::fromUtf8(value);
        found = true;
      }
    }
    // The looked-up values belong to the probe, so they are copied into the strings before it is
    // freed.
    blkid_free_probe(probe);
    return found;
  };
}
