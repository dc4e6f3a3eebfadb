// The battery sources beside the paired-device dictionary: the shared files,
// the registry and helper dictionaries, and the low-energy reader's passes.
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBTSharedFiles.h"
#include "modules/bluetooth/VKMCoreBluetooth.h"
#include "modules/bluetooth/VKMIOREGBluetooth.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/BlueZClient.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The process identifier that puts the code under test in its widget role, where it reads the
// shared files instead of asking the helper.
const QString kWidget = QStringLiteral("com.apple.widgetkit-extension");

// The process plays a widget while alive.
class WidgetRole {
 public:
  // The old identifier is saved in the initialiser, before the body replaces it, so the destructor
  // can put it back for the tests that follow.
  WidgetRole() : old_(tv::process::extensionPointIdentifier()) { tv::process::setExtensionPointIdentifier(kWidget); }
  ~WidgetRole() { tv::process::setExtensionPointIdentifier(old_); }

 private:
  QString old_;
};

// Puts a manual clock in use for as long as it lives. The clock is declared before the scope that
// refers to it, so it is built first and destroyed last.
class ClockScope {
 public:
  tv::ManualClock clock;

 private:
  tvtest::ScopedClock scope_{clock};
};

// Lays out one HID battery the way sysfs does. The name may carry the device's address, which the
// registry reader turns into its key.
void writeHid(const QString& root, const QString& name, const QByteArray& capacity, const QByteArray& scope) {
  const QString dir = root + QStringLiteral("/class/power_supply/") + name;
  // A null capacity leaves the file out, which is how a battery without a reading is made. An
  // empty but non-null one would still write a file.
  if (!capacity.isNull()) tvtest::writeFile(dir + QStringLiteral("/capacity"), capacity + '\n');
  tvtest::writeFile(dir + QStringLiteral("/scope"), scope + '\n');
  tvtest::writeFile(dir + QStringLiteral("/device/uevent"), "HID_ID=0005:0000046D:0000B023\n");
}

// Points the sysfs root and the local library into the test's temporary home, so neither the
// machine's own batteries nor its installed files affect a result. The base class is built first,
// so home exists when these members take its path.
class BatterySources : public tvtest::HomeTest {
 protected:
  QString sysRoot() const { return home.path() + QStringLiteral("/sys"); }
  tvtest::ScopedEnv sys{"TALLYVANE_SYS_ROOT", home.path() + QStringLiteral("/sys")};
  tvtest::ScopedEnv local{"TALLYVANE_LOCAL_LIBRARY", home.path() + QStringLiteral("/local")};
};

}  // namespace

TEST_F(BatterySources, SharedFilesLieBesideTheGroupSuite) {
  const QString le = VKMCoreBluetooth::urlPathToPreferencesBT();
  const QString helper = VKMIOREGBluetooth::urlPathToPreferencesBT2();
  const QString folder = home.path() + QStringLiteral("/Library/Group Containers/Q7WZ4KRDX2.com.brantholm.tallyvane/Library/Preferences/");
  EXPECT_EQ(le, folder + QStringLiteral("Q7WZ4KRDX2.com.brantholm.tallyvane.btdevices.plist"));
  EXPECT_EQ(helper, folder + QStringLiteral("Q7WZ4KRDX2.com.brantholm.tallyvane.btdevices2.plist"));

  EXPECT_FALSE(bt::writeSharedFile(QString(), {{"a", 1}})) << "no path, no write";
  // Stores 40 first, so the failed write of 90 below has an earlier file it could damage.
  ASSERT_TRUE(bt::writeSharedFile(le, {{"aa-aa-aa-aa-aa-01", qint64(40)}}));
  {
    // With no descriptor free, the write cannot open a file. The block ends the shortage before
    // the next read, which needs a descriptor itself.
    tvtest::NoFreeDescriptors full;
    EXPECT_FALSE(bt::writeSharedFile(le, {{"aa-aa-aa-aa-aa-01", qint64(90)}}));
  }
  EXPECT_EQ(bt::readSharedFile(le), (QVariantMap{{"aa-aa-aa-aa-aa-01", qint64(40)}})) << "the previous file is kept";

  // A widget reads a missing or corrupt file as empty.
  WidgetRole widget;
  // Nothing has written the helper's file yet, so this is the missing-file case.
  EXPECT_TRUE(bt::readSharedFile(helper).isEmpty());
  tvtest::writeFile(helper, "<plist><dict><key>x</key>");
  EXPECT_TRUE(bt::readSharedFile(helper).isEmpty());
  // This one is a well-formed property list, but its root is an array, so it holds no dictionary
  // to return.
  tvtest::writeFile(helper, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
  EXPECT_TRUE(bt::readSharedFile(helper).isEmpty());
  // Writes each hostile input over the same file. Each must read as empty, just like the broken
  // files above.
  tvtest::expectEachRefusedAtOnce([&](const tvtest::HostileList& h) {
    tvtest::writeFile(helper, h.bytes);
    return bt::readSharedFile(helper).isEmpty();
  });
}

TEST_F(BatterySources, RegistryLevelsAreClampedAndKeyedByAddress) {
  // Above the range: 120 is expected as 100. The next one, -5, is below it and is expected as 0.
  writeHid(sysRoot(), "hid-aa:00:00:00:00:01-battery", "120", "Device");
  writeHid(sysRoot(), "hid-aa:00:00:00:00:02-battery", "-5", "Device");
  // With no capacity file the device is still listed, at level 0.
  writeHid(sysRoot(), "hid-aa:00:00:00:00:03-battery", QByteArray(), "Device");
  // This name holds no address, so there is no key to list it under and it is left out.
  writeHid(sysRoot(), "hid-0005:046D:B023.0001-battery", "50", "Device");
  // The address is fine here, but the System scope marks it as no peripheral, so it is left out.
  writeHid(sysRoot(), "hid-aa:00:00:00:00:05-battery", "70", "System");
  writeHid(sysRoot(), "hid-aa:00:00:00:00:06-battery", "64", "Device");
  VKMXPCRequesterObject requester;
  VKMIOREGBluetooth registry(&requester);
  // The colons of the address become dashes, the form that the other sources use for their keys as
  // well.
  EXPECT_EQ(registry.systemBlueToothDictionary(), (QVariantMap{{"aa-00-00-00-00-01", qint64(100)},
                                                               {"aa-00-00-00-00-02", qint64(0)},
                                                               {"aa-00-00-00-00-03", qint64(0)},
                                                               {"aa-00-00-00-00-06", qint64(64)}}));
}

TEST_F(BatterySources, WithoutAHelperTheHelperFileHoldsAnEmptyDictionary) {
  ClockScope time;
  time.clock.advance(2);
  VKMXPCRequesterObject requester;  // no helper installed here
  // Within a second of the last request the registry's update asks nothing new, so the clock moves
  // on before the registry is created.
  time.clock.advance(2);
  VKMIOREGBluetooth registry(&requester);
  // Even with no helper to answer, the requester ends with a valid dictionary, an empty one. That
  // is what tells "asked, nothing there" from "no answer yet".
  ASSERT_TRUE(tvtest::waitFor([&] { return requester.xpcSystemProfileBlueToothDictionary().isValid(); }));
  time.clock.advance(30);  // the update that finds the client's dictionary emptied
  const QVariant helper = registry.xpcSystemProfileBlueToothDictionary();
  EXPECT_TRUE(helper.isValid() && helper.toMap().isEmpty());
  // Read with the plain property-list reader, because the shared-file reader can give an empty map
  // for a missing file too. The Ok status proves that the file was written.
  const tv::plist::ReadResult file = tv::plist::readFile(VKMIOREGBluetooth::urlPathToPreferencesBT2());
  ASSERT_EQ(file.status, tv::plist::ReadStatus::Ok);
  EXPECT_EQ(file.value, QVariant(QVariantMap()));
}

// A helper's number that makes no integer is no reading: left out of the
// dictionary and of the file, never a made-up level.
TEST_F(BatterySources, AHelperLevelThatIsNoIntegerIsLeftOut) {
  ClockScope time;
  time.clock.advance(2);
  VKMXPCRequesterObject requester;  // no helper installed here
  VKMIOREGBluetooth registry(&requester);
  // 70.6 is cut to 70, not rounded up. The other three levels have no 64-bit integer: not a
  // number, infinity, and 1e300, far beyond the limit of about 9.2e18. The name is no level and
  // passes through unchanged.
  const QVariantMap reply{{"11-22-33-44-55-07", QVariantMap{{"batteryLevel", 70.6},
                                                            {"batteryLevelCase", std::nan("")},
                                                            {"batteryLevelLeft", HUGE_VAL},
                                                            {"batteryLevelRight", 1e300},
                                                            {"name", QStringLiteral("Speaker")}}}};
  // Within the second, the registry's update asks the requester nothing new.
  requester.setXpcSystemProfileBlueToothDictionary(reply);
  // One update takes the requester's answer into the registry's own dictionary and writes the same
  // content to the file, so both are checked below.
  registry.updateXPCSystemProfileBlueToothDictionary();
  const QVariantMap expected{
      {"11-22-33-44-55-07", QVariantMap{{"batteryLevel", qint64(70)}, {"name", QStringLiteral("Speaker")}}}};
  EXPECT_EQ(registry.xpcSystemProfileBlueToothDictionary().toMap(), expected);
  EXPECT_EQ(bt::readSharedFile(VKMIOREGBluetooth::urlPathToPreferencesBT2()), expected);
}

// The real helper on a private socket answers from the fake BlueZ.
TEST_F(BatterySources, TheHostWritesTheHelpersAnswerAndTheWidgetReadsIt) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:07", "Speaker"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:07", 0x240414));
  ASSERT_TRUE(bluez.addBattery("11:22:33:44:55:07", 70));
  ASSERT_TRUE(bluez.connectDevice("11:22:33:44:55:07"));
  // Makes the build directory the applications folder, so the helper just built is the one in use.
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  QProcess helper;
  helper.setProgram(tvtest::buildDir() + QStringLiteral("/Tally Vane Helper.app/Contents/MacOS/tallyvane-helper"));
  helper.start();
  ASSERT_TRUE(helper.waitForStarted(tvtest::kPatienceMs));
  // A started process may not be listening on its socket yet, so the test waits until the helper
  // can be reached.
  ASSERT_TRUE(tvtest::waitFor([] { return VKMHelperObject::isHelperRunning(); }));

  ClockScope time;
  time.clock.advance(2);
  const QString file = VKMIOREGBluetooth::urlPathToPreferencesBT2();
  {
    // The block plays the host. Its requester and registry are gone before the process turns into
    // a widget, so nothing of the host can answer for the widget later.
    VKMXPCRequesterObject requester;
    // Its one answer is checked: the request has the time a loaded machine may take.
    requester.setRequestTimeout(tvtest::kPatienceMs / 1000.0);
    time.clock.advance(2);
    VKMIOREGBluetooth registry(&requester);
    EXPECT_FALSE(QFileInfo::exists(file)) << "no answer yet: nothing written";
    EXPECT_FALSE(registry.xpcSystemProfileBlueToothDictionary().isValid());
    ASSERT_TRUE(tvtest::waitFor([&] { return requester.xpcSystemProfileBlueToothDictionary().isValid(); }));
    // The requester has the answer now, but the registry takes it over at its own next update,
    // which this step brings on.
    time.clock.advance(30);
    // BlueZ knows a single level for the speaker, so the case, left and right levels come back
    // from the helper as 0.
    const QVariantMap expected{{"11-22-33-44-55-07", QVariantMap{{"batteryLevel", qint64(70)},
                                                                 {"batteryLevelCase", qint64(0)},
                                                                 {"batteryLevelLeft", qint64(0)},
                                                                 {"batteryLevelRight", qint64(0)}}}};
    EXPECT_EQ(bt::readSharedFile(file), expected);
    EXPECT_EQ(registry.xpcSystemProfileBlueToothDictionary().toMap(), expected);

    // A wake adds one update.
    ASSERT_TRUE(tvtest::waitFor([&] { return !requester.isUpdating(); }));
    // Taken once no update is running, so the rise checked below belongs to the wake and not to an
    // earlier request.
    const double before = requester.lastRequest();
    // The stamp is a time, so the clock has to move for a new request to show as a later one. It
    // also leaves the second in which nothing new is asked.
    time.clock.advance(2);
    tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceDidWake);
    EXPECT_GT(requester.lastRequest(), before);
  }
  // Stands in for a host's low-energy reader: the widget below has no BlueZ client and can learn
  // this level from the file alone.
  ASSERT_TRUE(bt::writeSharedFile(VKMCoreBluetooth::urlPathToPreferencesBT(), {{"11-22-33-44-55-08", qint64(33)}}));

  // The widget reads both files and never asks the helper.
  WidgetRole widget;
  VKMXPCRequesterObject requester;
  // The stamp right after creation. If it is still the same at the end, the widget's registry has
  // sent no request in between.
  const double created = requester.lastRequest();
  time.clock.advance(2);
  VKMIOREGBluetooth registry(&requester);
  VKMPairedDevices paired([] { return QVariantMap(); });
  VKMCoreBluetooth reader(nullptr, &paired, &registry);
  time.clock.advance(30);
  EXPECT_EQ(registry.xpcSystemProfileBlueToothDictionary().toMap().value("11-22-33-44-55-07").toMap().value("batteryLevel"),
            QVariant(qint64(70)));
  EXPECT_EQ(reader.bleCurrentBatteryData(), (QVariantMap{{"11-22-33-44-55-08", qint64(33)}}));
  EXPECT_EQ(requester.lastRequest(), created) << "never asked";
  EXPECT_EQ(requester.analyzeServiceConnection(), nullptr);

  // A deleted LE file empties the widget's dictionary at its next pass.
  QFile::remove(VKMCoreBluetooth::urlPathToPreferencesBT());
  // Sixty seconds is a widget's check interval, so the call below is due and reads the file again.
  time.clock.advance(60);
  reader.checkBLEBatteryLevelIfNeeded();
  EXPECT_TRUE(reader.bleCurrentBatteryData().isEmpty());
  helper.terminate();
  helper.waitForFinished(tvtest::kPatienceMs);
}

// With no BlueZ client and no registry a pass has nothing to read, but it is still counted, so the
// timing can be tested alone.
TEST_F(BatterySources, PassesFollowTheInterval) {
  ClockScope time;
  VKMPairedDevices paired([] { return QVariantMap(); });
  {
    VKMCoreBluetooth host(nullptr, &paired, nullptr);
    EXPECT_EQ(host.checkInterval(), 300);
    EXPECT_EQ(host.passCount(), 1) << "a pass at creation";
    // The limit is inclusive: 299 seconds after the last pass is too early, and the 300th second
    // makes the next one due.
    time.clock.advance(299);
    host.checkBLEBatteryLevelIfNeeded();
    EXPECT_EQ(host.passCount(), 1);
    time.clock.advance(1);
    host.checkBLEBatteryLevelIfNeeded();
    EXPECT_EQ(host.passCount(), 2);
    // A paired-device change starts a pass inside the post itself, without waiting for the
    // interval.
    tv::NotificationCenter::defaultCenter().post(bt::kPairedDeviceDidChange);
    EXPECT_EQ(host.passCount(), 3);
    time.clock.advance(299);
    host.checkBLEBatteryLevelIfNeeded();
    EXPECT_EQ(host.passCount(), 3) << "the change stamped the time";
  }
  // The host's reader has ended with its block, so the count below belongs to the widget's reader,
  // whose interval is 60 seconds instead of 300.
  WidgetRole widget;
  VKMCoreBluetooth inWidget(nullptr, &paired, nullptr);
  EXPECT_EQ(inWidget.checkInterval(), 60);
  time.clock.advance(59);
  inWidget.checkBLEBatteryLevelIfNeeded();
  EXPECT_EQ(inWidget.passCount(), 1);
  time.clock.advance(1);
  inWidget.checkBLEBatteryLevelIfNeeded();
  EXPECT_EQ(inWidget.passCount(), 2);
}

TEST_F(BatterySources, RegistryCoveredAndIgnoredDevicesAreNotRead) {
  writeHid(sysRoot(), "hid-aa:00:00:00:00:01-battery", "50", "Device");
  // Both devices are paired and have an identifier, so the filter can tell them apart just by the
  // registry level that the first one has.
  VKMPairedDevices paired([] {
    return QVariantMap{
        {bt::kPairedDevices, QVariantList{"aa-00-00-00-00-01", "aa-00-00-00-00-02"}},
        {bt::kDeviceCache, QVariantMap{{"aa-00-00-00-00-01", QVariantMap{{"Name", "Mouse"}}},
                                       {"aa-00-00-00-00-02", QVariantMap{{"Name", "Tag"}}}}},
        {bt::kCoreBluetoothCache, QVariantMap{{"U-1", QVariantMap{{"DeviceAddress", "aa-00-00-00-00-01"}}},
                                              {"U-2", QVariantMap{{"DeviceAddress", "aa-00-00-00-00-02"}}}}}};
  });
  // The reader works from what the paired-device object holds, so that is loaded before the reader
  // is created.
  paired.updatePairedDeviceIfChanged();
  VKMXPCRequesterObject requester;
  VKMIOREGBluetooth registry(&requester);
  VKMCoreBluetooth reader(nullptr, &paired, &registry);
  // U-1 leads to the address ending in 01, whose level the registry already gives. U-2 is left for
  // the low-energy reader.
  EXPECT_EQ(reader.filterPairedDevicePeripherical(), QStringList{"U-2"});

  // A level for an identifier without an address is dropped.
  reader.updateBatteryLevelForUIID(QStringLiteral("U-9"), 50);
  EXPECT_TRUE(reader.bleCurrentBatteryData().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(VKMCoreBluetooth::urlPathToPreferencesBT()));
  // The cache leads from U-2 to its address, which becomes the key. The value is stored as given,
  // unlike a registry level, where 120 becomes 100.
  reader.updateBatteryLevelForUIID(QStringLiteral("U-2"), 200);
  EXPECT_EQ(reader.bleCurrentBatteryData(), (QVariantMap{{"aa-00-00-00-00-02", qint64(200)}})) << "no clamping";
  EXPECT_EQ(bt::readSharedFile(VKMCoreBluetooth::urlPathToPreferencesBT()), reader.bleCurrentBatteryData());
}

namespace {

// A paired low-energy device of the fake BlueZ that lists the Battery Service.
void addPairedBatteryDevice(tvtest::FakeBlueZ& bluez, const QString& address, const QString& name) {
  // A failed ASSERT leaves this function but not the test that called it, so the caller goes on
  // and fails at a later step.
  ASSERT_TRUE(bluez.addDevice(address, name));
  ASSERT_TRUE(bluez.pair(address, 0));
  // The service is listed before there is a link. What the link then brings may differ: the pen
  // below loses its list on connecting.
  ASSERT_TRUE(bluez.setDeviceProperties(address, {{"UUIDs", QStringList{tv::BlueZClient::kBatteryServiceUUID}}}));
}

// What a low-energy device's link brings, as python for the fake BlueZ: its
// services resolved (with `uuids`) and, with `level` >= 0, a Battery1.
QString linkCode(const QString& uuids, int level) {
  // Connected, ServicesResolved and UUIDs change in one update, so the client does not see a link
  // whose services are still unresolved.
  QString code = QStringLiteral(
                     "self.connects = getattr(self, 'connects', 0) + 1\n"
                     "self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True), "
                     "'ServicesResolved': dbus.Boolean(True), 'UUIDs': dbus.Array([%1], signature='s')})\n")
                     .arg(uuids);
  // The first connection adds the Battery1 interface, and later ones find it and just update the
  // level. Both uses of the placeholder take the same level. With -1 the device has no Battery1 at
  // all.
  if (level >= 0)
    code += QStringLiteral(
                "if 'Percentage' not in self.props.get('org.bluez.Battery1', {}):\n"
                "    self.AddProperties('org.bluez.Battery1', {'Percentage': dbus.Byte(%1)})\n"
                "self.UpdateProperties('org.bluez.Battery1', {'Percentage': dbus.Byte(%1)})\n")
                .arg(level);
  return code;
}

// The single quotes make it a Python string, since linkCode puts it straight into a list in the
// mock's code.
QString batteryService() { return QStringLiteral("'%1'").arg(tv::BlueZClient::kBatteryServiceUUID); }

// A low-energy device of the fake BlueZ whose Connect brings linkCode(uuids,
// level); Disconnect drops it.
void addLowEnergyDevice(tvtest::FakeBlueZ& bluez, const QString& address, const QString& name, const QString& uuids,
                        int level) {
  addPairedBatteryDevice(bluez, address, name);
  // The mock runs this code on every Connect, so a second pass finds the same services and level
  // as the first.
  ASSERT_TRUE(bluez.addDeviceMethod(address, QStringLiteral("Connect"), linkCode(uuids, level)));
  ASSERT_TRUE(bluez.addDeviceMethod(
      address, QStringLiteral("Disconnect"),
      QStringLiteral("self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(False), "
                     "'ServicesResolved': dbus.Boolean(False)})")));
}

// What a reader needs, in the order it must be built: the client loads its snapshot, the emulation
// reads it, and the paired-device list asks the emulation. Devices must be in the fake BlueZ
// before this is created, or the first load misses them.
struct LowEnergyWorld {
  tv::BlueZClient client{QDBusConnection::systemBus()};
  const bool loaded = bool(bttest::loaded(client));  // what follows reads the snapshot
  VKMMacOS12PlistEmulation emulation{&client};
  VKMPairedDevices paired{[this] { return emulation.macOS12Plist(); }};
  VKMXPCRequesterObject requester;
  VKMIOREGBluetooth registry{&requester};
  // Runs after all members are built. A reader makes a pass on creation, so the paired devices
  // must be known by then.
  LowEnergyWorld() { paired.updatePairedDeviceIfChanged(); }
};

// The reader lists its peripherals by identifier, not address, so the tests translate. Callers
// pass the address in lower case with dashes.
QString idOf(const QString& address) { return VKMMacOS12PlistEmulation::uuidForAddress(address); }

// The connection notices posted while it lives, as "name object".
struct LinkNotices : QObject {
  QStringList posted;
  // Listens for both notices. A link that the reader makes for itself must post neither, so the
  // tests expect this list to stay empty.
  LinkNotices() {
    for (const QString& name : {bt::kDeviceDidConnect, bt::kDeviceDidDisconnect})
      tv::NotificationCenter::defaultCenter().addObserver(this, name, [this](const tv::Notification& n) {
        posted << n.name + QLatin1Char(' ') + n.object.toString();
      });
  }
  // The handlers write into this object's list, so they must be gone before it is.
  ~LinkNotices() override { tv::NotificationCenter::defaultCenter().removeObserver(this); }
};

}  // namespace

TEST_F(BatterySources, APassConnectsReadsAndDisconnectsQuietly) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  // The three devices cover the outcomes of a pass: the tag is connected, read and dropped, the
  // pen turns out to have no Battery Service, and the ring is read over the link it already has.
  addLowEnergyDevice(bluez, "11:22:33:44:55:0A", "Tag", batteryService(), 64);
  addLowEnergyDevice(bluez, "11:22:33:44:55:0B", "Pen", QString(), -1);  // no Battery Service after all
  // Already connected by the user, services resolved, with its level.
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:0C", "Ring"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:0C", 0));
  ASSERT_TRUE(bluez.addBattery("11:22:33:44:55:0C", 45));
  ASSERT_TRUE(bluez.setDeviceProperties("11:22:33:44:55:0C", {{"ServicesResolved", true}}));
  ASSERT_TRUE(bluez.connectDevice("11:22:33:44:55:0C"));

  LowEnergyWorld world;

  ASSERT_TRUE(world.loaded);
  // Created after the world has loaded and before the reader, so it sees the reader's links from
  // the first one on.
  LinkNotices notices;
  const QStringList& posted = notices.posted;
  QSignalSpy connects(&world.client, &tv::BlueZClient::deviceConnected);
  VKMCoreBluetooth reader(&world.client, &world.paired, &world.registry);
  ASSERT_TRUE(tvtest::waitFor([&] { return reader.currentManagerState() == VKMCoreBluetooth::kStatePoweredOn; }));
  // The pen never gives a level, so two levels alone do not mean that the pass is over. The list
  // of current peripherals must be empty as well.
  ASSERT_TRUE(tvtest::waitFor([&] { return reader.bleCurrentBatteryData().size() == 2 && reader.currentPeripherals().isEmpty(); }));
  EXPECT_EQ(reader.bleCurrentBatteryData(),
            (QVariantMap{{"11-22-33-44-55-0a", qint64(64)}, {"11-22-33-44-55-0c", qint64(45)}}));
  EXPECT_EQ(bt::readSharedFile(VKMCoreBluetooth::urlPathToPreferencesBT()), reader.bleCurrentBatteryData());
  // The level is stored before the end of the link reaches the client, so the test waits for it.
  ASSERT_TRUE(tvtest::waitFor([&] { return !world.client.device("11:22:33:44:55:0A")->connected; }));
  EXPECT_TRUE(world.client.device("11:22:33:44:55:0C")->connected) << "the user's link stays";
  EXPECT_TRUE(tvtest::waitFor([&] { return !world.client.device("11:22:33:44:55:0B")->connected; }));
  // The pen's link showed no Battery Service, so it is put on the ignore list. The tag gave a
  // level and stays off it.
  EXPECT_TRUE(reader.peripheralsToIgnore().contains(idOf("11-22-33-44-55-0b")));
  EXPECT_FALSE(reader.peripheralsToIgnore().contains(idOf("11-22-33-44-55-0a")));
  // A notice may come late, so the test gives it a moment before checking that none was posted.
  tvtest::spin(100);
  EXPECT_TRUE(posted.isEmpty()) << qPrintable(posted.join(", "));
  EXPECT_FALSE(VKMCoreBluetooth::isHeldByReader("11-22-33-44-55-0a"));

  // The next pass reads the tag again and leaves the pen alone.
  const int before = int(connects.count());
  // Called directly, this starts a pass at once, whatever the interval.
  reader.checkBatteryLevelForPairedPeripherals();
  ASSERT_TRUE(tvtest::waitFor([&] { return connects.count() > before && reader.currentPeripherals().isEmpty(); }));
  tvtest::spin(100);
  QStringList connected;
  for (const auto& args : connects.mid(before)) connected << args.at(0).toString();
  // The ring needs no Connect because its link is up, and the pen is on the ignore list, so the
  // tag is the one device connected.
  EXPECT_EQ(connected, QStringList{"11-22-33-44-55-0a"});
}

// A Connect still on its way when its pass ends, or when the reader goes,
// makes a link nobody reads: it is dropped once made, and neither its
// connection nor its end is told as the user's. A paired-device change starts
// a new pass that waits for that Connect and reads the device.
TEST_F(BatterySources, APendingConnectEndsWithItsPass) {
  struct Case {
    const char* what;
    // Takes the pointer by reference, so that a row can destroy the reader itself.
    std::function<void(std::unique_ptr<VKMCoreBluetooth>&)> end;
    QVariantMap levels;  // the reader's, when it is still there
  };
  const QString address = QStringLiteral("11-22-33-44-55-0f");
  const Case cases[] = {
      {"the pass ends", [](auto& reader) { reader->cancelCurrentPeripherals(); }, {}},
      {"the reader goes", [](auto& reader) { reader.reset(); }, {}},
      {"the adapter goes off",
       [](auto& reader) { reader->centralManagerDidUpdateState(VKMCoreBluetooth::kStatePoweredOff); },
       {}},
      {"the paired devices change",
       [](auto&) { tv::NotificationCenter::defaultCenter().post(bt::kPairedDeviceDidChange); },
       {{address, qint64(64)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::FakeBlueZ bluez;
    if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
    ASSERT_TRUE(bluez.addAdapter());
    const QString device = QStringLiteral("11:22:33:44:55:0F");
    addPairedBatteryDevice(bluez, device, "Slow");
    // Holds the Connect unanswered and, with false, does not show its link either, so the pass can
    // be ended while the request is pending.
    ASSERT_TRUE(bluez.holdConnects(device, false));
    LowEnergyWorld world;
    ASSERT_TRUE(world.loaded);
    LinkNotices notices;
    const QStringList& posted = notices.posted;
    QSignalSpy connects(&world.client, &tv::BlueZClient::deviceConnected);
    auto reader = std::make_unique<VKMCoreBluetooth>(&world.client, &world.paired, &world.registry);
    // Both conditions are needed: the pass has taken the device, and its Connect has reached
    // BlueZ. Otherwise the end could come before there is anything to leave pending.
    ASSERT_TRUE(tvtest::waitFor([&] { return reader->currentPeripherals().contains(idOf(address)) && bluez.connectHeld(device); }));
    c.end(reader);
    // The late answer brings a complete link with level 64. In the first three rows no pass is
    // left to read it, and in the last the new pass does.
    ASSERT_TRUE(bluez.answerConnect(device, linkCode(batteryService(), 64)));

    ASSERT_TRUE(tvtest::waitFor([&] { return connects.count() > 0; })) << "the Connect was answered";
    // The held mark is asked of the class and not of an object, since in one row the reader is
    // gone. It has to clear along with the link.
    EXPECT_TRUE(tvtest::waitFor([&] {
      return !world.client.device(address)->connected && !VKMCoreBluetooth::isHeldByReader(address);
    })) << "no link left";
    tvtest::settle();
    EXPECT_TRUE(posted.isEmpty()) << qPrintable(posted.join(", "));
    // This holds for the paired-device change too: its new pass takes over the waiting Connect
    // instead of sending a second one.
    EXPECT_EQ(connects.count(), 1) << "never connected again";
    if (reader) {
      EXPECT_TRUE(reader->currentPeripherals().isEmpty());
      EXPECT_EQ(reader->bleCurrentBatteryData(), c.levels);
      // A pass that was cut short says nothing about the device, so it must not be ignored in
      // later passes.
      EXPECT_FALSE(reader->peripheralsToIgnore().contains(idOf(address)));
    }
  }
}

// A Connect may be answered before BlueZ shows its link. Answered for a pass
// that has ended, the link is dropped all the same, not left up once it shows.
TEST_F(BatterySources, AConnectAnsweredBeforeItsLinkShowsIsDroppedAllTheSame) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  const QString address = QStringLiteral("11-22-33-44-55-1a");
  const QString device = QStringLiteral("11:22:33:44:55:1A");
  addPairedBatteryDevice(bluez, device, "Late");
  ASSERT_TRUE(bluez.holdConnects(device, false));

  LowEnergyWorld world;

  ASSERT_TRUE(world.loaded);
  LinkNotices notices;
  auto reader = std::make_unique<VKMCoreBluetooth>(&world.client, &world.paired, &world.registry);
  ASSERT_TRUE(tvtest::waitFor([&] { return reader->currentPeripherals().contains(idOf(address)) && bluez.connectHeld(device); }));
  // Ends the pass while the Connect still waits, so the answer below comes when no pass wants it.
  reader->cancelCurrentPeripherals();
  // Answers without any link code, so the client has a successful Connect but no connected device
  // yet.
  ASSERT_TRUE(bluez.answerConnect(device));
  // The reader has taken the answer once it drops the link or lets the device go.
  ASSERT_TRUE(tvtest::waitFor(
      [&] { return bluez.disconnects(device) > 0 || !VKMCoreBluetooth::isHeldByReader(address); }));
  ASSERT_TRUE(bluez.showLink(device));
  // The alias serves as a marker. D-Bus delivers one sender's messages in order, so once the
  // client shows the new alias it has also seen the link that was shown before it.
  ASSERT_TRUE(bluez.setDeviceProperties(device, {{"Alias", "shown"}}));
  ASSERT_TRUE(tvtest::waitFor([&] { return world.client.device(address)->alias == QLatin1String("shown"); }))
      << "the link's moment came";
  EXPECT_TRUE(tvtest::waitFor([&] {
    return !world.client.device(address)->connected && !VKMCoreBluetooth::isHeldByReader(address);
  })) << "no link left";
  tvtest::settle();
  // Checked again after things settle, so a link that comes back later would be noticed.
  EXPECT_FALSE(world.client.device(address)->connected);
  EXPECT_TRUE(notices.posted.isEmpty()) << qPrintable(notices.posted.join(", "));
}

// Real adapters show a link before they answer its Connect. A paired-device
// change in between starts a pass that takes the waiting Connect over: the
// pass it ends drops nothing, and the device is read, not ignored.
TEST_F(BatterySources, ALinkShownBeforeItsAnswerIsReadByTheNextPass) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  const QString address = QStringLiteral("11-22-33-44-55-1b");
  const QString device = QStringLiteral("11:22:33:44:55:1B");
  addPairedBatteryDevice(bluez, device, "Early");
  // With true the link shows while the Connect is still unanswered, the reverse of the test above.
  ASSERT_TRUE(bluez.holdConnects(device, true));

  LowEnergyWorld world;

  ASSERT_TRUE(world.loaded);
  LinkNotices notices;
  VKMCoreBluetooth reader(&world.client, &world.paired, &world.registry);
  ASSERT_TRUE(tvtest::waitFor([&] {
    return reader.currentPeripherals().contains(idOf(address)) && world.client.device(address)->connected;
  })) << "the link shows while its Connect waits";
  const int passes = reader.passCount();
  tv::NotificationCenter::defaultCenter().post(bt::kPairedDeviceDidChange);
  // The post runs the new pass before it returns, so the count is exact here and needs no waiting.
  ASSERT_EQ(reader.passCount(), passes + 1);
  // A true result shows that the Connect was still pending: the change of pass did not cancel it.
  EXPECT_TRUE(bluez.answerConnect(device, linkCode(batteryService(), 64))) << "the Connect still waited";
  ASSERT_TRUE(tvtest::waitFor([&] { return reader.currentPeripherals().isEmpty(); }));
  EXPECT_EQ(reader.bleCurrentBatteryData(), (QVariantMap{{address, qint64(64)}}));
  EXPECT_FALSE(reader.peripheralsToIgnore().contains(idOf(address)));
  EXPECT_TRUE(tvtest::waitFor([&] {
    return !world.client.device(address)->connected && !VKMCoreBluetooth::isHeldByReader(address);
  })) << "the link it made ends once read";
  tvtest::settle();
  // One Disconnect in all: none from the pass that was cut short, and one from the next pass after
  // it had read the level.
  EXPECT_EQ(bluez.disconnects(device), 1);
  EXPECT_TRUE(notices.posted.isEmpty()) << qPrintable(notices.posted.join(", "));
}

TEST_F(BatterySources, AServiceWithoutLevelOrAnEarlyDisconnectIsIgnored) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  // It offers the Battery Service, but with -1 no level ever appears, so the reader has to give up
  // by itself.
  addLowEnergyDevice(bluez, "11:22:33:44:55:0D", "Quiet", batteryService(), -1);
  // Connects, then drops the link before its services are known.
  addPairedBatteryDevice(bluez, "11:22:33:44:55:0E", "Flaky");
  // Two separate updates make the client see a link and then its end. ServicesResolved is not set,
  // so the device leaves before its services can be read.
  ASSERT_TRUE(bluez.addDeviceMethod(
      "11:22:33:44:55:0E", QStringLiteral("Connect"),
      QStringLiteral("self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True)})\n"
                     "self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(False)})")));

  // The wait for a level runs on this clock, so it cannot end until the test moves the time,
  // however slow the machine is.
  ClockScope time;
  LowEnergyWorld world;
  ASSERT_TRUE(world.loaded);
  VKMCoreBluetooth reader(&world.client, &world.paired, &world.registry);
  // Waits until the flaky device is ignored and the quiet one is connected as the last current
  // peripheral, so that the step in time below hits its wait for a level.
  ASSERT_TRUE(tvtest::waitFor([&] {
    return reader.peripheralsToIgnore().contains(idOf("11-22-33-44-55-0e")) &&
           world.client.device("11:22:33:44:55:0D")->connected && reader.currentPeripherals().size() == 1;
  }));
  EXPECT_FALSE(reader.peripheralsToIgnore().contains(idOf("11-22-33-44-55-0d")));
  // Moves exactly to the end of the wait. The result is checked on the next line without waiting,
  // so the reader gives up during this call.
  time.clock.advance(VKMCoreBluetooth::kCharacteristicWait);
  EXPECT_TRUE(reader.peripheralsToIgnore().contains(idOf("11-22-33-44-55-0d")));
  // The ignore mark is set at once, but the Disconnect goes over the bus and back, so its effect
  // is waited for.
  ASSERT_TRUE(tvtest::waitFor([&] { return !world.client.device("11:22:33:44:55:0D")->connected; }));
  EXPECT_TRUE(reader.bleCurrentBatteryData().isEmpty());
  // Both devices are still paired, but both are ignored now, so a further pass would have nothing
  // to connect to.
  EXPECT_TRUE(reader.filterPairedDevicePeripherical().isEmpty());
}
