// The application started on a session bus whose desktop portal is slow to
// start (activated by the application's first question): the bus ending
// meanwhile (a logout) ends it as a logout does, and so does SIGTERM while
// the portal starts.
#include "tests/support/ApplicationRun.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Starts the application of `run` on `bus` as its session bus, its output
// and errors read as one.
void startOn(const tvtest::OwnBus& bus, const tvtest::ApplicationRun& run, QProcess& app) {
  QProcessEnvironment env = run.environment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(tvtest::ApplicationRun::executable(), {});
}

TEST(BusGone, AStartWhoseSessionBusGoesAwayOrThatIsToldToQuitEndsAsAtALogout) {
  struct Case {
    const char* what;
    bool killBus;  // else SIGTERM
  };
  for (const Case c : {Case{"the session bus goes away", true}, Case{"SIGTERM while the portal starts", false}}) {
    SCOPED_TRACE(c.what);
    QTemporaryDir services;
    ASSERT_TRUE(services.isValid());
    // The portal's program says it started, then takes its time.
    const QString started = services.filePath(QStringLiteral("portal-started"));
    const QString program = services.filePath(QStringLiteral("slow-portal"));
    tvtest::writeFile(program, "#!/bin/sh\n: > '" + started.toUtf8() + "'\nexec sleep 600\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    tvtest::writeFile(services.filePath(QStringLiteral("portal.service")),
                      "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=" + program.toUtf8() + "\n");
    tvtest::OwnBus bus(services.path());
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";

    const tvtest::ApplicationRun run;
    QProcess app;
    startOn(bus, run, app);
    ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
    // The application asked the portal: the call is out.
    ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(started); })) << app.readAll().toStdString();
    if (c.killBus) {
      bus.kill();
      EXPECT_TRUE(app.waitForFinished(tvtest::kPatienceMs)) << "a start left hanging";
    } else {
      EXPECT_TRUE(tvtest::endsOnSigterm(app)) << "SIGTERM went unanswered";
    }
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(tvtest::kPatienceMs);
    }
    const QString log = QString::fromUtf8(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    // One line says why it quit.
    EXPECT_TRUE(log.contains(c.killBus ? QStringLiteral("The session bus went away")
                                       : QStringLiteral("Told to quit by SIGTERM")))
        << log.toStdString();
    // Its settings reached their file, and the instance socket went.
    EXPECT_TRUE(QFileInfo::exists(run.settingsFile())) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.socketPath()));
  }
}

}  // namespace
