// The application as a process: one instance per user; a second start hands
// its arguments over and exits.
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

TEST(Instance, ASecondStartHandsOverAndExits) {
  const tvtest::ApplicationRun run;
  const QProcessEnvironment& env = run.environment();
  const QString exe = tvtest::ApplicationRun::executable();

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(exe, {});
  ASSERT_TRUE(first.waitForStarted(5000));
  // Running once its socket answers.
  // Generous waits: under a full parallel test run a start can take several seconds.
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()); }, 30000));

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(exe, {"--not-an-option"});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The first one heard it.
  QByteArray heard;
  EXPECT_TRUE(tvtest::waitFor(
      [&] {
        heard += first.readAllStandardError();
        return heard.contains("Ignored the argument \"--not-an-option\"");
      },
      15000))
      << heard.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  first.waitForFinished(5000);
}

// A logout (SIGTERM), Ctrl-C (SIGINT) and a closed terminal (SIGHUP) quit as
// the Quit item does: status 0 and the instance socket gone. A start whose
// arguments the running instance refuses says so and fails.
TEST(Instance, SignalsQuitCleanlyAndARefusedStartFails) {
  const tvtest::ApplicationRun run;
  const QProcessEnvironment& env = run.environment();
  const QString exe = tvtest::ApplicationRun::executable();
  const QString socket = run.socketPath();

  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(socket); }, 10000));
    if (signal == SIGTERM) {
      // Too long to hand over: refused, and the later start fails instead of
      // running as a second instance.
      QProcess later;
      later.setProcessEnvironment(env);
      later.start(exe, QStringList(6, "tallyvane://auth?code=" + QString(100000, QLatin1Char('c'))));
      ASSERT_TRUE(later.waitForFinished(10000));
      EXPECT_EQ(later.exitCode(), 1);
      EXPECT_TRUE(later.readAllStandardError().contains("refused this start")) ;
    }
    ::kill(static_cast<pid_t>(app.processId()), signal);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(socket));
  }
}

// A killed instance cannot remove its temporary folder; the next start does,
// and keeps its own.
TEST(Instance, TheNextStartRemovesTheTemporaryFolderOfAKilledOne) {
  const tvtest::ApplicationRun run;
  QProcessEnvironment env = run.environment();
  const QString tmp = run.path() + "/tmp";
  QDir().mkpath(tmp);
  env.insert("TMPDIR", tmp);
  const QString exe = tvtest::ApplicationRun::executable();
  const auto folders = [&] { return QDir(tmp).entryList({"tallyvane-*"}, QDir::Dirs | QDir::NoDotAndDotDot); };

  QProcess killed;
  killed.setProcessEnvironment(env);
  killed.start(exe, {});
  ASSERT_TRUE(killed.waitForStarted(5000));
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()) && folders().size() == 1; }, 30000));
  const QStringList left = folders();
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished(10000));
  ASSERT_EQ(folders(), left);

  QProcess next;
  next.setProcessEnvironment(env);
  next.start(exe, {});
  ASSERT_TRUE(next.waitForStarted(5000));
  // Its own folder is made once it runs.
  EXPECT_TRUE(tvtest::waitFor([&] { return !folders().contains(left[0]) && folders().size() == 1; }, 30000))
      << folders().join(", ").toStdString();
  next.terminate();
  EXPECT_TRUE(next.waitForFinished(10000));
  EXPECT_TRUE(folders().isEmpty()) << "a clean quit removes its own";
}

}  // namespace
