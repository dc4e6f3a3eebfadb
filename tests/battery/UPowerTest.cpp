// UPower's times for a battery whose driver publishes none (or only one of
// them), against a mock UPower (python3-dbusmock's template) on the tests'
// private system bus.
#include "common/services/YRPowerSupply.h"
#include "common/services/YRUPowerTimes.h"
#include "platform/core/Clock.h"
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

const QString kMockIface = "org.freedesktop.DBus.Mock";
const QString kDevices = "/org/freedesktop/UPower/devices/";

class UPowerTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tvtest::privateBusAddress().isEmpty() || !QFile::exists("/usr/lib/python3/dist-packages/dbusmock"))
      GTEST_SKIP() << "needs dbus-daemon and python3-dbusmock";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", tvtest::privateBusAddress());
    mock.setProcessEnvironment(env);
    mock.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "upower"});
    QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
    ASSERT_TRUE(tvtest::waitFor([&] { return bus->isServiceRegistered("org.freedesktop.UPower").value(); }));
  }
  void TearDown() override {
    mock.kill();
    mock.waitForFinished();
  }
  // A discharging battery device; with a native path unless it is empty
  // (AddProperty changes it silently: no signal tells of it).
  static void addBattery(const QString& device, const QString& nativePath, qint64 secondsToEmpty) {
    const QDBusMessage added =
        call("/org/freedesktop/UPower", kMockIface, "AddDischargingBattery", {device, "Mock", 85.0, secondsToEmpty});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << qPrintable(added.errorMessage());
    if (!nativePath.isEmpty()) setNativePath(device, nativePath);
  }
  static void setNativePath(const QString& device, const QString& nativePath) {
    call(kDevices + device, kMockIface, "AddProperty",
         {"org.freedesktop.UPower.Device", "NativePath", QVariant::fromValue(QDBusVariant(nativePath))});
  }
  QProcess mock;
};

TEST_F(UPowerTimesTest, FromTheDeviceWithTheSuppliesNameKeptCurrentAndForEachTimeTheDriverLacks) {
  // Another battery first: the device is chosen by its native path, not its place.
  addBattery("mock_OTHER", "OTHER0", 60);
  addBattery("mock_BAT", "BATU0", 5400);
  battest::FakeSys sys;
  sys.supply("BATU0", "Battery");
  sys.uevent("BATU0", "STATUS=Discharging\nCAPACITY=85");
  // The first refresh starts the lookup; a later one has its answer.
  YRPowerSupply::read();
  ASSERT_TRUE(tvtest::waitFor([] { return YRUPowerTimes::shared().times("BATU0").second == 5400; }));
  QVariantMap summary = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  EXPECT_EQ(summary.value("timeToEmpty").toLongLong(), 90);

  call("/org/freedesktop/UPower", kMockIface, "SetDeviceProperties",
       {QVariant::fromValue(QDBusObjectPath(kDevices + "mock_BAT")),
        QVariantMap{{"TimeToEmpty", QVariant::fromValue(QDBusVariant(qint64(1800)))}}});
  EXPECT_TRUE(tvtest::waitFor([] { return YRUPowerTimes::shared().times("BATU0").second == 1800; }));
  summary = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  EXPECT_EQ(summary.value("timeToEmpty").toLongLong(), 30);

  // A driver with a time to full but none to empty: UPower's time to empty.
  sys.uevent("BATU0", "STATUS=Discharging\nCAPACITY=85\nTIME_TO_FULL_NOW=0");
  summary = YRPowerSupply::powerSourceSummary(YRPowerSupply::read());
  EXPECT_EQ(summary.value("timeToEmpty").toLongLong(), 30);
}

// UPower may start after the application, or list the battery late: a lookup
// that found nothing is made again when UPower adds a device, else after a
// while, not never.
TEST_F(UPowerTimesTest, ALookupThatFoundNothingIsMadeAgainWhenADeviceComesOrAfterAWhile) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  YRUPowerTimes& times = YRUPowerTimes::shared();
  EXPECT_EQ(times.times("BATL0"), (std::pair<qint64, qint64>{0, 0}));  // no device at all
  addBattery("mock_L", "BATL0", 3600);
  EXPECT_TRUE(tvtest::waitFor([&] { return times.times("BATL0").second == 3600; }));

  // A device without a native path yet: not found, and no signal says when it
  // gets one. The next lookup waits its turn.
  addBattery("mock_M", "", 1800);
  tvtest::spin(100);
  EXPECT_EQ(times.times("BATM0").second, 0);
  ASSERT_TRUE(tvtest::waitFor([&] { return !times.isLookingUp(); }));
  setNativePath("mock_M", "BATM0");
  tvtest::spin(100);
  EXPECT_EQ(times.times("BATM0").second, 0);
  clock.advance(YRUPowerTimes::kRetrySeconds + 1);
  EXPECT_TRUE(tvtest::waitFor([&] { return times.times("BATM0").second == 1800; }));
}

}  // namespace
