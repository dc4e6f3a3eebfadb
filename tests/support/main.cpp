// Test main: a private D-Bus for the whole executable (no test ever reaches the
// user's session or system bus, and the bus starts no program of the machine),
// then a QApplication on the offscreen platform. Nothing started here or by a
// test outlives the executable (tests/support/Leftovers.h).
#include "tests/support/Leftovers.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>

namespace tvtest {
namespace {
QString gBusAddress;
qint64 gBusPid = 0;
QString gX11Display;
QString gWaylandDisplay;
QString gWaylandMissing;
QString gWindowManagerMissing = QStringLiteral("none asked for (TV_TEST_XVFB=WxH,PROGRAM)");

// weston's headless back end with Xwayland, in a runtime folder of the run's
// own; Xwayland starts on the first X client. Its display is the line weston
// writes as it listens.
void startWeston(QProcess& weston, const QString& runtime) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
  if (program.isEmpty()) {
    gWaylandMissing = QStringLiteral("weston is not installed");
    return;
  }
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("DISPLAY"));
  weston.setProcessEnvironment(env);
  // Into a file: a pipe nobody reads once it listens would hold it up.
  const QString logFile = runtime + QStringLiteral("/weston.log");
  weston.setProcessChannelMode(QProcess::MergedChannels);
  weston.setStandardOutputFile(logFile);
  const QString socket = QStringLiteral("tvtest-wayland");
  weston.start(program, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                         QStringLiteral("--socket=") + socket, QStringLiteral("--width=1280"),
                         QStringLiteral("--height=800"), QStringLiteral("--idle-time=0")});
  if (!weston.waitForStarted(kPatienceMs)) {
    gWaylandMissing = QStringLiteral("weston did not start: ") + weston.errorString();
    return;
  }
  const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
  QElapsedTimer waited;
  waited.start();
  QByteArray log;
  while (waited.elapsed() < kPatienceMs && !weston.waitForFinished(20)) {
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) continue;
    log = file.readAll();
    if (const auto m = listening.match(QString::fromUtf8(log)); m.hasMatch()) {
      gX11Display = m.captured(1);
      gWaylandDisplay = runtime + QLatin1Char('/') + socket;
      return;
    }
  }
  const QList<QByteArray> lines = log.trimmed().split('\n');
  gWaylandMissing = QStringLiteral("weston did not start Xwayland: ") +
                    QString::fromUtf8(lines.isEmpty() ? QByteArray("no output") : lines.last());
}
}  // namespace
QString privateBusAddress() { return gBusAddress; }
qint64 privateBusPid() { return gBusPid; }
QString x11Display() { return gX11Display; }
QString waylandDisplay() { return gWaylandDisplay; }
QString waylandMissing() { return gWaylandMissing; }
QString windowManagerMissing() { return gWindowManagerMissing; }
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
      tvtest::gBusPid = bus.processId();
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
  QString windowManager;
  if (!qgetenv("TV_TEST_XVFB").isEmpty() && !listing) {
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // "1", or the screen's size and maybe a window manager ("1600x1000,openbox").
    const QStringList asked = QString::fromLocal8Bit(qgetenv("TV_TEST_XVFB")).split(QLatin1Char(','));
    const QString size = asked.value(0).contains(QLatin1Char('x')) ? asked.value(0) : QStringLiteral("1024x768");
    windowManager = asked.value(1);
    if (!server.isEmpty()) {
      xvfb.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          size + QStringLiteral("x24")});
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

  // ... and a window manager on it where asked for, with the run's own home
  // and folders (tests wait for it to take the screen).
  QProcess wm;
  if (const QString name = windowManager; !name.isEmpty() && !tvtest::gX11Display.isEmpty()) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
      tvtest::gWindowManagerMissing = name + QStringLiteral(" is not installed");
    } else {
      wm.setStandardOutputFile(QProcess::nullDevice());
      wm.setStandardErrorFile(QProcess::nullDevice());
      wm.start(program, {});
      tvtest::gWindowManagerMissing =
          wm.waitForStarted(tvtest::kPatienceMs) ? QString() : name + QStringLiteral(" did not start: ") + wm.errorString();
    }
  }

  // An executable run with TV_TEST_WAYLAND=1 gets a headless Wayland session
  // of its own and runs on xcb through its Xwayland; where none starts it
  // stays offscreen and its tests skip, saying why.
  QProcess weston;
  if (!qgetenv("TV_TEST_WAYLAND").isEmpty() && !listing) {
    tvtest::startWeston(weston, home.path() + QStringLiteral("/wayland"));
    if (!tvtest::gWaylandDisplay.isEmpty()) {
      qputenv("WAYLAND_DISPLAY", tvtest::gWaylandDisplay.toUtf8());
      qputenv("DISPLAY", tvtest::gX11Display.toUtf8());
      qputenv("XDG_SESSION_TYPE", "wayland");
      qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
      std::fprintf(stderr, "No Wayland session for these tests: %s\n", qPrintable(tvtest::gWaylandMissing));
    }
  }

  QApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (weston.state() != QProcess::NotRunning) {
    weston.terminate();
    weston.waitForFinished(2000);
  }
  if (wm.state() != QProcess::NotRunning) {
    wm.terminate();
    wm.waitForFinished(2000);
  }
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
