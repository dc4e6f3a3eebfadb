// A bus daemon frozen (stopped, not gone) before the application starts
// holds none of its start: offscreen, and on an X server of the test's own,
// where Qt's own accessibility bridge asks for the session bus as the first
// widget is made.
#include "tests/support/ApplicationRun.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>

namespace {

// Qt connects to a bus on a thread of its own, and the thread that asked
// waits for it without a deadline: with the daemon stopped, that was the main
// thread, which then never heard a signal or a later start. Now the daemon
// is asked off the main thread first, and the start goes on without the bus
// once it has waited its bound: it takes a later start's argument, and a
// signal ends it as at a logout. Either bus, frozen before the start.
TEST(BusGone, AFrozenBusHoldsNoStart) {
  for (const char* which : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
    SCOPED_TRACE(which);
    tvtest::OwnBus session, frozen;
    if (session.address().isEmpty() || frozen.address().isEmpty())
      GTEST_SKIP() << "dbus-daemon cannot be started here";
    const auto daemon = static_cast<pid_t>(frozen.pid());
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    const auto thaw = qScopeGuard([daemon] { ::kill(daemon, SIGCONT); });

    const tvtest::ApplicationRun run;
    QProcessEnvironment env = run.environment();
    if (!tvtest::x11Display().isEmpty()) {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      env.insert(QStringLiteral("DISPLAY"), tvtest::x11Display());
    }
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    env.insert(QString::fromLatin1(which), frozen.address());
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(tvtest::ApplicationRun::executable(), {});
    ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
    ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()); })) << app.readAll().toStdString();
    // A later start hands it an argument, which only its running event loop
    // takes.
    QProcess later;
    later.setProcessEnvironment(env);
    later.start(tvtest::ApplicationRun::executable(), {QStringLiteral("--later")});
    ASSERT_TRUE(later.waitForFinished(4 * tvtest::kPatienceMs));
    EXPECT_EQ(later.exitCode(), 0);
    QString log;
    EXPECT_TRUE(tvtest::waitFor([&] {
      log += QString::fromUtf8(app.readAll());
      return log.contains(QStringLiteral("Ignored the argument \"--later\""));
    }, 4 * tvtest::kPatienceMs)) << log.toStdString();
    EXPECT_TRUE(tvtest::endsOnSigterm(app)) << "SIGTERM went unanswered";
    log += QString::fromUtf8(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Told to quit by SIGTERM"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("has not ended"))) << log.toStdString();
  }
}

}  // namespace
