// A platform name no Qt plugin has (a typo, a plugin not installed), with an
// X server that answers: every program with a window says so in one line and
// runs on X11. Qt aborted (status 134) in each.
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

TEST(SessionStartX11, APlatformNameNothingKnowsIsSaidAndTheStartRunsOnX11) {
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  const tvtest::ApplicationRun run;
  const QString socket = run.socketPath();
  const struct {
    QString what;
    QString program;
    QStringList arguments;
    // Whether it runs: its first sign of life once Qt has started.
    std::function<bool(const QByteArray& output)> runs;
    bool quitsOnSignal;  // else killed by it (it catches none)
    bool takesQtsOptions;  // else its own options alone ("-platform" is refused)
  } programs[] = {
      {"the application", tvtest::ApplicationRun::executable(), {},
       [&](const QByteArray&) { return QFileInfo::exists(socket); }, true, true},
      {"a widget", tvtest::binDir() + "/VKM_MEM_WidgetExtension", {"--window"},
       // Its window is up once the event loop hears a signal: one sent now
       // quits it with status 0 whenever it comes.
       [](const QByteArray&) { return true; }, true, false},
      {"the Today host", tvtest::binDir() + "/tvtodayhost", {"vkmCPU"},
       [](const QByteArray& output) { return output.contains("tvtodayhost: showing"); }, false, true},
  };
  // The name in the environment, or on the command line, which Qt takes
  // over the environment's.
  const struct {
    QString source;
    QString chosen;
    QString environment;
  } names[] = {
      {"QT_QPA_PLATFORM", "nonesuch", "nonesuch"},
      {"QT_QPA_PLATFORM", "NoneSuch;", "NoneSuch;"},
      {"-platform", "nonesuch", "xcb"},
  };
  for (const auto& name : names) {
    for (const auto& program : programs) {
      if (name.source == "-platform" && !program.takesQtsOptions) continue;
      SCOPED_TRACE(program.what.toStdString() + " with " + name.source.toStdString() + " " + name.chosen.toStdString());
      QProcessEnvironment env = run.environment();
      env.insert("DISPLAY", tvtest::x11Display());
      env.insert("QT_QPA_PLATFORM", name.environment);
      env.remove("WAYLAND_DISPLAY");
      env.remove("XDG_SESSION_TYPE");
      QStringList arguments = program.arguments;
      if (name.source == "-platform") arguments << "-platform" << name.chosen;
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(program.program, arguments);
      ASSERT_TRUE(p.waitForStarted(tvtest::kPatienceMs));
      const auto pid = pid_t(p.processId());
      ASSERT_GT(pid, 0);
      QByteArray errors, output;
      const bool said = tvtest::waitFor([&] {
        errors += p.readAllStandardError();
        output += p.readAllStandardOutput();
        return (errors.contains("running on X11 (DISPLAY) instead") && program.runs(output)) ||
               p.state() != QProcess::Running;
      });
      EXPECT_TRUE(said) << errors.toStdString();
      ASSERT_EQ(p.state(), QProcess::Running) << "status " << p.exitCode() << ": " << errors.toStdString();
      ::kill(pid, SIGTERM);
      ASSERT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
      errors += p.readAllStandardError();
      const QString line = QString::fromLocal8Bit(errors).split('\n').first();
      EXPECT_TRUE(line.contains(QStringLiteral("%1 is \"%2\", but no Qt platform plugin \"nonesuch\" is "
                                               "installed: running on X11 (DISPLAY) instead")
                                    .arg(name.source, name.chosen)))
          << errors.toStdString();
      EXPECT_EQ(errors.count(name.source.toLatin1() + " is"), 1) << errors.toStdString();
      if (program.quitsOnSignal) {
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
      } else {
        EXPECT_EQ(p.exitCode(), SIGTERM) << "ended otherwise than by the signal: " << errors.toStdString();
      }
    }
  }
}

}  // namespace
