// BlueZ's first load never holds its caller: the state lands when BlueZ
// answers, overlapping loads keep the newest, and a load or a Connect still
// out ends when the bus goes away. BlueZ here is a stand-in on a bus of the
// test's own that answers only when the test says.
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/BlueZClient.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSignalSpy>

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(Objects)

namespace {

const QString kAddress = QStringLiteral("11:22:33:44:55:02");
const QString kKey = QStringLiteral("11-22-33-44-55-02");
const QString kDevicePath = QStringLiteral("/org/bluez/hci0/dev_11_22_33_44_55_02");

// Holds every GetManagedObjects, Connect and Disconnect until the test answers.
class HeldBlueZ : public QDBusVirtualObject {
 public:
  QList<QDBusMessage> loads, links;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.member() == QLatin1String("GetManagedObjects"))
      loads << message;
    else if (message.member() == QLatin1String("Connect") || message.member() == QLatin1String("Disconnect"))
      links << message;
    else
      return false;
    return true;
  }
};

// An adapter powered on or off, and one paired phone.
Objects state(bool powered) {
  return {{QDBusObjectPath(QStringLiteral("/org/bluez/hci0")),
           {{QStringLiteral("org.bluez.Adapter1"), {{QStringLiteral("Powered"), powered}}}}},
          {QDBusObjectPath(kDevicePath),
           {{QStringLiteral("org.bluez.Device1"),
             {{QStringLiteral("Address"), kAddress},
              {QStringLiteral("Alias"), QStringLiteral("Phones")},
              {QStringLiteral("Paired"), true},
              {QStringLiteral("Connected"), false}}}}}};
}

// A bus of the test's own with the stand-in on it as org.bluez, and the
// connection a client uses.
struct World {
  tvtest::OwnBus daemon;
  HeldBlueZ bluez;
  QString serverName, clientName;
  QDBusConnection serving{QString()};
  QDBusConnection bus{QString()};

  explicit World(const QString& name) : serverName(name + "-server"), clientName(name + "-client") {
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
    if (daemon.address().isEmpty()) return;
    serving = QDBusConnection::connectToBus(daemon.address(), serverName);
    bus = QDBusConnection::connectToBus(daemon.address(), clientName);
    if (!serving.registerVirtualObject(QStringLiteral("/"), &bluez, QDBusConnection::SubPath) ||
        !serving.registerService(QStringLiteral("org.bluez")))
      serving = QDBusConnection(QString());
  }
  ~World() {
    QDBusConnection::disconnectFromBus(clientName);
    QDBusConnection::disconnectFromBus(serverName);
  }
  bool ok() const { return serving.isConnected() && bus.isConnected(); }
  void answer(const QDBusMessage& call, const Objects& objects) {
    serving.send(call.createReply(QVariant::fromValue(objects)));
  }
};

TEST(BlueZLoad, TheStateLandsWhenBlueZAnswersAndWhatWasAskedMeanwhileGoesOn) {
  World world(QStringLiteral("bluez-load-lands"));
  if (!world.ok()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  tv::BlueZClient client(world.bus);
  QSignalSpy loaded(&client, &tv::BlueZClient::loaded);
  QSignalSpy power(&client, &tv::BlueZClient::poweredChanged);
  QSignalSpy pairing(&client, &tv::BlueZClient::pairingChanged);
  // Asked before the answer: the device is not unknown yet.
  int answer = -1;
  client.connectDevice(kAddress, [&](int code) { answer = code; });
  ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.loads.size() == 1; }));
  EXPECT_FALSE(client.isLoaded());
  EXPECT_EQ(client.powered(), 0);
  EXPECT_EQ(answer, -1);

  world.answer(world.bluez.loads.first(), state(true));
  ASSERT_TRUE(tvtest::waitFor([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(client.isLoaded());
  EXPECT_EQ(client.powered(), 1);
  ASSERT_TRUE(client.device(kAddress));
  EXPECT_TRUE(client.device(kAddress)->paired);
  // Announced as the signals would have.
  ASSERT_EQ(power.count(), 1);
  EXPECT_TRUE(power.at(0).at(0).toBool());
  ASSERT_EQ(pairing.count(), 1);
  EXPECT_EQ(pairing.at(0).at(0).toString(), kKey);

  // The waiting Connect went to the device, and its answer comes back.
  ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.links.size() == 1; }));
  EXPECT_EQ(world.bluez.links.first().path(), kDevicePath);
  world.serving.send(world.bluez.links.first().createReply());
  ASSERT_TRUE(tvtest::waitFor([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  // Waiting for a load that has ended is not waiting.
  bool ran = false;
  client.whenLoaded(&client, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(BlueZLoad, OfOverlappingLoadsTheLastAskedWinsWhateverOrderTheyAnswerIn) {
  World world(QStringLiteral("bluez-load-order"));
  if (!world.ok()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  tv::BlueZClient client(world.bus);
  QSignalSpy loaded(&client, &tv::BlueZClient::loaded);
  client.reload();
  ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.loads.size() == 2; }));
  world.answer(world.bluez.loads.at(1), state(false));  // the newer: off
  ASSERT_TRUE(tvtest::waitFor([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(client.hasAdapter());
  EXPECT_EQ(client.powered(), 0);
  QSignalSpy changes(&client, &tv::BlueZClient::changed);
  world.answer(world.bluez.loads.at(0), state(true));  // the older: on, dropped
  // An answer the client asks for after it orders the two.
  client.reload();
  ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.loads.size() == 3; }));
  world.answer(world.bluez.loads.at(2), state(false));
  ASSERT_TRUE(tvtest::waitFor([&] { return changes.count() == 1; }));
  EXPECT_EQ(client.powered(), 0);
  EXPECT_EQ(loaded.count(), 1) << "the first load ends once";
}

// The bus daemon killed (a log-out) with a load out, or with a Connect out
// that keeps a device row busy: each ends at once, told as a failure.
TEST(BlueZLoad, ALoadOrAConnectOutEndsWhenTheBusGoesAway) {
  for (const bool loadOut : {true, false}) {
    SCOPED_TRACE(loadOut ? "the load out" : "a Connect out");
    World world(QStringLiteral("bluez-load-gone-%1").arg(loadOut));
    if (!world.ok()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    tv::AlertPresenter::setRecording(true);
    tv::BlueZClient client(world.bus);
    QSignalSpy loaded(&client, &tv::BlueZClient::loaded);
    ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.loads.size() == 1; }));
    if (!loadOut) {
      world.answer(world.bluez.loads.first(), state(true));
      ASSERT_TRUE(tvtest::waitFor([&] { return loaded.count() == 1; }));
    }
    QObject view;
    QList<bool> busy;
    auto* toggle = new VKMBTConnectionToggle(&view, [] { return kKey; }, [&](bool b) { busy << b; });
    toggle->setClient(&client);
    toggle->toggleIOBlueToothDeviceWithAddress(kKey);
    EXPECT_EQ(busy, QList<bool>{true});
    if (!loadOut) {
      ASSERT_TRUE(tvtest::waitFor([&] { return world.bluez.links.size() == 1; }));
    }

    world.daemon.kill();
    ASSERT_TRUE(tvtest::waitFor([&] { return busy.size() == 2; })) << "the row stays busy";
    EXPECT_EQ(busy.last(), false);
    EXPECT_TRUE(client.isLoaded());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(client.powered(), loadOut ? 0 : 1);
    EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1) << "told it failed";
    tv::AlertPresenter::setRecording(false);
  }
}

}  // namespace
