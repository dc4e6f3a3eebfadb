#include "platform/desktop/ScreenReader.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

namespace {

// The accessibility bus's status object, as AT-SPI publishes it. It lives on
// the main thread, so a caller that waited on the bus there would wait in vain.
class FakeA11yStatus : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
  Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
 public:
  bool screenReaderEnabled() const { return enabled; }
  bool enabled = false;
};

class A11yBusOnBus {
 public:
  explicit A11yBusOnBus(bool enabled)
      : bus_(QDBusConnection::connectToBus(tvtest::privateBusAddress(), QStringLiteral("fake-a11y"))) {
    status.enabled = enabled;
    ok = bus_.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties) &&
         bus_.registerService(QStringLiteral("org.a11y.Bus"));
  }
  ~A11yBusOnBus() {
    bus_.unregisterService(QStringLiteral("org.a11y.Bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-a11y"));
  }
  // What AT-SPI sends when a screen reader starts or stops.
  void announce(bool enabled) {
    status.enabled = enabled;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.a11y.Status") << QVariantMap{{QStringLiteral("ScreenReaderEnabled"), enabled}}
           << QStringList();
    bus_.send(signal);
  }
  FakeA11yStatus status;
  bool ok = false;

 private:
  QDBusConnection bus_;
};

TEST(ScreenReader, IsAskedWithoutWaitingAndFollowsTheBus) {
  ASSERT_FALSE(tvtest::privateBusAddress().isEmpty());
  auto& reader = tv::ScreenReader::shared();
  QSignalSpy changes(&reader, &tv::ScreenReader::enabledChanged);
  EXPECT_FALSE(reader.isEnabled());  // no accessibility bus yet
  tvtest::spin(100);
  EXPECT_FALSE(reader.isEnabled());
  {
    // A screen reader starts the accessibility bus: the answer follows.
    A11yBusOnBus a11y(true);
    ASSERT_TRUE(a11y.ok);
    ASSERT_TRUE(tvtest::waitFor([&] { return reader.isEnabled(); }));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toBool(), true);
    a11y.announce(false);
    ASSERT_TRUE(tvtest::waitFor([&] { return !reader.isEnabled(); }));
    a11y.announce(true);
    ASSERT_TRUE(tvtest::waitFor([&] { return reader.isEnabled(); }));
    // An explicit refresh reads the property itself.
    a11y.status.enabled = false;
    reader.refresh();
    ASSERT_TRUE(tvtest::waitFor([&] { return !reader.isEnabled(); }));
    a11y.status.enabled = true;
    reader.refresh();
    ASSERT_TRUE(tvtest::waitFor([&] { return reader.isEnabled(); }));
  }
  // The bus goes away: no screen reader.
  EXPECT_TRUE(tvtest::waitFor([&] { return !reader.isEnabled(); }));
}

}  // namespace

#include "ScreenReaderTest.moc"
