// The ObjectManager readers take an argument both as it arrives from the bus
// (marshalled: a QDBusArgument) and as a message made in the process holds it
// (a map whose values may or may not be wrapped in QDBusVariant).
#include "platform/desktop/DBusObjects.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(Objects)

namespace {

class Catcher : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void take(const QDBusMessage& message) { messages << message; }

 public:
  QList<QDBusMessage> messages;
};

// `argument` sent as a signal over the private bus, as the receiver reads it.
QVariant overTheBus(const QVariant& argument) {
  qDBusRegisterMetaType<Interfaces>();
  qDBusRegisterMetaType<Objects>();
  QDBusConnection sender = QDBusConnection::connectToBus(tvtest::privateBusAddress(), QStringLiteral("dbo-sender"));
  QDBusConnection receiver = QDBusConnection::sessionBus();
  Catcher catcher;
  const QString path = QStringLiteral("/org/example/Objects");
  const QString iface = QStringLiteral("org.example.Objects");
  receiver.connect(QString(), path, iface, QStringLiteral("Answer"), &catcher, SLOT(take(QDBusMessage)));
  QDBusMessage signal = QDBusMessage::createSignal(path, iface, QStringLiteral("Answer"));
  signal << argument;
  // The match rule reaches the bus on its own time: a signal sent before it
  // is lost, so the same signal goes again until one arrives.
  bool arrived = false;
  const QDeadlineTimer deadline(tvtest::kPatienceMs);
  while (!arrived && !deadline.hasExpired()) {
    sender.send(signal);
    arrived = tvtest::waitFor([&] { return !catcher.messages.isEmpty(); }, 100);
  }
  receiver.disconnect(QString(), path, iface, QStringLiteral("Answer"), &catcher, SLOT(take(QDBusMessage)));
  QDBusConnection::disconnectFromBus(QStringLiteral("dbo-sender"));
  return arrived && !catcher.messages.first().arguments().isEmpty() ? catcher.messages.first().arguments().first()
                                                                    : QVariant();
}

const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kPath = QStringLiteral("/org/bluez/hci0/dev_11_22_33_44_55_02");

QVariantMap deviceProperties() {
  return {{QStringLiteral("Alias"), QStringLiteral("My Headphones")},
          {QStringLiteral("Connected"), true},
          {QStringLiteral("Class"), 0x240418u},
          {QStringLiteral("UUIDs"), QStringList{QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")}}};
}

QVariantMap wrapped(const QVariantMap& plain) {
  QVariantMap out;
  for (auto it = plain.cbegin(); it != plain.cend(); ++it)
    out.insert(it.key(), QVariant::fromValue(QDBusVariant(it.value())));
  return out;
}

}  // namespace

TEST(DBusObjects, EveryFormOfAnAnswerReadsTheSame) {
  ASSERT_FALSE(tvtest::privateBusAddress().isEmpty());
  const QVariantMap props = deviceProperties();
  const QVariantMap ifaces{{kDevice, props}};

  // a{sv}: marshalled, direct, direct with wrapped values.
  const QVariant marshalledProps = overTheBus(props);
  ASSERT_EQ(marshalledProps.metaType(), QMetaType::fromType<QDBusArgument>());
  for (const QVariant& form : {marshalledProps, QVariant(props), QVariant(wrapped(props))})
    EXPECT_EQ(tv::dbus::properties(form), props) << form.typeName();

  // a{sa{sv}} (InterfacesAdded).
  const QVariant marshalledIfaces = overTheBus(QVariant::fromValue(Interfaces{{kDevice, props}}));
  ASSERT_EQ(marshalledIfaces.metaType(), QMetaType::fromType<QDBusArgument>());
  for (const QVariant& form : {marshalledIfaces, QVariant(ifaces), QVariant(QVariantMap{{kDevice, wrapped(props)}})})
    EXPECT_EQ(tv::dbus::interfaces(form), ifaces) << form.typeName();

  // a{oa{sa{sv}}} (GetManagedObjects).
  const QVariant marshalledObjects =
      overTheBus(QVariant::fromValue(Objects{{QDBusObjectPath(kPath), {{kDevice, props}}}}));
  ASSERT_EQ(marshalledObjects.metaType(), QMetaType::fromType<QDBusArgument>());
  const QMap<QString, QVariantMap> objects{{kPath, ifaces}};
  for (const QVariant& form :
       {marshalledObjects, QVariant(QVariantMap{{kPath, QVariantMap{{kDevice, wrapped(props)}}}})})
    EXPECT_EQ(tv::dbus::managedObjects(form), objects) << form.typeName();
}

TEST(DBusObjects, NothingUsableReadsAsEmpty) {
  for (const QVariant& form : {QVariant(), QVariant(42), QVariant(QStringLiteral("text"))}) {
    EXPECT_TRUE(tv::dbus::properties(form).isEmpty());
    EXPECT_TRUE(tv::dbus::interfaces(form).isEmpty());
    EXPECT_TRUE(tv::dbus::managedObjects(form).isEmpty());
  }
}

#include "DBusObjectsTest.moc"
