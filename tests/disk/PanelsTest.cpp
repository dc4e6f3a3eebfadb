// The volume list of the disk panels and its rows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDisksCombinedView.h"
#include "modules/disk/VKMDisksUnitView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/disk/DiskTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, value); }

QVariantMap volume(const QString& device, float total = 100e9f, float free = 40e9f) {
  return {{disk::kDevice, device}, {disk::kName, device.section('/', -1)}, {disk::kPath, "/media/" + device.section('/', -1)},
          {disk::kTotal, total}, {disk::kFree, free}, {disk::kPurgeable, 0.0f}, {disk::kEjectable, false},
          {disk::kDevicePath, "/sys/devices/virtual/block/" + device.section('/', -1)}};
}

QVariantMap data(const QVariantList& disks) { return {{disk::kDisks, disks}}; }

QImage kvRender(QWidget* w) { return tv::renderToImage(w, 1.0); }

struct List {
  QWidget panel;
  VKMColor colors;
  VKMGraphArrays history;
  VKMDisksCombinedView* list = new VKMDisksCombinedView;
  int resized = 0;
  List() {
    list->buildContent(&panel, &colors, &history);
    history.initArraysWithMaxSize(8);
    list->awakeFromNib();
    QObject::connect(list, &VKMDisksCombinedView::contentHeightChanged, [this] { ++resized; });
  }
  void show(const QVariantList& disks) {
    list->setModelData(data(disks));
    list->updateCombinedView();
  }
  // The newest point of each series.
  float lastWrite() { return float(history.arrayToDisplay()[history.seriesLength() - 1].y()); }
  float lastRead() { return float(history.arrayToDisplay2()[history.seriesLength() - 1].y()); }
};

QVariantMap sample(quint64 written, quint64 read) {
  return {{"allDrives", QVariantMap{{"diskWriteBytes", written}, {"diskReadBytes", read},
                                    {"diskWriteOperation", written / 512}, {"diskReadOperation", read / 512}}}};
}

TEST(DiskList, HeightFollowsTheLimit) {
  List l;
  const QVariantList five{volume("/dev/a"), volume("/dev/b"), volume("/dev/c"), volume("/dev/d"), volume("/dev/e")};
  l.show(five);
  EXPECT_EQ(l.list->scrollViewHeight(), 0);  // no limit yet
  post(disk::kMaxNumberOfDisk, 2);
  EXPECT_EQ(l.list->scrollViewHeight(), 80);
  post(disk::kMaxNumberOfDisk, 1000);
  EXPECT_EQ(l.list->scrollViewHeight(), 200);
  EXPECT_EQ(l.list->labelBottom(), 4);
  post(disk::kShowGraph, 1);
  EXPECT_EQ(l.list->labelBottom(), 40);
  EXPECT_EQ(l.list->contentHeight(), 240);

  // An unchanged refresh leaves the height alone.
  const int resized = l.resized;
  l.show(five);
  EXPECT_EQ(l.resized, resized);
  // An unmount takes 40 points.
  l.show({volume("/dev/a"), volume("/dev/b"), volume("/dev/c"), volume("/dev/e")});
  EXPECT_EQ(l.list->scrollViewHeight(), 160);
}

TEST(DiskList, TheScrollerKnobFollowsTheWindow) {
  List l;
  l.colors.setWindowBackgroundStyle(0);
  EXPECT_EQ(l.list->scrollview()->scrollerKnobStyle(), VKMCombinedScrollView::KnobDark);
  l.colors.setWindowBackgroundStyle(1);
  EXPECT_EQ(l.list->scrollview()->scrollerKnobStyle(), VKMCombinedScrollView::KnobLight);
  EXPECT_EQ(l.list->scrollview()->scrollerStyle(), VKMCombinedScrollView::OverlayScrollerStyle);
}

TEST(DiskList, RowsKeepTheOrderOfFirstAddition) {
  List l;
  post(disk::kMaxNumberOfDisk, 1000);
  l.show({volume("/dev/sdb1"), volume("/dev/sdc1"), QVariantMap{{disk::kName, "no device"}}});
  EXPECT_EQ(l.list->rowOrder(), (QStringList{"/dev/sdb1", "/dev/sdc1"}));  // a record without device: no row
  l.show({volume("/dev/sda1"), volume("/dev/sdb1"), volume("/dev/sdc1")});
  EXPECT_EQ(l.list->rowOrder(), (QStringList{"/dev/sdb1", "/dev/sdc1", "/dev/sda1"}));  // mounted later: last
  // The first row is at the top (frames count from the bottom).
  EXPECT_GT(tv::View::frameOf(l.list->rowFor("/dev/sdb1")).y(), tv::View::frameOf(l.list->rowFor("/dev/sda1")).y());
  EXPECT_EQ(l.list->numberOfPartitionForVolume("/sys/x"), 0);
  l.list->setModelData({{disk::kMedia, QVariantMap{{"/sys/x", qint64(3)}}}});
  EXPECT_EQ(l.list->numberOfPartitionForVolume("/sys/x"), 3);
  EXPECT_EQ(l.list->numberOfPartitionForVolume(""), 0);
}

// A refresh that drops a volume while its eject prompt is open (the prompt
// runs inside the button's click) takes the row away only after the click.
TEST(DiskList, AVolumeDroppedWhileItsPromptIsOpenGoesAfterTheClick) {
  List l;
  post(disk::kMaxNumberOfDisk, 1000);
  post(disk::kEjectAllOneShot, 0);
  QVariantMap first = volume("/dev/sdb1"), second = volume("/dev/sdb2");
  for (QVariantMap* v : {&first, &second}) {
    v->insert(disk::kEjectable, true);
    v->insert(disk::kDevicePath, "/sys/devices/usb1/block/sdb");
  }
  QVariantMap shown = data({first, second});
  shown.insert(disk::kMedia, QVariantMap{{"/sys/devices/usb1/block/sdb", qint64(2)}});
  l.list->setModelData(shown);
  l.list->updateCombinedView();
  QPointer<VKMDisksUnitView> row = l.list->rowFor("/dev/sdb1");
  ASSERT_TRUE(row);

  bool prompted = false, aliveDuringPrompt = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    prompted = true;
    l.show({second});  // the stick's first volume went meanwhile
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    aliveDuringPrompt = !row.isNull();
    box->reject();  // Cancel
  });
  poll.start(10);
  row->ejectButton()->click();
  EXPECT_TRUE(prompted);
  EXPECT_TRUE(aliveDuringPrompt) << "the row went inside its own click";
  EXPECT_EQ(l.list->rowFor("/dev/sdb1"), nullptr);
  EXPECT_EQ(l.list->rowOrder(), QStringList{"/dev/sdb2"});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(row.isNull()) << "gone once the click is over";
}

TEST(DiskList, GraphPointsAreWhatWasWrittenAndRead) {
  List l;
  l.list->updateIndicatorStatus(sample(1000, 5000));  // the first sample adds no point
  EXPECT_EQ(l.history.currentMaxValue(), 0);
  l.list->updateIndicatorStatus(sample(1600, 5100));
  EXPECT_EQ(l.lastWrite(), 600);
  EXPECT_EQ(l.lastRead(), 100);
  l.list->updateIndicatorStatus(sample(200, 100));  // a drive went: totals shrink
  EXPECT_EQ(l.lastWrite(), 0);
  EXPECT_EQ(l.lastRead(), 0);
  // After a change of data type the next sample only records the totals.
  post(disk::kDataType, 1);
  l.list->updateIndicatorStatus(sample(512000, 512000));
  EXPECT_EQ(l.history.currentMaxValue(), 0);
  l.list->updateIndicatorStatus(sample(1024000, 512000));
  EXPECT_EQ(l.lastWrite(), 1000);  // operations now
  post(disk::kDataType, 0);
}

TEST(DiskRow, ArrowsFollowTheRowsCounters) {
  VKMColor colors;
  VKMDisksUnitView row(&colors);
  row.setDevicePath("/sys/devices/virtual/block/loop0");
  EXPECT_EQ(row.deviceExtendedPath(), "/sys/devices/virtual/block/loop0/IOBlockStorageDriver");
  const QVariantMap entry{{"diskReadBytes", 10}, {"diskWriteBytes", 20}, {"diskReadOperation", 1}, {"diskWriteOperation", 2}};
  row.setNewdiskBytesValues(entry);  // nothing kept before: both light once
  EXPECT_EQ(row.arrows()->uploadColorPower(), 1.0f);
  EXPECT_EQ(row.arrows()->downloadColorPower(), 1.0f);
  row.setNewdiskBytesValues(entry);
  EXPECT_EQ(row.arrows()->uploadColorPower(), 0.0f);
  EXPECT_EQ(row.arrows()->downloadColorPower(), 0.0f);
  // Operations: the bytes may move, the arrows follow the operations.
  row.setActivityDataType(1);
  row.setNewdiskBytesValues({{"diskReadBytes", 99}, {"diskWriteBytes", 99}, {"diskReadOperation", 1}, {"diskWriteOperation", 3}});
  EXPECT_EQ(row.arrows()->uploadColorPower(), 0.0f);
  EXPECT_EQ(row.arrows()->downloadColorPower(), 1.0f);
  // A disk without an entry: two missing values are equal.
  VKMDisksUnitView share(&colors);
  share.setNewdiskBytesValues({});
  share.setNewdiskBytesValues({});
  EXPECT_EQ(share.arrows()->uploadColorPower(), 0.0f);
  EXPECT_EQ(share.arrows()->downloadColorPower(), 0.0f);
}

TEST(DiskRow, BarTextsAndTooltip) {
  VKMColor colors;
  VKMDisksUnitView row(&colors);
  row.setDeviceName("Stick \"A\"; rm -rf");
  row.setTotalstorage(100e9f);
  row.setFreespace(25e9f);
  row.setPurgeablespace(0);
  row.updateView();
  EXPECT_FLOAT_EQ(row.bar()->progressValue(), 75.0f);
  EXPECT_EQ(row.titleField()->stringValue(), "Stick \"A\"; rm -rf");  // plain text
  EXPECT_EQ(row.capacityField()->stringValue(), "25.0 GB of 100.0 GB");
  EXPECT_EQ(row.toolTip(), "Available: 25.0 GB\nFree: 25.0 GB\nPurgeable: -");
  // A volume without a size: an empty bar, no NaN.
  row.setTotalstorage(0);
  row.updateView();
  EXPECT_EQ(row.bar()->progressValue(), 0.0f);
  EXPECT_FALSE(std::isnan(row.bar()->purgeableValue()));
  // The bar starts 6 points in; shape 3 hides the arrows and lets the bar run on.
  const double right = tv::View::frameOf(row.bar()).right();
  EXPECT_EQ(tv::View::frameOf(row.bar()).x(), 6);
  row.setIndicatorShape(3);
  EXPECT_TRUE(row.arrows()->isHidden());
  EXPECT_GT(tv::View::frameOf(row.bar()).right(), right);
}

// A screen reader names a row's eject button by its volume. Run with the
// module's code outside its bundle (the disk settings tool), the button was
// named "AccessEject", and each update logged that the format did not match
// its argument: the code asked the program's table, not the module's.
TEST(DiskRow, TheEjectButtonIsNamedByItsVolume) {
  tvtest::LogCapture log;
  VKMColor colors;
  VKMDisksUnitView row(&colors);
  row.setDeviceName("Data");
  row.setTotalstorage(100e9f);
  row.setFreespace(25e9f);
  row.updateView();
  const QList<QAbstractButton*> buttons = row.findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons.first()->accessibleName(), "Eject Data");
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// A long name is cut at its tail within the title's 120 points, a capacity
// too wide for its field in the middle, both with an ellipsis.
TEST(DiskRow, LongTextsAreCutWithAnEllipsis) {
  VKMColor colors;
  VKMDisksUnitView row(&colors);
  row.resize(270, 40);
  const QString name = QStringLiteral("Backup of the Whole Family Photo Library 2023");
  row.setDeviceName(name);
  row.setTotalstorage(999.9e9f);
  row.setFreespace(123.4e9f);
  row.updateView();
  const QChar ellipsis(0x2026);
  const QString title = row.titleField()->displayedString();
  EXPECT_TRUE(title.endsWith(ellipsis)) << qPrintable(title);
  EXPECT_TRUE(name.startsWith(title.chopped(1)));
  // Nothing of the title is drawn past its field.
  const QImage image = kvRender(&row);
  const QRectF field = tv::View::frameOf(row.titleField());
  // The field's band of rows (frames are y-up).
  for (int y = int(40 - field.bottom()); y < int(40 - field.top()); ++y)
    for (int x = int(field.right()); x < int(field.right()) + 4 && x < image.width(); ++x)
      EXPECT_LT(image.pixelColor(x, y).alpha(), 60) << x << "," << y;

  QFont big = row.capacityField()->font();
  big.setPixelSize(24);
  row.capacityField()->setFont(big);
  const QString capacity = row.capacityField()->displayedString();
  const qsizetype cut = capacity.indexOf(ellipsis);
  ASSERT_GT(cut, 0) << qPrintable(capacity);
  EXPECT_TRUE(QStringLiteral("123.4 GB of 999.9 GB").startsWith(capacity.left(cut)));
  EXPECT_TRUE(QStringLiteral("123.4 GB of 999.9 GB").endsWith(capacity.mid(cut + 1)));
}

}  // namespace
