// The platform a start takes: through Xwayland in a Wayland session that has
// it, Qt's own choice or the user's elsewhere, offscreen without a display
// server, and one line instead of Qt's abort where nothing can start.
#include "platform/gui/Session.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using tv::session::Displays;

TEST(SessionPlatform, TheStartFollowsTheDisplaysThePluginAndTheUsersChoice) {
  struct Case {
    const char* what;
    Displays displays;
    bool placesWindows;
    QByteArray platform;
    const char* missing;  // a part of the line, or null
  };
  const Case cases[] = {
      {"Wayland with Xwayland: the panels go through it", {"", true, true, true}, true, "xcb", nullptr},
      {"... without the plugin too", {"", true, true, false}, true, "xcb", nullptr},
      {"... a widget stays native", {"", true, true, true}, false, "", nullptr},
      {"Wayland alone with the plugin", {"", true, false, true}, true, "", nullptr},
      {"Wayland alone without it", {"", true, false, false}, true, "", "install the package qt6-wayland"},
      {"... for a widget too", {"", true, false, false}, false, "", "start Xwayland and set DISPLAY"},
      {"X11", {"", false, true, false}, true, "", nullptr},
      {"no display server: offscreen", {"", false, false, false}, true, "offscreen", nullptr},
      {"the user chose Wayland", {"wayland", true, true, true}, true, "", nullptr},
      {"... which is not installed", {"wayland", true, true, false}, true, "", "qt6-wayland"},
      {"the user chose X11 without a display", {"xcb", true, false, true}, true, "", "no X display"},
      {"a list where one can start", {"wayland;xcb", true, true, false}, true, "", nullptr},
      {"a list where none can",
       {"wayland-egl;xcb", true, false, false},
       true,
       "",
       "qt6-wayland) is not installed and no X display"},
      {"a platform not ours to judge", {"vnc", true, false, false}, true, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tv::session::Start start = tv::session::choose(c.displays, c.placesWindows);
    EXPECT_EQ(start.platform, c.platform);
    if (c.missing) {
      EXPECT_TRUE(start.missing.contains(QLatin1String(c.missing))) << start.missing.toStdString();
      EXPECT_FALSE(start.missing.contains(QLatin1Char('\n')));
    } else {
      EXPECT_TRUE(start.missing.isEmpty()) << start.missing.toStdString();
    }
  }
}

// A platform plugin is told by its metadata, whatever its file is called; a
// plugin of another kind with the same key, or a file that is no plugin, is none.
TEST(SessionPlatform, FindsAPlatformPluginByItsMetadata) {
  const QString plugins = QStringLiteral(TV_SESSION_PLUGINS);
  QTemporaryDir junk;
  tvtest::writeFile(junk.path() + "/libqwayland-generic.so", "not a plugin");
  struct Case {
    const char* what;
    QStringList folders;
    bool found;
  } cases[] = {
      {"a wayland platform", {plugins + "/xcb", plugins + "/wayland"}, true},
      {"only another platform", {plugins + "/xcb"}, false},
      {"a theme keyed wayland", {plugins + "/theme"}, false},
      {"a file named as the plugin", {junk.path()}, false},
      {"no folder", {junk.path() + "/none"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::session::hasPlatformPlugin(c.folders, "wayland"), c.found) << c.what;
}

// Where Qt's plugin folder can be swapped for one without the Wayland plugin
// (a mount namespace of the test's own): why not, else empty.
QString whyNoNamespace() {
  if (QStandardPaths::findExecutable("unshare").isEmpty()) return "unshare is not installed";
  QProcess probe;
  QStringList arguments = {"--mount", "true"};
  if (geteuid() != 0) arguments.prepend("--map-root-user");
  probe.start("unshare", arguments);
  if (!probe.waitForFinished(tvtest::kPatienceMs) || probe.exitCode() != 0)
    return "no mount namespace can be made here: " + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
  return {};
}

// A Wayland session without Xwayland, on a machine without Qt's Wayland
// plugin: the start says what is missing in one line and ends with 1 (Qt
// aborted inside QApplication, status 134).
TEST(SessionStart, WithoutXwaylandOrTheWaylandPluginTheStartSaysWhatIsMissing) {
  if (const QString why = whyNoNamespace(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  ASSERT_TRUE(QFileInfo(platforms).isDir()) << platforms.toStdString();
  // Qt's platforms as a machine without the package has them.
  QTemporaryDir without;
  ASSERT_TRUE(without.isValid());
  for (const QFileInfo& f : QDir(platforms).entryInfoList(QDir::Files)) {
    if (f.fileName().startsWith("libqwayland")) continue;
    ASSERT_TRUE(QFile::copy(f.filePath(), without.path() + "/" + f.fileName()));
  }

  tvtest::ApplicationRun run;
  QProcessEnvironment env = run.environment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"})
    env.remove(name);
  env.insert("WAYLAND_DISPLAY", "wayland-tvtest-none");
  env.insert("XDG_SESSION_TYPE", "wayland");
  QProcess app;
  app.setProcessEnvironment(env);
  // The folder swapped in a namespace of the start's own; 97: it could not be.
  QStringList arguments = {"--mount", "--propagation", "private"};
  if (geteuid() != 0) arguments.prepend("--map-root-user");
  arguments << "--"
            << "sh"
            << "-c"
            << "mount --bind \"$1\" \"$2\" || exit 97; exec \"$3\""
            << "sh" << without.path() << platforms << tvtest::ApplicationRun::executable();
  app.start("unshare", arguments);
  ASSERT_TRUE(app.waitForFinished(tvtest::kPatienceMs));
  if (app.exitCode() == 97) GTEST_SKIP() << "Qt's plugin folder could not be swapped here";
  const QStringList lines = QString::fromLocal8Bit(app.readAllStandardError()).trimmed().split('\n');
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 1);
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("qt6-wayland")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("Xwayland")) << lines[0].toStdString();
}

}  // namespace
