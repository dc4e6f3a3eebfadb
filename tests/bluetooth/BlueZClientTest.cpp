// The BlueZ client against the fake BlueZ: the first snapshot, changes from
// signals, connecting, and no BlueZ at all.
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMMacOS12PlistEmulation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"
#include "tests/bluetooth/BluetoothSupport.h"
#include "tests/support/FakeBlueZ.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QSignalSpy>

namespace {

// Runs a client on the system bus and checks what it reports against the state a test sets up
// there. The tests that use the fake put an adapter and a device on it, build the client, then
// change the fake and wait for the client to follow. Replies and signals arrive asynchronously, so
// a result is polled through waitFor before it is checked. The last test adds the emulation on top
// of the client and follows one connect through to the posted notification and the rebuilt plist.
const QString kPhones = QStringLiteral("11:22:33:44:55:02");
// The client takes the colon form and the dashed form when asked for a device, but reports
// addresses in this one, which is also the key in the device cache.
const QString kPhonesKey = QStringLiteral("11-22-33-44-55-02");

}  // namespace

TEST(BlueZClient, NoBlueZGivesAnEmptySnapshot) {
  tv::BlueZClient client(QDBusConnection::systemBus());
  EXPECT_TRUE(client.devices().isEmpty());
  EXPECT_EQ(client.powered(), 0);
  EXPECT_FALSE(client.hasAdapter());
  // -1 stands for "not answered yet"; the callback overwrites it with 0 for success or another
  // code for failure.
  int answer = -1;
  client.connectDevice(kPhones, [&](int code) { answer = code; });
  EXPECT_TRUE(tvtest::waitFor([&] { return answer != -1; }));
  EXPECT_NE(answer, 0);

  // A connection name that was never opened gives a disconnected QDBusConnection, so this client
  // has no bus at all, not just no BlueZ on it.
  tv::BlueZClient offline(QDBusConnection(QStringLiteral("nowhere")));
  EXPECT_TRUE(offline.devices().isEmpty());
  EXPECT_EQ(offline.powered(), 0);
}

TEST(BlueZClient, FirstSnapshotThenSignals) {
  tvtest::FakeBlueZ bluez;
  // GTEST_SKIP returns from the test, so nothing below runs without the fake.
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice(kPhones, "My Headphones"));
  ASSERT_TRUE(bluez.pair(kPhones, 0x240418));

  tv::BlueZClient client(QDBusConnection::systemBus());
  ASSERT_TRUE(bttest::loaded(client));
  EXPECT_EQ(client.powered(), 1);
  auto d = client.device(kPhones);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->address, kPhonesKey);
  EXPECT_EQ(d->alias, QStringLiteral("My Headphones"));
  EXPECT_TRUE(d->paired);
  EXPECT_FALSE(d->connected);
  // The class 0x240418 is split by bits: bits 8 to 12 give major 4, bits 2 to 7 give minor 6, and
  // the bits from 13 up give 0x120.
  EXPECT_EQ(d->majorClass(), 4);
  EXPECT_EQ(d->minorClass(), 6);
  EXPECT_EQ(d->serviceClass(), 0x240418 >> 13);
  // No battery has been added yet, and -1 marks the level as unknown; 0 would read as an empty
  // battery.
  EXPECT_EQ(d->battery, -1);

  // Spying starts after the load, so the counts below cover only what the later signals cause.
  QSignalSpy connected(&client, &tv::BlueZClient::deviceConnected);
  QSignalSpy power(&client, &tv::BlueZClient::poweredChanged);
  ASSERT_TRUE(bluez.addBattery(kPhones, 80));
  ASSERT_TRUE(bluez.connectDevice(kPhones));
  // Battery and connection arrive as separate changes, so both are awaited together.
  ASSERT_TRUE(tvtest::waitFor([&] { return connected.count() == 1 && client.device(kPhones)->battery == 80; }));
  EXPECT_EQ(connected.at(0).at(0).toString(), kPhonesKey);
  EXPECT_TRUE(client.device(kPhones)->connected);

  ASSERT_TRUE(bluez.setPowered(false));
  ASSERT_TRUE(tvtest::waitFor([&] { return power.count() == 1; }));
  EXPECT_EQ(client.powered(), 0);

  // A device added later arrives through InterfacesAdded.
  ASSERT_TRUE(bluez.addDevice("11:22:33:44:55:09", "Late"));
  ASSERT_TRUE(tvtest::waitFor([&] { return client.device(QStringLiteral("11-22-33-44-55-09")).has_value(); }));
}

namespace {

// Takes BlueZ's InterfacesAdded as the client does, to tell when the bus
// has handed it over.
class AddedSeen : public QObject {
  Q_OBJECT
 public:
  int count = 0;
 public slots:
  void added(const QDBusMessage&) { ++count; }
};

}  // namespace

TEST(BlueZClient, WhatBlueZSaysBeforeItsOwnerIsKnownIsReadAgain) {
  // The daemon's answer about org.bluez's owner and BlueZ's own signals come
  // by different ways; a signal handed over first cannot be told apart yet.
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  QDBusConnection bus = QDBusConnection::systemBus();
  tv::BlueZClient client(bus);
  AddedSeen seen;
  // The empty service name matches any sender, so this listener needs no owner lookup before it
  // gets the signal.
  bus.connect(QString(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
              QStringLiteral("InterfacesAdded"), &seen, SLOT(added(QDBusMessage)));
  // The client's first load is answered before the adapter comes.
  ASSERT_TRUE(bluez.addAdapter());
  // Only the signal reaches the client, before the owner's answer.
  // The signal is posted to every listener in one go, the client first.
  const QDeadlineTimer patience(tvtest::kPatienceMs);
  // Only events posted to these two objects are delivered here. Running the whole event loop would
  // also let the owner's answer in and lose the order being tested.
  while (seen.count == 0 && !patience.hasExpired()) {
    QCoreApplication::sendPostedEvents(&client, 0);
    QCoreApplication::sendPostedEvents(&seen, 0);
    if (seen.count == 0) QThread::msleep(1);
  }
  ASSERT_GT(seen.count, 0);
  // The signal may have been posted between the two calls of the last pass, reaching seen but not
  // yet the client; this hands it over.
  QCoreApplication::sendPostedEvents(&client, 0);
  EXPECT_TRUE(tvtest::waitFor([&] { return client.hasAdapter(); }));
  EXPECT_EQ(client.powered(), 1);
}

TEST(BlueZClient, ConnectAndDisconnectAnswerWithoutBlocking) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice(kPhones, "My Headphones"));
  ASSERT_TRUE(bluez.pair(kPhones, 0x240418));
  tv::BlueZClient client(QDBusConnection::systemBus());

  int answer = -1;
  client.connectDevice(kPhones, [&](int code) { answer = code; });
  EXPECT_EQ(answer, -1) << "the call returns before the answer";
  ASSERT_TRUE(tvtest::waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  // The reply to Connect and the change of the Connected property are separate messages, so the
  // answer alone does not prove the state is updated.
  ASSERT_TRUE(tvtest::waitFor([&] { return client.device(kPhones)->connected; }));
  answer = -1;
  client.connectDevice(kPhones, [&](int code) { answer = code; });
  ASSERT_TRUE(tvtest::waitFor([&] { return answer != -1; }));
  EXPECT_NE(answer, 0) << "already connected is an error of BlueZ's";
  answer = -1;
  client.disconnectDevice(kPhones, [&](int code) { answer = code; });
  ASSERT_TRUE(tvtest::waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.device(kPhones)->connected; }));
}

TEST(BlueZClient, ConnectionPostsAndRebuildsASecondLater) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  tvtest::TempHome home;
  tvtest::ScopedEnv sys("TALLYVANE_SYS_ROOT", home.path() + QStringLiteral("/nosys"));
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice(kPhones, "My Headphones"));
  ASSERT_TRUE(bluez.pair(kPhones, 0x240418));
  ASSERT_TRUE(bluez.addBattery(kPhones, 80));
  tv::BlueZClient client(QDBusConnection::systemBus());
  ASSERT_TRUE(bttest::loaded(client));
  VKMMacOS12PlistEmulation emulation(&client);
  // The fake already has a level of 80, so an invalid QVariant shows that it is withheld while the
  // device is disconnected.
  EXPECT_EQ(emulation.macOS12Plist().value(bt::kDeviceCache).toMap().value(kPhonesKey).toMap().value("BatteryPercent"),
            QVariant()) << "not connected: no level";

  QStringList posted;
  QObject anchor;
  tv::NotificationCenter::defaultCenter().addObserver(
      &anchor, bt::kDeviceDidConnect, [&](const tv::Notification& n) { posted << n.object.toString(); });
  // Building the emulation and loading may already have counted rebuilds, so later checks are
  // relative to this number.
  const int before = emulation.rebuildCount();
  QElapsedTimer since;
  ASSERT_TRUE(bluez.connectDevice(kPhones));
  since.start();
  ASSERT_TRUE(tvtest::waitFor([&] { return !posted.isEmpty(); }));
  EXPECT_EQ(posted, QStringList{kPhonesKey});
  // The notification goes out first; the rebuild must still be pending at this point.
  EXPECT_EQ(emulation.rebuildCount(), before);
  ASSERT_TRUE(tvtest::waitFor([&] { return emulation.rebuildCount() > before; }));
  // The clock starts only once connectDevice has returned, so the measured time can fall a little
  // short of the full second; 900 ms allows for that.
  EXPECT_GE(since.elapsed(), 900);
  EXPECT_EQ(emulation.rebuildCount(), before + 1);
  // The level is stored as the string "80", not as a number.
  EXPECT_EQ(emulation.macOS12Plist().value(bt::kDeviceCache).toMap().value(kPhonesKey).toMap().value("BatteryPercent"),
            QVariant(QStringLiteral("80")));
}

#include "BlueZClientTest.moc"
