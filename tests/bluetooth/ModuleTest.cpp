// The Bluetooth module: the record merge, the internal battery, requests by
// name, the power debounce, the first refresh, and the view controller's
// settings.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "common/services/YRPowerSupply.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMIOREGBluetooth.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "modules/bluetooth/VKMModuleControllerBT.h"
#include "modules/bluetooth/VKMModuleModelBT.h"
#include "modules/bluetooth/VKMPairedDevices.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/BlueZClient.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QListWidget>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// The le, registry and helper maps of the merge cases are keyed by this same address, which is how
// a side value finds its record.
const QString kA = QStringLiteral("aa-aa-aa-aa-aa-01");

// A level of -1 stands for no level known, so the three part levels start there and only a side
// source can raise them. Icon 18 is the icon the overlay test expects to survive when no setting
// replaces it.
QVariantMap record(qint64 level, qint64 connected = 1) {
  return {{"address", kA}, {"name", "Dev"}, {"batteryLevel", level}, {"isconnected", connected},
          {"batteryLevelLeft", qint64(-1)}, {"batteryLevelRight", qint64(-1)}, {"batteryLevelCase", qint64(-1)},
          {"iconIdentifier", qint64(18)}};
}

// Keeps each notification's name and object in order of arrival, so tests can check sequence as
// well as content. It sees only what is posted after it is built, so where it stands in a test
// decides which posts count. The observer captures this, so the object has to stay where it was
// constructed.
struct Recorder {
  explicit Recorder(const QStringList& names) {
    for (const QString& name : names)
      tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [this](const tv::Notification& n) {
        seen.append({n.name, n.object});
      });
  }
  QObject anchor;
  QList<QPair<QString, QVariant>> seen;
};

// Lets queued work run. The table's selection handlers are queued, so a test that reads or edits
// settings right after a selection needs this first.
void drain() { tvtest::settle(); }

}  // namespace

TEST(BluetoothModel, MergeOrderOfTheBatterySources) {
  const QVariantMap none;
  // The le and registry maps give a level directly for an address, while helper gives a map of
  // fields for it. The state is the power: 1 for on, 0 for off.
  struct Case {
    const char* what;
    QVariantMap record, le, registry, helper;
    int state;
    QVariant level, connected;
  };
  // The sources treat zero differently: a registry 0 is a real level and beats LE's 60, but a
  // helper 0 leaves -1 alone. The helper only fills a gap, so 10 stays 10 against its 45. With the
  // power off, 55 first becomes -1 and connected becomes 0, LE's 60 is not used, and the helper
  // may still fill the gap with 70.
  const QList<Case> cases = {
      {"LE 60, registry 0: the registry wins", record(-1), {{kA, qint64(60)}}, {{kA, qint64(0)}}, none, 1, qint64(0), qint64(1)},
      {"LE alone", record(-1), {{kA, qint64(60)}}, none, none, 1, qint64(60), qint64(1)},
      {"-1 takes the helper's 45", record(-1), none, none, {{kA, QVariantMap{{"batteryLevel", qint64(45)}}}}, 1, qint64(45), qint64(1)},
      {"a helper 0 changes nothing", record(-1), none, none, {{kA, QVariantMap{{"batteryLevel", qint64(0)}}}}, 1, qint64(-1), qint64(1)},
      {"10 is never replaced", record(10), none, none, {{kA, QVariantMap{{"batteryLevel", qint64(45)}}}}, 1, qint64(10), qint64(1)},
      {"off: -1 and disconnected, then the helper's 70", record(55), none, none,
       {{kA, QVariantMap{{"batteryLevel", qint64(70)}}}}, 0, qint64(70), qint64(0)},
      {"off without helper", record(55), {{kA, qint64(60)}}, none, none, 0, qint64(-1), qint64(0)},
  };
  for (const Case& c : cases) {
    // The empty second argument is the device's settings, left out so that only the battery
    // sources and the power shape the result.
    const QVariantMap out = VKMModuleModelBT::mergedRecord(c.record, {}, c.le, c.registry, c.helper, c.state);
    EXPECT_EQ(out.value("batteryLevel"), c.level) << c.what;
    EXPECT_EQ(out.value("isconnected"), c.connected) << c.what;
  }
  // The helper fills the part levels the same way.
  const QVariantMap parts = VKMModuleModelBT::mergedRecord(
      record(-1), {}, none, none, {{kA, QVariantMap{{"batteryLevelLeft", qint64(30)}, {"batteryLevelCase", qint64(0)}}}}, 1);
  // The part level goes from -1 to 30, while the zero for the case below leaves its -1 in place,
  // just as for the main level.
  EXPECT_EQ(parts.value("batteryLevelLeft"), QVariant(qint64(30)));
  EXPECT_EQ(parts.value("batteryLevelCase"), QVariant(qint64(-1)));
}

TEST(BluetoothModel, SettingsOverlay) {
  // The stored iconType 5 replaces the record's iconIdentifier 18, while the other settings are
  // copied under their own names.
  const QVariantMap withIcon = VKMModuleModelBT::mergedRecord(
      record(50), {{"iconType", qint64(5)}, {"showIcon", qint64(1)}, {"hideInWindow", qint64(0)}}, {}, {}, {}, 1);
  EXPECT_EQ(withIcon.value("iconIdentifier"), QVariant(qint64(5)));
  EXPECT_EQ(withIcon.value("showIcon"), QVariant(qint64(1)));
  // Presence is checked, not the value: the stored 0 has to reach the record, and reading a
  // missing key as a number would also give 0.
  EXPECT_TRUE(withIcon.contains("hideInWindow"));
  EXPECT_FALSE(withIcon.contains("batteryLevelType"));
  const QVariantMap without = VKMModuleModelBT::mergedRecord(record(50), {{"showBatteryLevel", qint64(1)}}, {}, {}, {}, 1);
  // Settings without an iconType leave the record's own icon, 18, in place.
  EXPECT_EQ(without.value("iconIdentifier"), QVariant(qint64(18)));
  EXPECT_EQ(without.value("showBatteryLevel"), QVariant(qint64(1)));
  const QVariantMap plain = VKMModuleModelBT::mergedRecord(record(50), {}, {}, {}, {}, 1);
  // With no settings the keys stay absent instead of being filled with defaults, so a reader of
  // the record can tell unset from 0.
  for (const char* key : {"showIcon", "showBatteryLevel", "batteryLevelType", "hideInWindow"})
    EXPECT_FALSE(plain.contains(key)) << key;
}

TEST(BluetoothModel, InternalBatteryOnlyOnALaptop) {
  {
    // The inner block ends the desktop override before the laptop one below begins.
    tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/desktop")));
    EXPECT_TRUE(VKMModuleModelBT::specialInternalBatteryDevice().isEmpty());
  }
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/laptop")));
  const QVariantMap internal = VKMModuleModelBT::specialInternalBatteryDevice();
  // QVariantMap returns its keys sorted, so this alphabetical list is an exact match: a new or
  // missing key in the row fails here.
  EXPECT_EQ(internal.keys(), (QStringList{"address", "batteryLevel", "iconIdentifier", "isconnected", "isinternalbattery", "name"}));
  EXPECT_EQ(internal.value("address"), QStringLiteral("zz-zz-zz-zz-zz"));
  EXPECT_EQ(internal.value("iconIdentifier"), QVariant(qint64(33)));
  // This row holds a bool, unlike the records above, whose isconnected is the number 1 or 0.
  EXPECT_EQ(internal.value("isconnected"), QVariant(true));
  // The first power source's current capacity, -1 when it has none.
  EXPECT_EQ(internal.value("batteryLevel"),
            YRPowerSupply::powerSourceSummary(YRPowerSupply::read()).value("curCapacity", qint64(-1)));
  EXPECT_FALSE(internal.value("name").toString().isEmpty());

  // An empty first bay: the row shows the battery in the second one.
  tvtest::ScopedEnv secondBay("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-battery-second-bay")));
  EXPECT_EQ(VKMModuleModelBT::specialInternalBatteryDevice().value("batteryLevel"), QVariant(qint64(62)));
}

TEST(BluetoothModel, PowerChangesAreDebounced) {
  // Time moves only through advance(), so the intervals are exact and the test never sleeps.
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  {
    // Empty sources are enough, because only the posting of the availability change is under test.
    VKMModuleModelBT model(VKMModuleModelBT::Sources{});
    Recorder posts({bt::kAvailabilityDidChange});
    model.bluetoothAvailabilityDidChange();
    clock.advance(0.5);
    model.bluetoothAvailabilityDidChange();
    // The call at 0.5 s is swallowed, so only the first one has posted.
    EXPECT_EQ(posts.seen.size(), 1);
    clock.advance(0.7);  // 1.2 s after the first
    model.bluetoothAvailabilityDidChange();
    // The call at 1.2 s posts again. Together with the swallowed one this puts the quiet period
    // above 0.5 s and at no more than 1.2 s.
    EXPECT_EQ(posts.seen.size(), 2);
  }
}

namespace {

// A complete model on a live client. Members are built in the order they are declared and each
// takes pointers to earlier ones, so the order matters: the model comes last and is destroyed
// first, while its sources still exist.
struct World {
  tv::BlueZClient client{QDBusConnection::systemBus()};
  // Placed right after the client so that its initializer runs before the rest are built and
  // before init(). Tests assert it before relying on the device list.
  const bool loaded = bool(bttest::loaded(client));  // the first refresh shows BlueZ's state
  VKMMacOS12PlistEmulation emulation{&client};
  // The list is fetched through a callback on each request, not handed over once. The lambda
  // captures this, so a World must not be moved.
  VKMPairedDevices paired{[this] { return emulation.macOS12Plist(); }};
  VKMXPCRequesterObject requester;
  VKMIOREGBluetooth registry{&requester};
  VKMModuleModelBT model{VKMModuleModelBT::Sources{&client, &paired, &registry, false}};
  World() { model.init(); }
  // The model's keys are written with dashes, while the client and the fake BlueZ use colons. An
  // unknown address gives an empty map, whose values are invalid and so equal none of the expected
  // ones.
  QVariantMap device(const QString& address) {
    return model.modelData().value("devices").toMap().value(address).toMap();
  }
};

}  // namespace

TEST(BluetoothModel, FirstRefreshShowsTheTrueStateAndRequestsByName) {
  tvtest::FakeBlueZ bluez;
  // Without the mock there is no BlueZ to talk to, so the test is skipped, not failed.
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/desktop")));
  ASSERT_TRUE(bluez.addAdapter());
  // The headphones start paired with a battery of 80 but not connected, and the keyboard starts
  // connected, so one refresh covers both kinds of device.
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:02", "My Headphones"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:02", 0x240418));
  ASSERT_TRUE(bluez.addBattery("11:22:33:44:55:02", 80));
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:01", "Keyboard"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:01", 0x002540));
  ASSERT_TRUE(bluez.connectDevice("11:22:33:44:55:01"));

  World w;
  ASSERT_TRUE(w.loaded);
  w.model.updateModel();  // before any sampling of the power has landed
  const QVariantMap keyboard = w.device("11-22-33-44-55-01");
  EXPECT_EQ(keyboard.value("isconnected"), QVariant(qint64(1)));
  EXPECT_EQ(keyboard.value("iconIdentifier"), QVariant(qint64(18)));
  EXPECT_EQ(keyboard.value("majorDeviceType"), QVariant(qint64(5)));
  EXPECT_EQ(w.device("11-22-33-44-55-02").value("iconIdentifier"), QVariant(qint64(1)));
  // The desktop tree has no battery, so the internal battery's fixed address must not appear among
  // the devices.
  EXPECT_FALSE(w.model.modelData().value("devices").toMap().contains("zz-zz-zz-zz-zz"));

  // A request by name, in other letter case, connects the device.
  w.model.connectDeviceNotification(QStringLiteral("MY HEADPHONES"));
  // The connection travels over the bus and comes back through the event loop, so it has to be
  // waited for.
  ASSERT_TRUE(tvtest::waitFor([&] { return w.client.device("11:22:33:44:55:02")->connected; }));
  // Requests that do nothing: already connected, not connected, no name, unknown name.
  QSignalSpy changes(&w.client, &tv::BlueZClient::changed);
  w.model.connectDeviceNotification(QStringLiteral("Keyboard"));
  w.model.disconnectDeviceNotification(QVariant());
  w.model.disconnectDeviceNotification(QStringLiteral("Nobody"));
  // A stray request needs time to reach BlueZ and come back as a change. Without this wait the
  // zero below would prove nothing.
  tvtest::spin(200);
  EXPECT_EQ(changes.count(), 0);
  // The dictionary takes the new connection a second later.
  EXPECT_TRUE(tvtest::waitFor([&] {
    // Each poll refreshes the model again, because the dictionary is rebuilt by a refresh and one
    // made too early would still hold the old connection.
    w.model.updateModel();
    return w.device("11-22-33-44-55-02").value("batteryLevel") == QVariant(qint64(80));
  }));

  // Bluetooth off: every device disconnected without a level.
  ASSERT_TRUE(bluez.setPowered(false));
  // The client has to know about the power change before the refresh, or the records would be
  // built with Bluetooth still on.
  ASSERT_TRUE(tvtest::waitFor([&] { return w.client.powered() == 0; }));
  // Two refreshes with the event loop run between them, so that a power reading landing after the
  // first is used by the second.
  w.model.updateModel();
  drain();
  w.model.updateModel();
  EXPECT_EQ(w.device("11-22-33-44-55-02").value("isconnected"), QVariant(qint64(0)));
  // The level of 80 seen above gives way to -1, the same rule as the merge case with state 0 and
  // no helper.
  EXPECT_EQ(w.device("11-22-33-44-55-02").value("batteryLevel"), QVariant(qint64(-1)));
}

// A shortcut naming a device before BlueZ's first answer waits for it, then
// acts, as it would have with the list in.
TEST(BluetoothModel, ARequestByNameBeforeBlueZsFirstAnswerWaitsForIt) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  // The path lies in the fresh home and is never created here, so no power supply can be read from
  // it.
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", home.path() + QStringLiteral("/nosys"));
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:02", "My Headphones"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:02", 0x240418));
  // The parts are built by hand because World waits for BlueZ's answer while it is being
  // constructed, and this test needs the time before that answer.
  tv::BlueZClient client(QDBusConnection::systemBus());
  VKMMacOS12PlistEmulation emulation(&client);
  VKMPairedDevices paired([&] { return emulation.macOS12Plist(); });
  VKMXPCRequesterObject requester;
  VKMIOREGBluetooth registry(&requester);
  VKMModuleModelBT model(VKMModuleModelBT::Sources{&client, &paired, &registry, false});
  model.init();
  // Checks the precondition: no event loop has run since the client was built, so the request
  // below really does come before the device list.
  ASSERT_FALSE(client.isLoaded()) << "the answer comes through the event loop";
  model.connectDeviceNotification(QStringLiteral("my headphones"));
  ASSERT_TRUE(tvtest::waitFor([&] {
    // Waiting runs the event loop, which brings the first answer and then the held request. The
    // device is tested for presence first, since the client knows none until the list is in.
    const auto d = client.device("11:22:33:44:55:02");
    return d && d->connected;
  }));
  // The module showed the device once the answer landed, without a refresh of its own.
  EXPECT_TRUE(model.modelData().value("devices").toMap().contains("11-22-33-44-55-02"));
}

TEST(BluetoothModel, TheDataSaysWhetherThereIsAnAdapter) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/desktop")));
  // BlueZ answers even with no adapter, so the client counts as loaded here and the missing
  // adapter is a known fact, not a pending one.
  World w;
  ASSERT_TRUE(w.loaded);
  w.model.updateModel();
  EXPECT_EQ(w.model.modelData().value(bt::kNoAdapter), QVariant(true));
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(tvtest::waitFor([&] { return w.client.hasAdapter(); }));
  // The flag is part of the model's data, so it is checked after a fresh refresh, once the client
  // itself has seen the adapter.
  w.model.updateModel();
  EXPECT_EQ(w.model.modelData().value(bt::kNoAdapter), QVariant(false));
}

TEST(BluetoothModel, AFailedConnectionShowsTheAlert) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/desktop")));
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:02", "My Headphones"));
  ASSERT_TRUE(bluez.pair("11:22:33:44:55:02", 0x240418));
  // Replaces the device's Connect on the fake bus with one that raises a BlueZ error, so the
  // request is sent and then fails as it would for a device out of range.
  ASSERT_TRUE(bluez.addDeviceMethod("11:22:33:44:55:02", "Connect",
                                    "raise dbus.exceptions.DBusException('out of range', name='org.bluez.Error.Failed')"));
  // Switched on before the request, because the alert comes later, through the event loop, and has
  // to be recorded when it does.
  tv::AlertPresenter::setRecording(true);
  World w;
  ASSERT_TRUE(w.loaded);
  w.model.updateModel();
  w.model.connectDeviceNotification(QStringLiteral("my headphones"));
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  const tv::Alert alert = tv::AlertPresenter::recorded().first();
  EXPECT_EQ(alert.messageText, QStringLiteral("Connection Unsuccessful"));
  // The text carries the device's own name, not the lower-case one the request was made with.
  EXPECT_EQ(alert.informativeText, QStringLiteral("Make sure \"My Headphones\" is turned on and in range."));
  // The switch is static and would otherwise carry over into later tests.
  tv::AlertPresenter::setRecording(false);
}

namespace {

// The module as the host loads it, on the test's own settings store.
struct Module {
  // Held by pointer so that the destructor can choose the moment the controller goes.
  std::unique_ptr<VKMModuleControllerBT> controller = std::make_unique<VKMModuleControllerBT>();
  Module() {
    controller->init();
    // The identifier is set before initMainApp() and load(). It is the same one the tests store
    // their settings under.
    controller->bundleIdentifier = bt::kModuleId;
    controller->initMainApp();
  }
  // Queued calls run while the controller and its views still exist, and only then is it
  // destroyed.
  ~Module() {
    drain();
    controller.reset();
  }
  VKMViewsControllerBT* vc() const { return controller->viewsController(); }
  // Kept apart from the constructor so that a test decides when the stored settings take effect.
  // They must be in the store by then.
  void load() { controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults()); }
};

// Adds the internal battery row to whatever was asked for, so two addresses give three devices.
// The tables must leave that row out, which the row counts in the tests check.
QVariantMap devices(const QStringList& addresses) {
  QVariantMap out;
  for (const QString& a : addresses)
    out.insert(a, QVariantMap{{"address", a}, {"name", "Device " + a.right(2)}, {"iconIdentifier", qint64(13)}});
  out.insert("zz-zz-zz-zz-zz", QVariantMap{{"address", "zz-zz-zz-zz-zz"}, {"name", "host"}, {"iconIdentifier", qint64(33)}});
  return out;
}

// Finds the row by the address kept in the item's user data, since row numbers change between
// reloads, then lets the queued handler load that device's settings. An address that is not in the
// table leaves the selection as it was.
void select(QListWidget* table, const QString& address) {
  for (int i = 0; i < table->count(); ++i)
    if (table->item(i)->data(Qt::UserRole).toString() == address) table->setCurrentRow(i);
  drain();
}

}  // namespace

TEST(BluetoothViewController, AnEmptyStorePostsTheDefaultsInOrder) {
  tvtest::TempHome home;
  // Registered before the module is built, so that the posts made while it loads are caught.
  Recorder posts({bt::kIconSubItemsChanged, bt::kModulesDeviceIconDidChanged, bt::kNotificationPreferencesDidChanged,
                  bt::kDisableMenuBarConnection});
  Module m;
  m.load();
  ASSERT_EQ(posts.seen.size(), 4);
  // An empty store gives the mask 20, which is 16 + 4: both the icon and the module name are
  // shown.
  EXPECT_EQ(posts.seen[0], qMakePair(bt::kIconSubItemsChanged, QVariant(qint64(20))));
  EXPECT_EQ(posts.seen[1].first, bt::kModulesDeviceIconDidChanged);
  EXPECT_EQ(posts.seen[2].first, bt::kNotificationPreferencesDidChanged);
  EXPECT_EQ(posts.seen[3].first, bt::kDisableMenuBarConnection);
  EXPECT_FALSE(posts.seen[3].second.isValid());
  EXPECT_EQ(m.vc()->popupIconsSelector()->count(), 33);
  // The 33 entries run from index 0 to 32, and the last one carries its own index as its value.
  EXPECT_EQ(m.vc()->popupIconsSelector()->itemData(32).toLongLong(), 32);
}

TEST(BluetoothViewController, StoredMaskSetsTheBoxes) {
  struct Case {
    qint64 stored;
    int glyph, name;
  };
  // Bit 16 ticks the icon box and bit 4 the name box, so 20 ticks both. The stored 0 matters most:
  // it has to be kept as a choice of neither, not taken for a missing value, which would give 20.
  for (const Case& c : {Case{16, 1, 0}, Case{0, 0, 0}, Case{20, 1, 1}, Case{4, 0, 1}}) {
    tvtest::TempHome home;
    VKMPreferencesForModules::standardUserDefaults()->setObject(c.stored, bt::kSubItemsDisplayed, bt::kModuleId);
    Recorder posts({bt::kIconSubItemsChanged});
    Module m;
    m.load();
    EXPECT_EQ(m.vc()->showMainBTIcon->state(), c.glyph) << c.stored;
    EXPECT_EQ(m.vc()->showModuleName->state(), c.name) << c.stored;
    ASSERT_FALSE(posts.seen.isEmpty());
    // The last post is the one that counts, as it is the mask left in force after loading.
    EXPECT_EQ(posts.seen.last().second, QVariant(c.stored));
  }
}

TEST(BluetoothViewController, DeviceEntriesAreSavedWholeUnderTheSelectedAddress) {
  tvtest::TempHome home;
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  {
    Module m;
    m.load();
    VKMViewsControllerBT* vc = m.vc();
    // New data alone is followed by a forced update throughout, because an ordinary update may be
    // dropped when it comes soon after another.
    vc->setModelData({{"devices", devices({"aa-00", "bb-00"})}});
    vc->updateTableViewNotifForce();
    EXPECT_EQ(vc->realBTKeys(), (QStringList{"aa-00", "bb-00"})) << "no internal battery";
    EXPECT_EQ(vc->preferencesModuleTableView->count(), 2);

    select(vc->preferencesModuleTableView, "bb-00");
    EXPECT_TRUE(vc->deviceShowIcon->isEnabled());
    // The battery controls depend on the icon: until the device's icon is shown there is nothing
    // for a level to go with.
    EXPECT_FALSE(vc->deviceShowBatteryLevel->isEnabled());
    // A click is played in two steps, first the control's new value and then the action with that
    // control as its sender.
    vc->deviceShowIcon->setState(1);
    vc->actionChangeIncludeIconDevice(vc->deviceShowIcon);
    vc->deviceShowBatteryLevel->setState(1);
    vc->actionChangeShowBatteryDevice(vc->deviceShowBatteryLevel);
    vkm::selectItemWithTag(vc->deviceBatteryLevelType, 2);
    vc->actionChangeBatteryLevelType(vc->deviceBatteryLevelType);
    vkm::selectItemWithTag(vc->deviceIconType, 7);
    vc->actionChangeIcons(vc->deviceIconType);
    // Four controls were changed, yet the entry has five keys: hideInWindow is saved as 0 because
    // an edit writes all the controls of the device.
    const QVariantMap full{{"iconType", qint64(7)}, {"showIcon", qint64(1)}, {"hideInWindow", qint64(0)},
                           {"batteryLevelType", qint64(2)}, {"showBatteryLevel", qint64(1)}};
    EXPECT_EQ(vc->devicesModuleSettings().value("bb-00").toMap(), full);
    // The edit has to reach the store as well as the controller's own copy.
    EXPECT_EQ(VKMPreferencesForModules::standardUserDefaults()
                  ->objectForKey(bt::kDevicesModuleSettings, bt::kModuleId).toMap().value("bb-00").toMap(), full);
    EXPECT_TRUE(vc->deviceBatteryLevelType->isEnabled());

    // Show-icon off disables the battery controls but keeps their values.
    vc->deviceShowIcon->setState(0);
    vc->actionChangeIncludeIconDevice(vc->deviceShowIcon);
    EXPECT_FALSE(vc->deviceShowBatteryLevel->isEnabled());
    EXPECT_FALSE(vc->deviceBatteryLevelType->isEnabled());
    EXPECT_EQ(vc->devicesModuleSettings().value("bb-00").toMap().value("batteryLevelType"), QVariant(qint64(2)));
    EXPECT_EQ(vc->devicesModuleSettings().value("bb-00").toMap().value("showBatteryLevel"), QVariant(qint64(1)));

    // Reloads 0.3 s apart reload once; a forced one always does.
    const int reloads = vc->tableReloads();
    // Moves well past the reloads made above, so the first post is not itself dropped as too
    // early.
    clock.advance(2);
    tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdatePopUp);
    clock.advance(0.3);
    tv::NotificationCenter::defaultCenter().post(bt::kNeedToUpdatePopUp);
    // The second post, 0.3 s after the first, is dropped.
    EXPECT_EQ(vc->tableReloads(), reloads + 1);
    vc->updateTableViewNotifForce();
    // The forced reload happens although the clock has not moved since the dropped one.
    EXPECT_EQ(vc->tableReloads(), reloads + 2);

    // A device at row 0 leaves: the selection stays with "bb-00", now at row 0.
    vc->setModelData({{"devices", devices({"aa-00", "bb-00"})}});
    vc->updateTableViewNotifForce();
    select(vc->preferencesModuleTableView, "bb-00");
    // Now "bb-00" moves from row 1 to row 0 and "cc-00" takes row 1. A selection remembered by row
    // would save the next edit under "cc-00".
    vc->setModelData({{"devices", devices({"bb-00", "cc-00"})}});
    vc->updateTableViewNotifForce();
    vc->deviceShowInWindow->setState(1);
    vc->actionChangeWindowHideDevice(vc->deviceShowInWindow);
    EXPECT_EQ(vc->devicesModuleSettings().value("bb-00").toMap().value("hideInWindow"), QVariant(qint64(1)));
    EXPECT_FALSE(vc->devicesModuleSettings().contains("cc-00"));
    // The selected device itself leaves: edits go nowhere.
    vc->setModelData({{"devices", devices({"cc-00"})}});
    vc->updateTableViewNotifForce();
    // Only "cc-00" is left, at the row "bb-00" had, and it must not inherit the edit.
    vc->actionChangeWindowHideDevice(vc->deviceShowInWindow);
    EXPECT_FALSE(vc->devicesModuleSettings().contains("cc-00"));
  }
}

// Rows move under the user's choice (a device pairs above it, the order
// changes, another leaves): both tables keep the device chosen, and its own
// settings stay loaded and editable, not greyed out by the reload. A choice
// whose handler is still queued when the reload comes is kept as well.
TEST(BluetoothViewController, TheTablesKeepTheChosenDeviceWhileRowsMove) {
  struct Case {
    const char* what;
    QStringList before, after;
    bool queued;  // the reload comes before the selection's handler ran
  };
  const Case cases[] = {
      {"a device pairs above", {"bb-00", "cc-00"}, {"aa-00", "bb-00", "cc-00"}, false},
      {"the order changes", {"bb-00", "cc-00", "dd-00"}, {"dd-00", "cc-00", "bb-00"}, false},
      {"a device above leaves", {"aa-00", "bb-00", "cc-00"}, {"bb-00", "cc-00"}, false},
      {"nothing moves", {"aa-00", "bb-00"}, {"aa-00", "bb-00"}, false},
      {"chosen just before a reload", {"aa-00", "bb-00", "cc-00"}, {"aa-00", "bb-00", "cc-00"}, true},
  };
  // In Qt an item can be current without being selected, so both are required. Otherwise the
  // result is empty and matches no device.
  auto chosen = [](QListWidget* table) {
    const QListWidgetItem* item = table->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::TempHome home;
    VKMPreferencesForModules* store = VKMPreferencesForModules::standardUserDefaults();
    // Only "bb-00" has stored settings, so the values checked at the end can have come from no
    // other device.
    store->setObject(QVariantMap{{"bb-00", QVariantMap{{"iconType", qint64(7)}, {"showIcon", qint64(1)},
                                                       {"hideInWindow", qint64(1)}}}},
                     bt::kDevicesModuleSettings, bt::kModuleId);
    store->setObject(QVariantMap{{"bb-00", QVariantMap{{"notifyConnect", qint64(1)}}}}, bt::kDevicesNotificationSettings,
                     bt::kModuleId);
    Module m;
    m.load();
    VKMViewsControllerBT* vc = m.vc();
    vc->setModelData({{"devices", devices(c.before)}});
    vc->updateTableViewNotifForce();
    QStringList first = c.before;
    first.removeAll("bb-00");
    if (c.queued) {
      // Another device first, then "bb-00" chosen and a reload at once.
      select(vc->preferencesModuleTableView, first.first());
      select(vc->preferencesNotificationTableView, first.first());
      // The row is set without draining, which leaves the handler queued when the reload below
      // rebuilds the tables. The select() helper would have let it run.
      for (QListWidget* table : {vc->preferencesModuleTableView.data(), vc->preferencesNotificationTableView.data()})
        for (int i = 0; i < table->count(); ++i)
          if (table->item(i)->data(Qt::UserRole).toString() == "bb-00") table->setCurrentRow(i);
    } else {
      select(vc->preferencesModuleTableView, "bb-00");
      select(vc->preferencesNotificationTableView, "bb-00");
    }
    vc->setModelData({{"devices", devices(c.after)}});
    vc->updateTableViewNotifForce();
    // Lets the handlers queued by the selection and the reload finish, since either could still
    // change the choice or the controls.
    drain();

    EXPECT_EQ(chosen(vc->preferencesModuleTableView), "bb-00");
    EXPECT_EQ(chosen(vc->preferencesNotificationTableView), "bb-00");
    EXPECT_TRUE(vc->deviceShowIcon->isEnabled());
    EXPECT_TRUE(vc->deviceShowInWindow->isEnabled());
    EXPECT_TRUE(vc->deviceShowBatteryLevel->isEnabled()) << "its icon is shown";
    // The values 1, 7 and 1 are the stored ones of "bb-00", which shows that its settings were
    // loaded again and not just its row highlighted.
    EXPECT_EQ(vc->deviceShowInWindow->state(), 1);
    EXPECT_EQ(vkm::selectedTag(vc->deviceIconType), 7);
    EXPECT_EQ(vc->notifyConnect->state(), 1);
    // An edit lands on the chosen device.
    vc->deviceShowInWindow->setState(0);
    vc->actionChangeWindowHideDevice(vc->deviceShowInWindow);
    EXPECT_EQ(vc->devicesModuleSettings().value("bb-00").toMap().value("hideInWindow"), QVariant(qint64(0)));
    // One entry in total: neither the passing selection of another device nor the reload saved
    // anything for the others.
    EXPECT_EQ(vc->devicesModuleSettings().size(), 1);
  }
}

// The box of a device's "hideInWindow" reads the setting as every boolean
// setting is read: a stored "YES" or true ticks it (it was read as a number).
TEST(BluetoothViewController, TheHideBoxReadsAsTheSettingsRule) {
  // Runs through the shared list of stored forms, each paired with the state it should read as.
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    SCOPED_TRACE(form.what);
    tvtest::TempHome home;
    // The entry holds this one key alone, so the box also has to load from an incomplete entry.
    VKMPreferencesForModules::standardUserDefaults()->setObject(
        QVariantMap{{"bb-00", QVariantMap{{"hideInWindow", form.stored}}}}, bt::kDevicesModuleSettings, bt::kModuleId);
    Module m;
    m.load();
    VKMViewsControllerBT* vc = m.vc();
    vc->setModelData({{"devices", devices({"aa-00", "bb-00"})}});
    vc->updateTableViewNotifForce();
    select(vc->preferencesModuleTableView, "bb-00");
    EXPECT_EQ(vc->deviceShowInWindow->state(), form.on ? 1 : 0);
  }
}

TEST(BluetoothViewController, NotificationEntriesAndTheTestButton) {
  tvtest::TempHome home;
  Module m;
  m.load();
  VKMViewsControllerBT* vc = m.vc();
  vc->setModelData({{"devices", devices({"aa-00"})}});
  vc->updateTableViewNotifForce();
  // Registered after loading, so the posts made by the load itself are not counted.
  Recorder posts({bt::kNotificationPreferencesDidChanged, bt::kRunTestWithName});
  // With no device chosen there is no address to test or to save under, so both actions return
  // without a post.
  vc->testRunAction(nullptr);
  vc->actionNotifyConnect(nullptr);
  EXPECT_TRUE(posts.seen.isEmpty()) << "nothing selected";
  // A level's pop-up is enabled only while its box is on, before any choice too.
  EXPECT_FALSE(vc->notifyLessthan->state() || vc->popupLessthan->isEnabled());
  EXPECT_FALSE(vc->notifyMorethan->state() || vc->popupMorethan->isEnabled());
  select(vc->preferencesNotificationTableView, "aa-00");
  EXPECT_FALSE(vc->popupLessthan->isEnabled());
  vc->notifyLessthan->setState(1);
  // The level is chosen before the action runs, because the action saves the box and its pop-up
  // together: 1 and 15.
  vkm::selectItemWithTag(vc->popupLessthan, 15);
  vc->actionNotifyLessThan(vc->notifyLessthan);
  EXPECT_TRUE(vc->popupLessthan->isEnabled());
  const QVariantMap entry = vc->devicesNotificationSettings().value("aa-00").toMap();
  // The notification entry is saved whole too, with eight keys although one box was ticked.
  EXPECT_EQ(entry.size(), 8);
  EXPECT_EQ(entry.value("notifyLessThan"), QVariant(qint64(1)));
  EXPECT_EQ(entry.value("notifyLessThanValue"), QVariant(qint64(15)));
  EXPECT_EQ(entry.value("NotifyShortcutName"), QVariant(QString()));
  vc->testRunAction(nullptr);
  // The first post is the settings change made by actionNotifyLessThan() and the second is the
  // test run, which names the chosen device by its address.
  ASSERT_EQ(posts.seen.size(), 2);
  EXPECT_EQ(posts.seen[1], qMakePair(bt::kRunTestWithName, QVariant(QStringLiteral("aa-00"))));
}
