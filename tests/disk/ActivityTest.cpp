// Disk activity on a fixture /proc/diskstats: the records, "allDrives", the
// change bits and the sampler's timer and arrows.
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDiscActivity.h"
#include "modules/disk/VKMDiscActivityObject.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "tests/disk/DiskTestSupport.h"

#include <QWidget>

using disktest::Tree;

namespace {

const QString kDriver = QStringLiteral("/IOBlockStorageDriver");
const QString kSda =
    QStringLiteral("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda") + kDriver;

QByteArray fixtureStats() { return tvtest::readFile(tvtest::fixture(QStringLiteral("disk/proc/diskstats"))); }

// The fixture with sda's sectors read and written raised by these amounts.
QByteArray withSda(quint64 moreRead, quint64 moreWritten, quint64 moreReads = 0) {
  return fixtureStats().replace(
      "   8       0 sda 1000 10 20000 300 500 5 8000 200",
      QStringLiteral("   8       0 sda %1 10 %2 300 500 5 %3 200")
          .arg(1000 + moreReads)
          .arg(20000 + moreRead)
          .arg(8000 + moreWritten)
          .toLatin1());
}

TEST(DiskActivity, RecordsOfWholeDisksAndTheSumOfTheUnstackedOnes) {
  Tree tree;
  auto monitor = VKMDiscActivity::create();
  ASSERT_TRUE(monitor);
  const QVariantMap disks = monitor->activityDisks();
  QStringList keys = disks.keys();
  for (QString& k : keys) k = k.section(QLatin1Char('/'), -2, -2);  // the disk's name
  keys.sort();
  // Partitions have no record; stacked and memory devices keep theirs.
  EXPECT_EQ(keys, (QStringList{"", "dm-0", "loop0", "loop1", "nvme0n1", "sda", "sdb", "zram0"}));
  const QVariantMap sda = disks.value(kSda).toMap();
  EXPECT_EQ(sda.value("diskReadBytes").toULongLong(), 20000ull * 512);
  EXPECT_EQ(sda.value("diskWriteBytes").toULongLong(), 8000ull * 512);
  EXPECT_EQ(sda.value("diskReadOperation").toULongLong(), 1000ull);
  EXPECT_EQ(sda.value("diskWriteOperation").toULongLong(), 500ull);
  // loop0, loop1, sda, sdb, nvme0n1: not dm-0 (on nvme0n1p1), not zram0.
  const QVariantMap all = disks.value("allDrives").toMap();
  EXPECT_EQ(all.value("diskReadBytes").toULongLong(), (2400ull + 20000 + 800 + 100000) * 512);
  EXPECT_EQ(all.value("diskWriteBytes").toULongLong(), (32ull + 8000 + 160 + 60000) * 512);
  EXPECT_EQ(all.value("diskReadOperation").toULongLong(), 6160ull);
  EXPECT_EQ(all.value("diskWriteOperation").toULongLong(), 3514ull);
}

TEST(DiskActivity, ChangeBits) {
  Tree tree;
  auto monitor = VKMDiscActivity::create();
  ASSERT_TRUE(monitor);
  const struct {
    quint64 read, written;
    int bits;
  } cases[] = {{0, 0, 0}, {8, 0, 1}, {8, 16, 2}, {24, 32, 3}, {24, 32, 0}};
  for (const auto& c : cases) {
    tree.setDiskStats(withSda(c.read, c.written));
    EXPECT_EQ(monitor->diskIOActivity(), c.bits) << c.read << " " << c.written;
  }

  // Data type 2 reports nothing and keeps the totals: the change shows once
  // bytes are compared again.
  monitor->setActivityDataType(2);
  tree.setDiskStats(withSda(100, 100));
  EXPECT_EQ(monitor->diskIOActivity(), 0);
  monitor->setActivityDataType(0);
  EXPECT_EQ(monitor->diskIOActivity(), 3);

  // From bytes to operations: the first pass compares operations with bytes.
  monitor->setActivityDataType(1);
  EXPECT_EQ(monitor->diskIOActivity(), 3);
  EXPECT_EQ(monitor->diskIOActivity(), 0);
  tree.setDiskStats(withSda(100, 100, 5));
  EXPECT_EQ(monitor->diskIOActivity(), 1);
}

TEST(DiskActivity, UnreadableFilesAndNewDevices) {
  Tree tree;
  tree.removeDiskStats();
  EXPECT_FALSE(VKMDiscActivity::create());
  tree.setDiskStats(fixtureStats());
  auto monitor = VKMDiscActivity::create();
  ASSERT_TRUE(monitor);
  const QVariantMap before = monitor->activityDisks();

  // A later failed read: no change, the last counters kept.
  tree.removeDiskStats();
  EXPECT_EQ(monitor->diskIOActivity(), 0);
  EXPECT_EQ(monitor->activityDisks(), before);

  // A disk appears: it counts from the next pass.
  tree.setDiskStats(fixtureStats() + "   8      32 sdc 10 0 80 1 0 0 0 0 0 1 1 0 0 0 0 0 0\n");
  EXPECT_EQ(monitor->diskIOActivity(), 1);
  EXPECT_TRUE(monitor->activityDisks().contains("/sys/devices/virtual/block/sdc" + kDriver));
  EXPECT_EQ(monitor->allDrives().readBytes, before.value("allDrives").toMap().value("diskReadBytes").toULongLong() + 80 * 512);
}

class Panel : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE void updateIndicatorStatus(const QVariant& disks) { given << disks; }
  QList<QVariant> given;
};

TEST(DiskActivitySampler, TimerFollowsTheShapeAndLightsTheArrows) {
  Tree tree;
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  {
    VKMDiscActivityObject sampler;
    VKMMenubarIndicatorsView arrows;
    arrows.initVariables();
    sampler.activityView = &arrows;
    Panel shown, hidden;
    sampler.diskCombinedView = &shown;
    sampler.diskCombinedViewExpanded = &hidden;
    shown.show();

    EXPECT_EQ(clock.pendingTimers(), 0);  // nothing runs before a shape arrives
    sampler.setIndicatorShape(0);
    sampler.setIndicatorShape(1);
    EXPECT_EQ(clock.pendingTimers(), 1);
    sampler.setIndicatorShape(3);
    EXPECT_EQ(clock.pendingTimers(), 0);
    sampler.setIndicatorShape(2);
    EXPECT_EQ(clock.pendingTimers(), 1);

    tree.setDiskStats(withSda(0, 64));
    clock.advance(0.3);
    EXPECT_EQ(arrows.downArrow()->downloadColorPower(), 1.0f);  // writes: the down arrow
    EXPECT_EQ(arrows.upArrow()->uploadColorPower(), 0.0f);
    tree.setDiskStats(withSda(64, 64));
    clock.advance(0.3);
    EXPECT_EQ(arrows.downArrow()->downloadColorPower(), 0.0f);
    EXPECT_EQ(arrows.upArrow()->uploadColorPower(), 1.0f);  // reads: the up arrow
    // Only the panel on screen is given the counters.
    ASSERT_EQ(shown.given.size(), 2);
    EXPECT_TRUE(shown.given.last().toMap().contains(kSda));
    EXPECT_TRUE(hidden.given.isEmpty());
    // Nor one minimised: Qt counts it as visible, but nothing of it is on screen.
    shown.showMinimized();
    clock.advance(0.3);
    EXPECT_EQ(shown.given.size(), 2);

    // The data type comes by notification.
    tv::NotificationCenter::defaultCenter().post(disk::kDataType, qint64(1));
    EXPECT_EQ(sampler.diskIOMonitor()->activityDataType(), 1);
  }
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(DiskActivitySampler, WithoutCountersTheArrowsStayDarkAndPanelsGetNothing) {
  Tree tree;
  tree.removeDiskStats();
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  {
    VKMDiscActivityObject sampler;
    EXPECT_EQ(sampler.diskIOMonitor(), nullptr);
    VKMMenubarIndicatorsView arrows;
    arrows.initVariables();
    arrows.setUploadColorPower(1.0f);
    arrows.setDownloadColorPower(1.0f);
    sampler.activityView = &arrows;
    Panel shown;
    shown.show();
    sampler.diskCombinedView = &shown;
    sampler.setIndicatorShape(0);
    clock.advance(0.3);
    EXPECT_EQ(arrows.upArrow()->uploadColorPower(), 0.0f);
    EXPECT_EQ(arrows.downArrow()->downloadColorPower(), 0.0f);
    ASSERT_EQ(shown.given.size(), 1);
    EXPECT_FALSE(shown.given.first().isValid());
  }
}

}  // namespace

#include "ActivityTest.moc"
