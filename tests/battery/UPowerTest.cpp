// UPower's times for a battery whose driver publishes none, against a mock
// UPower (python3-dbusmock's template) on the tests' private system bus.
#include "common/services/YRPowerSupply.h"
#include "common/services/YRUPowerTimes.h"
#include "tests/battery/BatterySupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.UPower", path, interface, method);
  m.setArguments(args);
  return QDBusConnection::systemBus().call(m);
}

TEST(UPowerTimes, FromTheDeviceWithTheSuppliesNameAndKeptCurrent) {
  if (tvtest::privateBusAddress().isEmpty() || !QFile::exists("/usr/lib/python3/dist-packages/dbusmock"))
    GTEST_SKIP() << "needs dbus-daemon and python3-dbusmock";
  QProcess mock;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SYSTEM_BUS_ADDRESS", tvtest::privateBusAddress());
  mock.setProcessEnvironment(env);
  mock.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "upower"});
  QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
  ASSERT_TRUE(tvtest::waitFor([&] { return bus->isServiceRegistered("org.freedesktop.UPower").value(); }, 10000));

  const QString mockIface = "org.freedesktop.DBus.Mock";
  // Another battery first: the device is chosen by its native path, not its place.
  call("/org/freedesktop/UPower", mockIface, "AddDischargingBattery", {"mock_OTHER", "Other", 50.0, qint64(60)});
  const QDBusMessage added =
      call("/org/freedesktop/UPower", mockIface, "AddDischargingBattery", {"mock_BAT", "Mock", 85.0, qint64(5400)});
  ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << qPrintable(added.errorMessage());
  const QString device = "/org/freedesktop/UPower/devices/mock_BAT";
  for (const auto& [path, name] : {std::pair{QString("/org/freedesktop/UPower/devices/mock_OTHER"), "OTHER0"},
                                   std::pair{device, "BATU0"}})
    call(path, mockIface, "AddProperty",
         {"org.freedesktop.UPower.Device", "NativePath", QVariant::fromValue(QDBusVariant(QString(name)))});

  battest::FakeSys sys;
  sys.supply("BATU0", "Battery");
  sys.uevent("BATU0", "STATUS=Discharging\nCAPACITY=85");
  QVariantMap summary = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  EXPECT_EQ(summary.value("timeToEmpty").toLongLong(), 90);

  call("/org/freedesktop/UPower", mockIface, "SetDeviceProperties",
       {QVariant::fromValue(QDBusObjectPath(device)),
        QVariantMap{{"TimeToEmpty", QVariant::fromValue(QDBusVariant(qint64(1800)))}}});
  EXPECT_TRUE(tvtest::waitFor([] { return YRUPowerTimes::shared().times("BATU0").second == 1800; }, 5000));
  summary = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  EXPECT_EQ(summary.value("timeToEmpty").toLongLong(), 30);
  mock.kill();
  mock.waitForFinished();
}

}  // namespace
