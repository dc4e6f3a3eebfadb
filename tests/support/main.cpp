// Test main: a private D-Bus for the whole executable (no test ever reaches the
// user's session or system bus), then a QApplication on the offscreen platform.
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

namespace tvtest {
namespace {
QString gBusAddress;
}
QString privateBusAddress() { return gBusAddress; }
}  // namespace tvtest

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // Never touch the developer's real settings.
  QTemporaryDir home;
  qputenv("TALLYVANE_HOME", home.path().toUtf8());
  // Nor the user's autostart entries.
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_CONFIG_DIRS", (home.path() + "/xdg").toUtf8());

  QProcess bus;
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--gtest_list_tests")) listing = true;
  if (!daemon.isEmpty() && !listing) {
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--nosyslog")});
    if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000)) {
      tvtest::gBusAddress = QString::fromUtf8(bus.readLine()).trimmed();
      qputenv("DBUS_SESSION_BUS_ADDRESS", tvtest::gBusAddress.toUtf8());
      qputenv("DBUS_SYSTEM_BUS_ADDRESS", tvtest::gBusAddress.toUtf8());
    }
  }
  if (tvtest::gBusAddress.isEmpty()) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallyvane-test-bus");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallyvane-test-bus");
  }

  QApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (bus.state() != QProcess::NotRunning) {
    bus.terminate();
    bus.waitForFinished(2000);
  }
  return rc;
}
