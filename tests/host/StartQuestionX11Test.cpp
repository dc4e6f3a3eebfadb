// The application's start on an X server, where it asks about a settings
// file it cannot read before anything runs.
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// A logout (SIGTERM) while the start asked what to do about a settings file
// it could not read did nothing: the question runs before the application's
// event loop, and a quit asked there was never heard, so the process stayed
// until it was killed. It ends the start as the question's Quit does: the
// file stays as it is, nothing is kept beside, and the status is 0.
TEST(StartQuestion, ASigtermWhileTheStartAsksEndsItAndLeavesTheFile) {
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here to show the start's question on";
  const tvtest::ApplicationRun run;
  const QString folder = run.settingsFolder();
  const QString suite = run.settingsFile();
  const QByteArray typo = "<plist><dict><key>typo</key";
  tvtest::writeFile(suite, typo);
  QProcessEnvironment env = run.environment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", tvtest::x11Display());
  QProcess app;
  app.setProcessEnvironment(env);
  app.start(tvtest::ApplicationRun::executable(), {});
  ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
  QByteArray said;
  const bool asking = tvtest::waitFor([&] {
    said += app.readAllStandardError();
    return said.contains("Asking what to do about the settings file") || app.state() != QProcess::Running;
  });
  ASSERT_TRUE(asking && app.state() == QProcess::Running) << said.constData();
  ASSERT_TRUE(tvtest::endsOnSigterm(app)) << "SIGTERM was not answered while the start asked";
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0) << (said + app.readAllStandardError()).constData();
  EXPECT_EQ(tvtest::readFile(suite), typo) << "the file stays as it is";
  EXPECT_TRUE(QDir(folder).entryList({"*.corrupt-*"}, QDir::Files | QDir::Hidden).isEmpty()) << "nothing is kept beside";
}
