// Test main: a private D-Bus for the whole executable (no test ever reaches the
// user's session or system bus, and the bus starts no program of the machine),
// then a QApplication on the offscreen platform. Nothing started here or by a
// test outlives the executable (tests/support/Leftovers.h).
#include "tests/support/Leftovers.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace tvtest {
namespace {
QString gBusAddress;
QString gX11Display;
}
QString privateBusAddress() { return gBusAddress; }
QString x11Display() { return gX11Display; }
}  // namespace tvtest

int main(int argc, char** argv) {
  tvtest::startLeftoverSweeper();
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
    // Its socket in a folder of the run's own (0700, as the temporary home is).
    const QString socketDir = home.path() + QStringLiteral("/bus");
    QDir().mkpath(socketDir);
    bus.start(daemon, {QStringLiteral("--config-file=" TV_TEST_BUS_CONFIG), QStringLiteral("--address=unix:dir=") + socketDir,
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--nosyslog")});
    if (bus.waitForStarted(tvtest::kPatienceMs) && bus.waitForReadyRead(tvtest::kPatienceMs)) {
      tvtest::gBusAddress = QString::fromUtf8(bus.readLine()).trimmed();
      qputenv("DBUS_SESSION_BUS_ADDRESS", tvtest::gBusAddress.toUtf8());
      qputenv("DBUS_SYSTEM_BUS_ADDRESS", tvtest::gBusAddress.toUtf8());
    }
  }
  if (tvtest::gBusAddress.isEmpty()) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallyvane-test-bus");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallyvane-test-bus");
  }

  // An executable run with TV_TEST_XVFB=1 gets an X server of its own and Qt's
  // xcb platform; where none starts it stays offscreen and its X11 tests skip.
  QProcess xvfb;
  if (!qgetenv("TV_TEST_XVFB").isEmpty() && !listing) {
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!server.isEmpty()) {
      xvfb.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24")});
      if (xvfb.waitForStarted(tvtest::kPatienceMs) && xvfb.waitForReadyRead(tvtest::kPatienceMs)) {
        const QString number = QString::fromUtf8(xvfb.readLine()).trimmed();
        if (!number.isEmpty()) {
          tvtest::gX11Display = QLatin1Char(':') + number;
          qputenv("DISPLAY", tvtest::gX11Display.toUtf8());
          qputenv("QT_QPA_PLATFORM", "xcb");
        }
      }
    }
  }

  QApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (xvfb.state() != QProcess::NotRunning) {
    xvfb.terminate();
    xvfb.waitForFinished(2000);
  }
  if (bus.state() != QProcess::NotRunning) {
    bus.terminate();
    bus.waitForFinished(2000);
  }
  tvtest::sweepLeftovers();
  return rc;
}
