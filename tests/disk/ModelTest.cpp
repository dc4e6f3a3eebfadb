// The disk model on fixture trees: which mounts are listed and how, the
// figures in single precision, the selected volume and the refresh gate.
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDiskDevices.h"
#include "modules/disk/VKMModuleModelDISK.h"
#include "platform/core/Clock.h"
#include "platform/core/MountMonitor.h"
#include "platform/core/MountTable.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OsRelease.h"
#include "tests/disk/DiskTestSupport.h"

#include <QObject>
#include <QTemporaryDir>

using disktest::FakeStat;
using disktest::Tree;
using Space = VKMModuleModelDISK::Space;

namespace {

const QString kSda = QStringLiteral(
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
const QString kSdb = QStringLiteral(
    "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
const QString kNvme = QStringLiteral("/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1");
const QString kLoop = QStringLiteral("/sys/devices/virtual/block/loop0");

// Every listed mount of the fixture, 4 KiB blocks.
void fillFixture(FakeStat& stat) {
  stat.spaces["/"] = Space{4096, 1000, 400};
  stat.spaces["/mnt/early"] = Space{4096, 1000, 400};
  stat.spaces["/mnt/data"] = Space{4096, 2000, 1500};
  stat.spaces["/media/u/TV Stick"] = Space{512, 100000, 50000};
  stat.spaces["/mnt/bind"] = Space{4096, 2000, 1500};
  stat.spaces["/media/u/img"] = Space{1024, 16384, 10000};
  stat.spaces["/media/share"] = Space{4096, 300, 100};
  stat.spaces["/mnt/pool"] = Space{4096, 5000, 2500};
  stat.spaces["/mnt/pool2"] = Space{4096, 5000, 2500};
}

QVariantMap recordAt(const QVariantMap& data, const QString& path) {
  for (const QVariant& v : data.value(disk::kDisks).toList())
    if (v.toMap().value(disk::kPath).toString() == path) return v.toMap();
  return {};
}

QStringList column(const QVariantMap& data, const QString& key) {
  QStringList out;
  for (const QVariant& v : data.value(disk::kDisks).toList()) out << v.toMap().value(key).toString();
  return out;
}

float figure(const QVariantMap& map, const QString& key) {
  const QVariant v = map.value(key);
  EXPECT_EQ(v.typeId(), QMetaType::Float) << qPrintable(key);
  return v.toFloat();
}

}  // namespace

TEST(DiskTables, TypesListed) {
  for (const char* yes : {"ext4", "ext3", "ext2", "xfs", "btrfs", "f2fs", "zfs", "vfat", "msdos", "exfat", "ntfs",
                          "ntfs3", "fuseblk", "hfs", "hfsplus", "ufs", "iso9660", "udf", "cifs", "smb3"})
    EXPECT_TRUE(VKMModuleModelDISK::isListedType(yes)) << yes;
  for (const char* no : {"nfs", "nfs4", "fuse.sshfs", "tmpfs", "overlay", "proc", "autofs", "devtmpfs", "ext", ""})
    EXPECT_FALSE(VKMModuleModelDISK::isListedType(no)) << no;
}

TEST(DiskTables, VisibleMountPoints) {
  const QByteArray home = "/home/u";
  const struct {
    const char* path;
    bool visible;
  } cases[] = {
      {"/", true},
      {"/media/u/Stick", true},
      {"/run/media/u/Stick", true},
      {"/mnt", true},
      {"/mnt/data", true},
      {"/home/u/Archive", true},
      {"/home/u", false},           // the home folder itself
      {"/home/other/x", false},
      {"/home/u/.cache/x", false},  // under a dot folder
      {"/media/.hidden", false},
      {"/mediax/y", false},
      {"/boot/efi", false},
      {"/srv/data", false},
      {"/run/user/1000/doc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VKMModuleModelDISK::isVisiblePath(c.path, home), c.visible) << c.path;
}

TEST(DiskMountTable, ParsesLinesAndDecodesEscapes) {
  const std::string text =
      "32 28 8:17 / /media/u/TV\\040Stick rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "33 28 8:18 / /media/u/back\\134slash\\011tab rw - ext4 /dev/sdb2 rw\n"
      "garbage line\n"
      "34 28 0:45 /@ /mnt/pool rw - btrfs /dev/nvme0n1p1 rw";  // no final newline
  std::vector<tv::mounttable::Entry> entries;
  tv::mounttable::forEach(text, [&](const tv::mounttable::Entry& e) { entries.push_back(e); });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].mountId, 32);
  EXPECT_EQ(entries[0].major, 8u);
  EXPECT_EQ(entries[0].minor, 17u);
  EXPECT_EQ(entries[0].fstype, "vfat");
  EXPECT_EQ(entries[0].source, "/dev/sdb1");
  EXPECT_EQ(tv::mounttable::unescape(entries[0].mountPoint), QByteArray("/media/u/TV Stick"));
  EXPECT_EQ(tv::mounttable::unescape(entries[1].mountPoint), QByteArray("/media/u/back\\slash\ttab"));
  EXPECT_EQ(entries[2].root, "/@");
  EXPECT_EQ(entries[2].major, 0u);
  EXPECT_EQ(tv::mounttable::unescape("a\\04"), QByteArray("a\\04"));  // a cut escape stays as it is
}

TEST(DiskMountTable, ChangesBecomeWorkspaceNotifications) {
  QObject observer;
  QStringList seen;
  auto& ws = tv::NotificationCenter::workspaceCenter();
  for (const QString& name : {tv::kWorkspaceDidMount, tv::kWorkspaceDidUnmount})
    ws.addObserver(&observer, name, [&](const tv::Notification& n) {
      seen << n.name.mid(11, 5) + QLatin1Char(' ') + n.userInfo.value(tv::kWorkspaceDevicePathKey).toString();
    });
  tv::postMountChanges({"/", "/media/a", "/mnt/x"}, {"/", "/mnt/x", "/mnt/x", "/media/b"});
  EXPECT_EQ(seen, (QStringList{"DidMo /mnt/x", "DidMo /media/b", "DidUn /media/a"}));
  seen.clear();
  tv::postMountChanges({"/", "/mnt/x"}, {"/", "/mnt/x"});  // options changed: nothing to say
  EXPECT_TRUE(seen.isEmpty());
}

TEST(DiskDevices, DescribesByNumberAndByName) {
  Tree tree;
  const VKMDiskDevices devices(tvtest::fixture("disk/sys"), tree.udev(), {});
  const VKMDiskDescription stick = devices.describe(8, 17, "/dev/sdb1");
  EXPECT_TRUE(stick.found);
  EXPECT_EQ(stick.devicePath, kSdb);
  EXPECT_EQ(stick.vendor, "SanDisk");
  EXPECT_EQ(stick.model, "Cruzer Blade");
  EXPECT_EQ(stick.label, "TV Stick");
  EXPECT_EQ(stick.uuid, "1234-ABCD");  // a FAT serial, kept as it is
  EXPECT_TRUE(stick.usb);
  EXPECT_TRUE(stick.ejectable());

  // btrfs shows a virtual number: the device is found by its name.
  const VKMDiskDescription pool = devices.describe(0, 45, "/dev/nvme0n1p1");
  EXPECT_EQ(pool.devicePath, kNvme);
  EXPECT_EQ(pool.label, "pool");
  EXPECT_TRUE(pool.vendor.isEmpty());
  EXPECT_FALSE(pool.ejectable());

  const VKMDiskDescription loop = devices.describe(7, 0, "/dev/loop0");
  EXPECT_EQ(loop.devicePath, kLoop);
  EXPECT_TRUE(loop.loop);
  EXPECT_TRUE(loop.ejectable());

  EXPECT_FALSE(devices.describe(0, 60, "//server/share").found);
  EXPECT_EQ(VKMDiskDevices::wholeDiskPath(tvtest::fixture("disk/sys"), 8, 10), kSda);
  EXPECT_EQ(VKMDiskDevices::wholeDiskPathForName(tvtest::fixture("disk/sys"), "sda"), kSda);

  // Without udev's word the probe is asked, with the device node.
  QByteArray asked;
  const VKMDiskDevices probing(tvtest::fixture("disk/sys"), tvtest::fixture("disk/none"),
                               [&](const QByteArray& node, QString* label, QString* uuid) {
                                 asked = node;
                                 *label = "Probed";
                                 *uuid = "0000-1111";
                                 return true;
                               });
  const VKMDiskDescription probed = probing.describe(8, 17, "/dev/sdb1");
  EXPECT_EQ(asked, "/dev/sdb1");
  EXPECT_EQ(probed.label, "Probed");
}

TEST(DiskModel, ListsTheFixtureVolumes) {
  Tree tree;
  FakeStat stat;
  fillFixture(stat);
  auto model = disktest::makeModel(stat, tree);
  model->updateModel();
  const QVariantMap data = model->modelData();

  // Plain string order: "//server" before "/dev", sda10 before sda2. A bind
  // mount, a second btrfs subvolume and a bind of "/" are listed once; hidden,
  // invisible and network file systems other than SMB are not.
  EXPECT_EQ(column(data, disk::kDevice), (QStringList{"//server/share", "/dev/loop0", "/dev/nvme0n1p1", "/dev/sda10",
                                                      "/dev/sda2", "/dev/sdb1"}));
  EXPECT_EQ(column(data, disk::kPath),
            (QStringList{"/media/share", "/media/u/img", "/mnt/pool", "/mnt/data", "/", "/media/u/TV Stick"}));
  // "/" without a label takes the system's name.
  EXPECT_EQ(column(data, disk::kName), (QStringList{"share", "img", "pool", "data", "Fixture Linux", "TV Stick"}));
  EXPECT_EQ(column(data, disk::kVolumeUUID),
            (QStringList{"", "", "6a3e9f00-1111-4222-8333-444455556666", "8d2f0c11-0000-4000-8000-00000000000a",
                         "3f1c2a9e-5b7d-4c1e-9a0b-1d2e3f405162", "1234-ABCD"}));
  EXPECT_EQ(column(data, disk::kEjectable), (QStringList{"false", "true", "false", "false", "false", "true"}));
  EXPECT_EQ(column(data, disk::kFstype), (QStringList{"cifs", "ext4", "btrfs", "ext4", "ext4", "vfat"}));

  const QVariantMap stick = recordAt(data, "/media/u/TV Stick");
  EXPECT_EQ(stick.value(disk::kDevicePath).toString(), kSdb);
  EXPECT_EQ(stick.value(disk::kDeviceVendor).toString(), "SanDisk");
  EXPECT_EQ(stick.value(disk::kDeviceModel).toString(), "Cruzer Blade");
  // A record without a device has none of the four optional keys.
  const QVariantMap share = recordAt(data, "/media/share");
  for (const QString& key : {disk::kDevicePath, disk::kDeviceVendor, disk::kDeviceModel, disk::kVolumeUUID})
    EXPECT_FALSE(share.contains(key)) << qPrintable(key);

  // Two partitions of one disk count 2; the share counts nowhere.
  const QVariantMap media = data.value(disk::kMedia).toMap();
  EXPECT_EQ(media, (QVariantMap{{kSda, qint64(2)}, {kSdb, qint64(1)}, {kNvme, qint64(1)}, {kLoop, qint64(1)}}));

  // statvfs was asked for the listed volumes only.
  EXPECT_EQ(stat.calls, 6);
  EXPECT_EQ(model->getListOfEjectableMedia(), (QStringList{"/media/u/TV Stick", "/media/u/img"}));
  EXPECT_EQ(model->diskForPath("sdb1").value(disk::kVolumeUUID).toString(), "1234-ABCD");
  EXPECT_TRUE(model->diskForPath("/dev/nothing").isEmpty());
}

TEST(DiskModel, FiguresAreSinglePrecision) {
  Tree tree;
  FakeStat stat;
  fillFixture(stat);
  // 2^24 + 1 blocks is not a float: the count is rounded before the product.
  stat.spaces["/mnt/data"] = Space{4096, 16777217, 16777217};
  auto model = disktest::makeModel(stat, tree);
  model->updateModel();
  const QVariantMap data = model->modelData();

  const QVariantMap data1 = recordAt(data, "/mnt/data");
  EXPECT_EQ(figure(data1, disk::kTotal), 4096.0f * 16777216.0f);
  // No purgeable space on Linux: what a volume has available is its free space.
  EXPECT_EQ(figure(data1, disk::kAvailable), figure(data1, disk::kFree));
  EXPECT_EQ(figure(data1, disk::kPurgeable), 0.0f);
  const QVariantMap root = recordAt(data, "/");
  EXPECT_EQ(figure(root, disk::kTotal), 4096.0f * 1000.0f);
  EXPECT_EQ(figure(root, disk::kFree), 4096.0f * 400.0f);  // f_bavail, not f_bfree
  EXPECT_EQ(figure(root, disk::kAvailable), 4096.0f * 400.0f);
  EXPECT_EQ(figure(root, disk::kPurgeable), 0.0f);

  // Sums in list order, in floats.
  float storage = 0, free = 0;
  for (const char* p : {"/", "/mnt/data", "/media/u/TV Stick", "/media/u/img", "/media/share", "/mnt/pool"}) {
    storage += figure(recordAt(data, p), disk::kTotal);
    free += figure(recordAt(data, p), disk::kFree);
  }
  EXPECT_FLOAT_EQ(figure(data, disk::kTotalStorage), storage);
  EXPECT_FLOAT_EQ(figure(data, disk::kTotalFree), free);
  EXPECT_FLOAT_EQ(figure(data, disk::kTotalBusy), storage - free);
  EXPECT_FLOAT_EQ(figure(data, disk::kTotalAvailable), free);
  EXPECT_EQ(figure(data, disk::kTotalPurgeable), 0.0f);
  EXPECT_EQ(model->rootDiskStorage(), 4096.0f * 1000.0f);
  EXPECT_EQ(model->rootDiskBusy(), 4096.0f * 600.0f);

  // A volume statvfs cannot read is listed with zeros.
  stat.spaces.remove("/media/share");
  model->updateModelForced();
  EXPECT_EQ(figure(recordAt(model->modelData(), "/media/share"), disk::kTotal), 0.0f);
}

TEST(DiskModel, SelectedVolume) {
  Tree tree;
  FakeStat stat;
  fillFixture(stat);
  auto model = disktest::makeModel(stat, tree);
  const auto selected = [&] {
    const QVariantMap d = model->modelData();
    return std::vector<float>{figure(d, disk::kSelectedStorage), figure(d, disk::kSelectedFree),
                              figure(d, disk::kSelectedBusy), figure(d, disk::kSelectedAvailable),
                              figure(d, disk::kSelectedPurgeable)};
  };
  const std::vector<float> rootFigures{4096.0f * 1000, 4096.0f * 400, 4096.0f * 600, 4096.0f * 400, 0};

  // Before any scan that listed "/": zeros.
  tree.setMountInfo("31 28 8:10 / /mnt/data rw - ext4 /dev/sda10 rw\n");
  model->updateModelForced();
  EXPECT_EQ(selected(), std::vector<float>(5, 0.0f));

  // The stick by its serial: its figures, its free space available, nothing purgeable.
  tree.setMountInfo(tvtest::readFile(tvtest::fixture("disk/proc/self/mountinfo")));
  model->setSelectedVolumeForMenuBar("1234-ABCD");
  model->updateModelForced();
  EXPECT_EQ(selected(), (std::vector<float>{512.0f * 100000, 512.0f * 50000, 512.0f * 50000, 512.0f * 50000, 0}));

  // No match: "/".
  model->setSelectedVolumeForMenuBar("no-such-volume");
  model->updateModelForced();
  EXPECT_EQ(selected(), rootFigures);

  // "/" gone: the figures of the last scan that listed it.
  tree.setMountInfo("31 28 8:10 / /mnt/data rw - ext4 /dev/sda10 rw\n");
  model->updateModelForced();
  EXPECT_EQ(selected(), rootFigures);
  EXPECT_EQ(model->modelData().value(disk::kDisks).toList().size(), 1);
  EXPECT_EQ(figure(model->modelData(), disk::kTotalPurgeable), 0.0f);

  // An unreadable table lists nothing.
  tree.setMountInfo("");
  model->updateModelForced();
  EXPECT_TRUE(model->modelData().value(disk::kDisks).toList().isEmpty());
  EXPECT_TRUE(model->modelData().value(disk::kMedia).toMap().isEmpty());
  EXPECT_EQ(figure(model->modelData(), disk::kTotalStorage), 0.0f);
}

// "/" is listed whatever real file system it is; other mount points keep to
// the listed kinds, and a "/" without a device (a RAM or overlay root) is not
// a volume.
TEST(DiskModel, RootOfAnyRealFileSystemIsListed) {
  Tree tree;
  FakeStat stat;
  fillFixture(stat);
  stat.spaces["/mnt/other"] = Space{4096, 100, 50};
  tree.setFileSystems(
      "nodev\tsysfs\nnodev\ttmpfs\nnodev\toverlay\n\text4\n\tbcachefs\n\tjfs\n\treiserfs\n\tnilfs2\n");
  auto model = disktest::makeModel(stat, tree);
  struct Case {
    const char* fstype;
    const char* source;
    bool listed;
  };
  const Case cases[] = {
      {"bcachefs", "/dev/sda2", true}, {"jfs", "/dev/sda2", true},      {"reiserfs", "/dev/sda2", true},
      {"nilfs2", "/dev/sda2", true},   {"overlay", "overlay", false},  {"tmpfs", "tmpfs", false},
      {"newfs", "/dev/sda2", true},    // not in the kernel's list: a device node decides
      {"newfs2", "none", false},
  };
  for (const Case& c : cases) {
    tree.setMountInfo(QStringLiteral("28 1 8:2 / / rw - %1 %2 rw\n"
                                     "41 28 8:10 / /mnt/other rw - %1 /dev/sda10 rw\n")
                          .arg(c.fstype, c.source)
                          .toUtf8());
    model->updateModelForced();
    const QVariantMap data = model->modelData();
    EXPECT_EQ(column(data, disk::kPath), c.listed ? QStringList{"/"} : QStringList{}) << c.fstype;
    if (c.listed) {
      EXPECT_EQ(recordAt(data, "/").value(disk::kFstype).toString(), QString::fromLatin1(c.fstype));
      EXPECT_EQ(figure(data, disk::kSelectedStorage), 4096.0f * 1000.0f) << c.fstype;
    }
  }
}

// The name of an unlabelled "/" as file managers give it: the system's NAME,
// read through the root the model is given.
TEST(DiskModel, UnlabelledRootTakesTheSystemsName) {
  struct Case {
    const char* etc;     // etc/os-release; null: none
    const char* usrLib;  // usr/lib/os-release; null: none
    QString name;
  };
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nID=debian\n", nullptr, "Debian GNU/Linux"},
      {"NAME='Arch Linux'\n", "NAME=Other\n", "Arch Linux"},
      {"# comment\nNAME=Fedora\\ Linux\nPRETTY_NAME=\"x\"\n", nullptr, "Fedora Linux"},
      {"NAME=\"Say \\\"hi\\\"\"\n", nullptr, "Say \"hi\""},
      {nullptr, "NAME=\"openSUSE Tumbleweed\"\n", "openSUSE Tumbleweed"},
      {"ID=custom\n", nullptr, "Linux"},  // the format's default name
      {nullptr, nullptr, "Computer"},
  };
  for (const Case& c : cases) {
    QTemporaryDir root;
    if (c.etc) tvtest::writeFile(root.path() + "/etc/os-release", c.etc);
    if (c.usrLib) tvtest::writeFile(root.path() + "/usr/lib/os-release", c.usrLib);
    EXPECT_EQ(VKMModuleModelDISK::volumeName({}, "/", tv::osrelease::name(root.path())), c.name) << c.etc;
  }
  // A label wins; other volumes keep their mount point's last component.
  EXPECT_EQ(VKMModuleModelDISK::volumeName("System", "/", "Debian GNU/Linux"), "System");
  EXPECT_EQ(VKMModuleModelDISK::volumeName({}, "/mnt/data", "Debian GNU/Linux"), "data");

  // Through the model: the root it is given, read once per mount.
  Tree tree;
  FakeStat stat;
  fillFixture(stat);
  QTemporaryDir root;
  tvtest::writeFile(root.path() + "/etc/os-release", "NAME=\"Mint\"\n");
  auto model = disktest::makeModel(stat, tree);
  model->setSystemRoot(root.path());
  model->updateModel();
  EXPECT_EQ(recordAt(model->modelData(), "/").value(disk::kName).toString(), "Mint");
}

TEST(DiskModel, RefreshGate) {
  Tree tree;
  FakeStat stat;
  stat.spaces["/"] = Space{4096, 1000, 400};
  tree.setMountInfo("28 1 8:2 / / rw - ext4 /dev/sda2 rw\n");
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  auto model = disktest::makeModel(stat, tree);

  model->updateModel();
  EXPECT_EQ(stat.calls, 1);
  clock.advance(2.0);
  model->updateModel();  // 2 seconds later: throttled
  EXPECT_EQ(stat.calls, 1);
  clock.advance(3.0);
  model->updateModel();  // 5 seconds after the first
  EXPECT_EQ(stat.calls, 2);

  // A forced scan passes the throttle.
  clock.advance(1.0);
  model->updateModelForced();
  EXPECT_EQ(stat.calls, 3);

  // Forced while a scan runs: dropped, and the next tick scans at once.
  int nested = 0;
  model->setStatFunction([&](const char*, Space* out) {
    ++stat.calls;
    if (nested++ == 0) {
      model->updateModelForced();
      EXPECT_TRUE(model->isDataUpdating());
    }
    *out = Space{4096, 1000, 400};
    return true;
  });
  clock.advance(5.0);
  model->updateModel();
  EXPECT_EQ(stat.calls, 4);  // the nested request did not scan
  EXPECT_FALSE(model->isDataUpdating());
  clock.advance(0.5);
  model->updateModel();
  EXPECT_EQ(stat.calls, 5);

  // While an unmount is announced nothing scans, forced or not; a mount
  // change resumes and asks for a scan.
  QObject observer;
  int forced = 0;
  tv::NotificationCenter::defaultCenter().addObserver(&observer, disk::kForceUpdate,
                                                      [&](const tv::Notification&) { ++forced; });
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceWillUnmount);
  EXPECT_TRUE(model->isUnMountingInProgress());
  clock.advance(10.0);
  model->updateModel();
  model->updateModelForced();
  EXPECT_EQ(stat.calls, 5);
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceDidUnmount);
  EXPECT_FALSE(model->isUnMountingInProgress());
  EXPECT_EQ(forced, 1);
  model->updateModelForced();
  EXPECT_EQ(stat.calls, 6);
  for (const QString& name : {tv::kWorkspaceDidMount, tv::kWorkspaceDidRenameVolume})
    tv::NotificationCenter::workspaceCenter().post(name);
  EXPECT_EQ(forced, 3);

  model.reset();
}
