// The system Bluetooth dictionary built from the HID battery entries, BlueZ and
// the low-energy database: precedence, the database's rows, the timers.
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/desktop/BluetoothAddress.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QFileInfo>

namespace {

// The HID fixture holds a mouse with this address, and one test pairs the same address in BlueZ,
// so it shows how the two sources are merged.
const QString kMouse = QStringLiteral("aa-bb-cc-00-00-01");

// Redirects the system tree and the local library to test data through two environment variables,
// so that no test reads the machine's own devices. The base class is built first, which is why
// home.path() can be used in the member initialisers. The path from dbPath() has to stay under the
// folder given for the local library, or the emulation would not find the database the tests
// write.
class PlistEmulation : public tvtest::HomeTest {
 protected:
  QString dbPath() const { return home.path() + QStringLiteral("/local/Bluetooth/com.apple.MobileBluetooth.ledevices.paired.db"); }
  tvtest::ScopedEnv sys{"TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("bluetooth/sys-hid"))};
  tvtest::ScopedEnv local{"TALLYVANE_LOCAL_LIBRARY", home.path() + QStringLiteral("/local")};
};

// A missing table or key gives an empty map, just as an empty entry would. Tests that need to tell
// the two apart use contains() on the table instead.
QVariantMap entry(const QVariantMap& d, const QString& table, const QString& key) {
  return d.value(table).toMap().value(key).toMap();
}

}  // namespace

TEST_F(PlistEmulation, DatabaseRowsAreReadOnlyAndNormalised) {
  ASSERT_TRUE(bttest::makeDatabase(dbPath(), {
      QStringLiteral("CREATE TABLE PairedDevices (Uuid TEXT, Name TEXT, Address TEXT)"),
      QStringLiteral("INSERT INTO PairedDevices VALUES ('U-1', 'Keys', 'Public AA:BB:CC:DD:EE:01')"),
      QStringLiteral("INSERT INTO PairedDevices VALUES ('U-2', 'Other', 'Random AA:BB:CC:DD:EE:02')"),
      QStringLiteral("INSERT INTO PairedDevices VALUES (NULL, 'Lost', 'Public AA:BB:CC:DD:EE:03')"),
      QStringLiteral("INSERT INTO PairedDevices VALUES ('U-4', '', 'PUBLIC AA:BB:CC:DD:EE:04')"),
  }));
  // The result is keyed by identifier. The row with a NULL identifier has no key and is dropped,
  // while the row with an empty name is kept.
  const QVariantMap rows = VKMMacOS12PlistEmulation::readLEDatabase(dbPath());
  EXPECT_EQ(rows.keys(), (QStringList{"U-1", "U-2", "U-4"}));
  // The "Public" prefix is removed and the address is lower-cased with dashes. "Random" stays in
  // front in lower case, so such a row cannot be mistaken for a plain address.
  EXPECT_EQ(rows.value("U-1").toMap().value("DeviceAddress"), QStringLiteral("aa-bb-cc-dd-ee-01"));
  EXPECT_EQ(rows.value("U-2").toMap().value("DeviceAddress"), QStringLiteral("random aa-bb-cc-dd-ee-02"));

  // Without a BlueZ client only the HID entries and the database can supply devices.
  VKMMacOS12PlistEmulation emulation(nullptr);
  const QVariantMap d = emulation.macOS12Plist();
  const QVariantList paired = d.value(bt::kPairedDevices).toList();
  EXPECT_TRUE(paired.contains(QStringLiteral("aa-bb-cc-dd-ee-01")));
  EXPECT_EQ(entry(d, bt::kDeviceCache, "aa-bb-cc-dd-ee-01").value("Name"), QStringLiteral("Keys"));
  // Another prefix stays only among the identifiers.
  EXPECT_FALSE(paired.contains(QStringLiteral("random aa-bb-cc-dd-ee-02")));
  EXPECT_FALSE(d.value(bt::kDeviceCache).toMap().contains(QStringLiteral("random aa-bb-cc-dd-ee-02")));
  EXPECT_TRUE(d.value(bt::kCoreBluetoothCache).toMap().contains("U-2"));
  // An empty name is listed without a cache entry.
  EXPECT_TRUE(paired.contains(QStringLiteral("aa-bb-cc-dd-ee-04")));
  EXPECT_FALSE(d.value(bt::kDeviceCache).toMap().contains(QStringLiteral("aa-bb-cc-dd-ee-04")));
  // The database makes an address a low-energy one. The mouse is known only from the HID entries,
  // so it is not.
  EXPECT_TRUE(emulation.isDBLEDevice(QStringLiteral("aa-bb-cc-dd-ee-01")));
  EXPECT_FALSE(emulation.isDBLEDevice(kMouse));
}

TEST_F(PlistEmulation, MissingFileOrTableGivesNothing) {
  EXPECT_TRUE(VKMMacOS12PlistEmulation::readLEDatabase(dbPath()).isEmpty());
  // SQLite creates a missing file when it is opened with the default flags, so reading must ask
  // for no creation.
  EXPECT_FALSE(QFileInfo::exists(dbPath())) << "never created";
  // Now the file exists but lacks the expected table, and the failing query has to end in an empty
  // result as well.
  ASSERT_TRUE(bttest::makeDatabase(dbPath(), {QStringLiteral("CREATE TABLE Other (x TEXT)")}));
  EXPECT_TRUE(VKMMacOS12PlistEmulation::readLEDatabase(dbPath()).isEmpty());
}

TEST_F(PlistEmulation, HidEntriesComeFirstWithTheirLevelsClamped) {
  const QVariantMap d = VKMMacOS12PlistEmulation::builtDynBluetoothPlistFromIOService();
  // The wired pad is not a Bluetooth device; the system battery is no HID entry.
  EXPECT_EQ(d.value(bt::kPairedDevices).toList(), QVariantList{kMouse});
  const QVariantMap mouse = entry(d, bt::kDeviceCache, kMouse);
  EXPECT_EQ(mouse.value("Name"), QStringLiteral("Test Mouse"));
  EXPECT_EQ(mouse.value("BatteryPercent").toInt(), 55);
  // These keys must be present and hold 0. A missing key would give an invalid QVariant, which
  // does not equal a stored qint64 zero.
  for (const char* key : {"batteryPercentSingle", "BatteryPercentSingle", "BatteryPercentLeft", "BatteryPercentRight",
                          "BatteryPercentCase"})
    EXPECT_EQ(mouse.value(key), QVariant(qint64(0))) << key;
  struct Case {
    QVariant in;
    qint64 out;
  };
  // Levels are limited to 0 to 100, so 120 becomes 100 and -5 becomes 0. A missing value also
  // becomes 0, and 42 passes unchanged.
  for (const Case& c : {Case{120, 100}, Case{-5, 0}, Case{QVariant(), 0}, Case{42, 42}})
    EXPECT_EQ(VKMMacOS12PlistEmulation::batteryConvert(c.in), c.out) << c.in.toString().toStdString();
}

TEST_F(PlistEmulation, RebuildsEvery50SecondsOnlyWhileTheModuleAsks) {
  tv::ManualClock clock;
  // The manual clock must be in place before the emulation is created, because creation starts the
  // timers. The inner block then ends the emulation while that clock is still installed.
  tvtest::ScopedClock useClock(clock);
  {
    VKMMacOS12PlistEmulation emulation(nullptr);
    EXPECT_EQ(emulation.rebuildCount(), 1) << "built at creation";
    // Creation counts as a request, so the beat at 50 seconds still rebuilds.
    clock.advance(50);
    EXPECT_EQ(emulation.rebuildCount(), 2);
    clock.advance(50);  // 100 s since the last request
    EXPECT_EQ(emulation.rebuildCount(), 2);
    // The new request is made at 100 seconds. The beat that was skipped did not stop the timer, so
    // the next one at 150 rebuilds again.
    emulation.moduleRequestUpdate();
    clock.advance(50);
    EXPECT_EQ(emulation.rebuildCount(), 3);
    // Together with the 50 seconds before, this makes 59.9 seconds since the request, and the next
    // step makes 60.1. The module therefore stops counting as active at about 60 seconds.
    clock.advance(9.9);
    EXPECT_TRUE(emulation.checkIfModuleActive());
    clock.advance(0.2);
    EXPECT_FALSE(emulation.checkIfModuleActive());
  }
}

TEST_F(PlistEmulation, ConnectionsAreThrottledAndDisconnectionsRebuildAtOnce) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  {
    QStringList connected, disconnected;
    QObject anchor;
    auto& center = tv::NotificationCenter::defaultCenter();
    center.addObserver(&anchor, bt::kDeviceDidConnect, [&](const tv::Notification& n) { connected << n.object.toString(); });
    center.addObserver(&anchor, bt::kDeviceDidDisconnect,
                       [&](const tv::Notification& n) { disconnected << n.object.toString(); });
    VKMMacOS12PlistEmulation emulation(nullptr);
    // Creation has already built once, so the counts below are measured from here.
    const int start = emulation.rebuildCount();
    emulation.deviceIsConnected(kMouse);
    clock.advance(0.25);
    emulation.deviceIsConnected(kMouse);
    clock.advance(0.25);
    emulation.deviceIsConnected(kMouse);
    // Only the rebuild is held back. Each of the three connections is posted to the observers at
    // once.
    EXPECT_EQ(connected.size(), 3);
    // The last event came at 0.5 seconds, and each event restarts the wait. Nothing may happen
    // 0.99 seconds after it, and the next step to 1.01 seconds gives one rebuild for all three.
    clock.advance(0.99);
    EXPECT_EQ(emulation.rebuildCount(), start);
    clock.advance(0.02);
    EXPECT_EQ(emulation.rebuildCount(), start + 1) << "one rebuild a second after the last event";
    // Shows that no second rebuild is still waiting. The total stays well below 50 seconds, so the
    // regular beat cannot add one.
    clock.advance(5);
    EXPECT_EQ(emulation.rebuildCount(), start + 1);
    // The clock does not move between this call and the next check, so the rebuild must happen
    // within the call.
    emulation.deviceDidDisconnect(kMouse);
    EXPECT_EQ(emulation.rebuildCount(), start + 2);
    EXPECT_EQ(disconnected, QStringList{kMouse});
  }
}

TEST_F(PlistEmulation, BlueZDevicesJoinAfterTheHidEntries) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  // The HID mouse is paired in BlueZ too: listed twice, its HID levels kept
  // and the name the user gave it in BlueZ shown, not the kernel's product name.
  ASSERT_TRUE(bluez.addDevice("AA:BB:CC:00:00:01", "Mouse Alias"));
  ASSERT_TRUE(bluez.pair("AA:BB:CC:00:00:01", 0x002580));
  ASSERT_TRUE(bttest::addMixedDevices(bluez));

  tv::BlueZClient client(QDBusConnection::systemBus());
  // The emulation builds its dictionary when it is created, so the client has to know the devices
  // before that.
  ASSERT_TRUE(bttest::loaded(client));
  VKMMacOS12PlistEmulation emulation(&client);
  const QVariantMap d = emulation.macOS12Plist();
  const QVariantList paired = d.value(bt::kPairedDevices).toList();
  // The HID entry and the BlueZ entry each add the address and no duplicate is removed. The cache
  // still has one entry for it, with the name from BlueZ and the level of 55 from HID.
  EXPECT_EQ(paired.count(kMouse), 2);
  EXPECT_EQ(entry(d, bt::kDeviceCache, kMouse).value("Name"), QStringLiteral("Mouse Alias"));
  EXPECT_EQ(entry(d, bt::kDeviceCache, kMouse).value("BatteryPercent").toInt(), 55);
  // The whole map is compared, so a device without a known level must have no level key at all,
  // not one with 0.
  EXPECT_EQ(entry(d, bt::kDeviceCache, "11-22-33-44-55-01"), (QVariantMap{{"Name", QStringLiteral("Keyboard")}}));
  // The level from BlueZ is stored as text, unlike the numbers of the HID entries. The device
  // lookups accept such decimal strings.
  EXPECT_EQ(entry(d, bt::kDeviceCache, "11-22-33-44-55-02"),
            (QVariantMap{{"Name", QStringLiteral("My Headphones")}, {"BatteryPercent", QStringLiteral("80")}}));
  EXPECT_FALSE(paired.contains(QStringLiteral("11-22-33-44-55-04")));
  // The identifier is derived from the address, so the test can compute the key under which the
  // device has to appear.
  const QString tagId = VKMMacOS12PlistEmulation::uuidForAddress(QStringLiteral("11-22-33-44-55-03"));
  EXPECT_EQ(entry(d, bt::kCoreBluetoothCache, tagId).value("DeviceAddress"), QStringLiteral("11-22-33-44-55-03"));
  EXPECT_EQ(d.value(bt::kCoreBluetoothCache).toMap().size(), 1) << "only the low-energy device with the service";
  EXPECT_EQ(paired.count(QStringLiteral("11-22-33-44-55-03")), 1);
  EXPECT_TRUE(emulation.isDBLEDevice(QStringLiteral("11-22-33-44-55-03")));

  // Connected, it is the alias too.
  ASSERT_TRUE(bluez.connectDevice("AA:BB:CC:00:00:01"));
  // The change reaches the client over the bus some time after the call, so the refresh has to
  // wait for it.
  ASSERT_TRUE(tvtest::waitFor([&] { return client.device(kMouse)->connected; }));
  // Refreshes by hand instead of waiting for a timer: first the paired devices, then the
  // dictionary that is built from them.
  emulation.updatePairedDevices();
  emulation.updatePlist();
  const QVariantMap connected = entry(emulation.macOS12Plist(), bt::kDeviceCache, kMouse);
  EXPECT_EQ(connected.value("Name"), QStringLiteral("Mouse Alias"));
  EXPECT_EQ(connected.value("BatteryPercent").toInt(), 55);
}

// A device without a name (BlueZ then gives its address as Alias) has an
// empty name: a paired one is listed with an empty name, and a low-energy
// one with the Battery Service, like a database row without a name, is
// listed with no cache entry, so it gets no record. A name the user gave it
// stays its name. The address was taken for its name.
TEST_F(PlistEmulation, ADeviceWithoutANameHasAnEmptyName) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  const QStringList battery{QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")};
  // The cached column tells whether the device cache must hold an entry. Only the two unnamed
  // devices with the battery service go without one, connected or not. With an alias of "Bike" the
  // same kind of device is cached under that name.
  const struct {
    const char* what;
    const char* address;
    quint32 deviceClass;  // 0: low energy
    bool batteryService, connected;
    const char* alias;  // the user's; none: BlueZ's stand-in
    bool cached;
    const char* name;
  } cases[] = {
      {"paired", "AA:BB:CC:00:00:11", 0x002540, false, false, nullptr, true, ""},
      {"paired, connected", "AA:BB:CC:00:00:12", 0x240418, false, true, nullptr, true, ""},
      {"low energy", "AA:BB:CC:00:00:13", 0, false, false, nullptr, true, ""},
      {"low energy with the Battery Service", "AA:BB:CC:00:00:14", 0, true, false, nullptr, false, ""},
      {"low energy with the Battery Service, connected", "AA:BB:CC:00:00:15", 0, true, true, nullptr, false, ""},
      {"named by the user", "AA:BB:CC:00:00:16", 0, true, false, "Bike", true, "Bike"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(bluez.addDevice(c.address, "Given"));
    ASSERT_TRUE(bluez.pair(c.address, c.deviceClass));
    if (c.batteryService) {
      ASSERT_TRUE(bluez.setDeviceProperties(c.address, {{"UUIDs", battery}}));
    }
    if (c.connected) {
      ASSERT_TRUE(bluez.connectDevice(c.address));
    }
    // The name is taken away last, after pairing and connecting. Each device therefore started
    // with a name, and none may be left of "Given".
    ASSERT_TRUE(bluez.forgetName(c.address, c.alias ? QString::fromLatin1(c.alias) : QString()));
  }

  tv::BlueZClient client(QDBusConnection::systemBus());
  ASSERT_TRUE(bttest::loaded(client));
  VKMMacOS12PlistEmulation emulation(&client);
  const QVariantMap d = emulation.macOS12Plist();
  const QVariantList paired = d.value(bt::kPairedDevices).toList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases use BlueZ's upper-case form with colons, while the dictionary's keys are
    // lower-case with dashes.
    const QString address = tv::bluetooth::normalizedAddress(QString::fromLatin1(c.address));
    EXPECT_EQ(paired.count(address), 1);
    const QVariantMap cached = entry(d, bt::kDeviceCache, address);
    // contains() is needed here, because entry() returns an empty map for a missing device and
    // could not show whether an entry exists.
    EXPECT_EQ(d.value(bt::kDeviceCache).toMap().contains(address), c.cached);
    if (c.cached) {
      EXPECT_EQ(cached.value("Name"), QString::fromLatin1(c.name));
    }
  }
}
