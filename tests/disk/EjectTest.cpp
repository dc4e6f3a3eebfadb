// Ejecting volumes through UDisks2, against the project's fake UDisks2 on the
// private system bus: which calls each kind of device gets, the eject
// button's prompt, the row's session, and a failure shown and recovered from.
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDisksCombinedView.h"
#include "modules/disk/VKMDisksUnitView.h"
#include "platform/core/MountMonitor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Process.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/UDisksClient.h"
#include "platform/gui/View.h"
#include "tests/disk/DiskTestSupport.h"
#include "tests/support/FakeUDisks.h"
#include "tests/support/OwnBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <memory>

namespace {

using tvtest::FakeUDisks;

QString block(const QString& name) { return FakeUDisks::blockPath(name); }
QString drive(const QString& name) { return FakeUDisks::drivePath(name); }

// Waits until the client's cache knows every mount point.
bool knows(const tv::UDisksClient& client, const QStringList& points) {
  return tvtest::waitFor([&] {
    for (const QString& p : points)
      if (client.blockForMountPoint(p).isEmpty()) return false;
    return true;
  });
}

struct Answer {
  bool answered = false;
  QString error;
};

tv::UDisksClient::Done record(Answer& answer) {
  return [&answer](const QString& error) {
    answer.answered = true;
    answer.error = error;
  };
}

// The device kinds, from any of their volumes.
TEST(DiskEject, EachKindOfDeviceGetsItsCalls) {
  FakeUDisks fake;
  ASSERT_TRUE(fake.ok());
  // A stick that powers off, with two mounted partitions and an unmounted one;
  // a card reader that only ejects; a loop device with partitions; a bare loop
  // device; a block with no drive (a mapper device).
  ASSERT_TRUE(fake.addDrive("stick", true, true));
  ASSERT_TRUE(fake.addDrive("reader", false, true));
  ASSERT_TRUE(fake.addBlock("sdb1", {{"Drive", drive("stick")}, {"MountPoints", QStringList{"/media/u/My Stick"}}}));
  ASSERT_TRUE(fake.addBlock("sdb2", {{"Drive", drive("stick")}, {"MountPoints", QStringList{"/media/u/B"}}}));
  ASSERT_TRUE(fake.addBlock("sdb3", {{"Drive", drive("stick")}, {"MountPoints", QStringList{}}}));
  ASSERT_TRUE(fake.addBlock("sdc1", {{"Drive", drive("reader")}, {"MountPoints", QStringList{"/media/u/Card"}}}));
  ASSERT_TRUE(fake.addBlock("loop0", {{"Loop", true}}));
  ASSERT_TRUE(fake.addBlock("loop0p1", {{"Table", block("loop0")}, {"MountPoints", QStringList{"/media/u/L1"}}}));
  ASSERT_TRUE(fake.addBlock("loop0p2", {{"Table", block("loop0")}, {"MountPoints", QStringList{"/media/u/L2"}}}));
  ASSERT_TRUE(fake.addBlock("loop1", {{"Loop", true}, {"MountPoints", QStringList{"/mnt/image"}}}));
  ASSERT_TRUE(fake.addBlock("dm_2d0", {{"MountPoints", QStringList{"/media/u/Vault"}}}));

  auto client = std::make_shared<tv::UDisksClient>(QDBusConnection::systemBus());
  ASSERT_TRUE(knows(*client, {"/media/u/My Stick", "/media/u/B", "/media/u/Card", "/media/u/L1", "/media/u/L2",
                              "/mnt/image", "/media/u/Vault"}));

  struct Case {
    const char* point;
    bool whole;
    QStringList calls;
  };
  const Case cases[] = {
      {"/media/u/B", false, {"Unmount " + block("sdb2")}},
      {"/media/u/My Stick", true,
       {"Unmount " + block("sdb1"), "Unmount " + block("sdb2"), "PowerOff " + drive("stick")}},
      {"/media/u/Card", true, {"Unmount " + block("sdc1"), "Eject " + drive("reader")}},
      {"/media/u/L2", true, {"Unmount " + block("loop0p1"), "Unmount " + block("loop0p2"), "Delete " + block("loop0")}},
      {"/mnt/image", true, {"Unmount " + block("loop1"), "Delete " + block("loop1")}},
      {"/media/u/Vault", true, {"Unmount " + block("dm_2d0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    // Everything mounted again, as at the start.
    for (const auto& [name, point] : {std::pair{"sdb1", "/media/u/My Stick"}, {"sdb2", "/media/u/B"},
                                      {"sdc1", "/media/u/Card"}, {"dm_2d0", "/media/u/Vault"}})
      ASSERT_TRUE(fake.setMountPoints(name, {point}));
    ASSERT_TRUE(knows(*client, {"/media/u/My Stick", "/media/u/B", "/media/u/Card", "/media/u/Vault"}));
    ASSERT_TRUE(fake.clearCalls());
    Answer answer;
    if (c.whole) client->ejectDevice(c.point, record(answer));
    else client->unmount(c.point, record(answer));
    ASSERT_TRUE(tvtest::waitFor([&] { return answer.answered; }));
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(fake.calls(), c.calls);
  }
  // The fake's Unmount emptied the mount points, and the cache followed.
  EXPECT_TRUE(tvtest::waitFor([&] { return client->blockForMountPoint("/media/u/Vault").isEmpty(); }));
  // The deleted loop device and its partitions are gone from the cache.
  EXPECT_EQ(client->blockForMountPoint("/media/u/L1"), "");

  // A mount point the service does not know is an error, not a hang.
  Answer unknown;
  client->ejectDevice("/media/u/Nothing", record(unknown));
  ASSERT_TRUE(tvtest::waitFor([&] { return unknown.answered; }));
  EXPECT_NE(unknown.error, "");
}

// A stick with three volumes, seen by the rows of a list.
struct Stick {
  FakeUDisks fake;
  QWidget panel;
  VKMColor colors;
  VKMGraphArrays history;
  VKMDisksCombinedView* list = new VKMDisksCombinedView;
  const QString devicePath = "/sys/devices/pci0000:00/usb1/1-1/block/sdb";

  Stick() {
    fake.addDrive("stick", true, true);
    for (const char* n : {"1", "2", "3"})
      fake.addBlock(QString("sdb") + n, {{"Drive", drive("stick")}, {"MountPoints", QStringList{QString("/media/u/V") + n}}});
    list->buildContent(&panel, &colors, &history);
    list->awakeFromNib();
  }
  // The list with `count` of the volumes listed for the device.
  VKMDisksUnitView* row(qint64 count) {
    QVariantMap v1{{disk::kDevice, "/dev/sdb1"}, {disk::kName, "V1"}, {disk::kPath, "/media/u/V1"},
                   {disk::kTotal, 1e9f}, {disk::kFree, 5e8f}, {disk::kEjectable, true}};
    if (count > 0) v1.insert(disk::kDevicePath, devicePath);
    list->setModelData({{disk::kDisks, QVariantList{v1}}, {disk::kMedia, QVariantMap{{devicePath, count}}}});
    list->updateCombinedView();
    return list->rowFor("/dev/sdb1");
  }
  void remount() {
    for (const char* n : {"1", "2", "3"}) fake.setMountPoints(QString("sdb") + n, {QString("/media/u/V") + n});
  }
};

TEST(DiskEject, TheButtonAsksOnlyForADeviceWithSeveralVolumes) {
  Stick stick;
  ASSERT_TRUE(stick.fake.ok());
  const QStringList whole{"Unmount " + block("sdb1"), "Unmount " + block("sdb2"), "Unmount " + block("sdb3"),
                          "PowerOff " + drive("stick")};
  const QStringList one{"Unmount " + block("sdb1")};
  struct Case {
    const char* what;
    qint64 volumes;
    bool oneClick;
    bool extension;
    int answer;  // the prompt's button: 0 "Eject All", 1 "Eject", 2 "Cancel"
    bool asks;
    QStringList calls;
  };
  const Case cases[] = {
      {"no device path", 0, false, false, 0, false, whole},
      {"one volume", 1, false, false, 0, false, whole},
      {"three volumes, Eject All", 3, false, false, 0, true, whole},
      {"three volumes, Eject", 3, false, false, 1, true, one},
      {"three volumes, Cancel", 3, false, false, 2, true, {}},
      {"three volumes, one click", 3, true, false, 1, false, whole},
      {"three volumes, in an extension", 3, false, true, 1, false, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stick.remount();
    VKMDisksUnitView* row = stick.row(c.volumes);
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->session());
    ASSERT_TRUE(knows(*row->session(), {"/media/u/V1", "/media/u/V2", "/media/u/V3"}));
    ASSERT_TRUE(stick.fake.clearCalls());
    row->setIsEjectAllInOneClick(c.oneClick);
    tv::AlertPresenter::setRecording(true);
    tv::AlertPresenter::setRecordedAnswer(c.answer);
    if (c.extension) tv::process::setKind(tv::process::Kind::Extension);
    row->actionPressButton();
    tv::process::setKind(tv::process::Kind::Application);
    disktest::drain();
    const QList<tv::Alert> alerts = tv::AlertPresenter::recorded();
    if (c.asks) {
      ASSERT_EQ(alerts.size(), 1);
      EXPECT_EQ(alerts[0].messageText,
                "\"V1\" is a partition on a disk that has 3 partitions. Do you want to eject \"V1\" only, or all "
                "the partitions?");
      EXPECT_EQ(alerts[0].buttons, (QStringList{"Eject All", "Eject", "Cancel"}));
      EXPECT_EQ(alerts[0].cancelButton, 2);
    } else {
      EXPECT_TRUE(alerts.isEmpty());
    }
    if (c.calls.isEmpty()) {
      tvtest::spin(300);
      EXPECT_EQ(stick.fake.calls(), QStringList{});
    } else {
      EXPECT_TRUE(tvtest::waitFor([&] { return stick.fake.calls().size() >= c.calls.size(); }));
      EXPECT_EQ(stick.fake.calls(), c.calls);
    }
    // No failure was shown.
    EXPECT_EQ(tv::AlertPresenter::recorded().size(), alerts.size());
    tv::AlertPresenter::setRecording(false);
  }
}

TEST(DiskEject, AnEjectableRowKeepsOneSessionUntilItEjectsAll) {
  Stick stick;
  ASSERT_TRUE(stick.fake.ok());
  VKMDisksUnitView* row = stick.row(1);
  const std::shared_ptr<tv::UDisksClient> first = row->session();
  ASSERT_TRUE(first);
  EXPECT_FALSE(row->ejectButton()->isHidden());
  EXPECT_EQ(tv::View::frameOf(row->bar()).x(), 24);  // after the button
  stick.row(1);
  stick.row(1);
  EXPECT_EQ(row->session(), first);
  // Rows share one client.
  VKMDisksUnitView other;
  other.setIsEjectable(true);
  EXPECT_EQ(other.session(), first);

  ASSERT_TRUE(knows(*first, {"/media/u/V1"}));
  row->ejectDiskAllVolumesAt("/media/u/V1");
  EXPECT_TRUE(row->isSessionReleased());
  EXPECT_FALSE(row->session());
  // The next refresh that finds the volume still ejectable takes a new handle.
  stick.row(1);
  EXPECT_FALSE(row->isSessionReleased());
  EXPECT_TRUE(row->session());
  tvtest::waitFor([&] { return stick.fake.calls().size() == 4; });

  // A volume that is not ejectable shows no button and holds no session.
  VKMDisksUnitView fixed;
  fixed.setIsEjectable(false);
  EXPECT_TRUE(fixed.ejectButton()->isHidden());
  EXPECT_FALSE(fixed.session());
  EXPECT_EQ(tv::View::frameOf(fixed.bar()).x(), 6);
}

// The model stops scanning when the row announces the unmount; a failure is
// shown, naming the volume, and the scans resume.
TEST(DiskEject, AFailureIsShownAndScansResume) {
  disktest::Tree tree;
  disktest::FakeStat stat;
  std::unique_ptr<VKMModuleModelDISK> model = disktest::makeModel(stat, tree);
  disktest::Recorder forced({disk::kForceUpdate});

  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "UDisks2 refuses" : "no UDisks2");
    auto stick = std::make_unique<Stick>();
    ASSERT_TRUE(stick->fake.ok());
    if (running)
      ASSERT_TRUE(stick->fake.setError("Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy",
                                       "Error unmounting /dev/sdb1: target is busy"));
    else
      stick->fake.stop();  // gone before the row asks
    VKMDisksUnitView* row = stick->row(1);
    ASSERT_TRUE(row);
    tv::AlertPresenter::setRecording(true);
    forced.clear();
    bool announced = false;
    QObject anchor;
    tv::NotificationCenter::workspaceCenter().addObserver(&anchor, tv::kWorkspaceWillUnmount,
                                                          [&](const tv::Notification& n) {
                                                            announced = n.userInfo.value(tv::kWorkspaceDevicePathKey) ==
                                                                        "/media/u/V1";
                                                          });
    row->setDeviceName("Stick \"A\"");
    row->ejectDiskAllVolumesAt("/media/u/V1");
    EXPECT_TRUE(announced);
    EXPECT_TRUE(model->isUnMountingInProgress());
    ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
    const tv::Alert alert = tv::AlertPresenter::recorded().first();
    EXPECT_EQ(alert.messageText, "The volume \"Stick \"A\"\" could not be ejected.");
    if (running) EXPECT_EQ(alert.informativeText, "Error unmounting /dev/sdb1: target is busy");
    else EXPECT_NE(alert.informativeText, "");
    EXPECT_FALSE(model->isUnMountingInProgress());
    EXPECT_GE(forced.count(disk::kForceUpdate), 1);
    tv::AlertPresenter::setRecording(false);
  }
}

// UDisks2 that takes every call and answers none.
class SilentUDisks : public QDBusVirtualObject {
 public:
  int asked = 0;
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
    ++asked;
    return true;
  }
};

// An ejection asked while UDisks2's list is out answers when the bus goes
// away (a log-out), rather than keep its row waiting.
TEST(DiskEject, AnEjectionWaitingForTheListEndsWhenTheBusGoesAway) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  SilentUDisks silent;
  {
    QDBusConnection serving = QDBusConnection::connectToBus(daemon.address(), "eject-gone-server");
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), "eject-gone-client");
    ASSERT_TRUE(serving.registerVirtualObject("/", &silent, QDBusConnection::SubPath));
    ASSERT_TRUE(serving.registerService(tv::UDisksClient::kService));
    auto client = std::make_shared<tv::UDisksClient>(bus);
    Answer answer;
    client->ejectDevice("/media/u/My Stick", record(answer));
    ASSERT_TRUE(tvtest::waitFor([&] { return silent.asked == 1; }));
    EXPECT_FALSE(answer.answered);
    daemon.kill();
    ASSERT_TRUE(tvtest::waitFor([&] { return answer.answered; })) << "the ejection never answered";
    EXPECT_FALSE(answer.error.isEmpty());
  }
  QDBusConnection::disconnectFromBus("eject-gone-client");
  QDBusConnection::disconnectFromBus("eject-gone-server");
}

}  // namespace
