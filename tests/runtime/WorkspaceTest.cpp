// The workspace over desktop entries and xdg-open, and the utility rules of
// the module controller that use it.
#include "common/modules/VKMGenericModuleController.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/DesktopEntry.h"
#include "platform/bundle/Workspace.h"
#include "platform/desktop/Alert.h"
#include "platform/gui/View.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Checks how desktop entries, application bundles and URLs turn into started processes, alerts and
// icons. The first tests cover the splitting of an Exec line and the expansion of its field codes.
// The others run on WorkspaceTest, whose launcher records program, arguments and working directory
// where a process would otherwise start. Many go in through VKMGenericModuleController, which asks
// the shared workspace for an installed application and shows an alert when none can be started.
// The workspace, the alert recording, PATH and the main bundle's localizer are process-wide, so
// they are put back after use.
TEST(DesktopEntry, SplitsExecWithoutAShell) {
  struct Case {
    const char* exec;
    QStringList args;
    bool ok;
  };
  // Inside double quotes a backslash escapes a quote, a dollar sign, a backtick or another
  // backslash and is dropped itself: \$HOME comes out as the plain text $HOME. An empty pair of
  // double quotes still yields an argument, and a quote left open fails the whole line.
  const Case cases[] = {
      {"konsole --new-tab", {"konsole", "--new-tab"}, true},
      {"  spaced   out  ", {"spaced", "out"}, true},
      {R"("/opt/My App/bin/app" --x)", {"/opt/My App/bin/app", "--x"}, true},
      {R"(app "a \"quoted\" \$HOME \`cmd\` \\ path")", {"app", "a \"quoted\" $HOME `cmd` \\ path"}, true},
      {"app ''", {"app", "''"}, true},  // single quotes mean nothing special
      {R"(app "")", {"app", ""}, true},
      {"app ; rm -rf ~", {"app", ";", "rm", "-rf", "~"}, true},  // no shell: these are plain arguments
      {R"(app "unterminated)", {}, false},
  };
  for (const Case& c : cases) {
    QStringList args;
    EXPECT_EQ(tv::splitExec(QString::fromUtf8(c.exec), &args), c.ok) << c.exec;
    // What a failed split leaves in args is not checked, so callers should not read it.
    if (c.ok) {
      EXPECT_EQ(args, c.args) << c.exec;
    }
  }
}

TEST(DesktopEntry, ExpandsFieldCodes) {
  tv::DesktopEntry e;
  e.name = "Viewer";
  e.icon = "viewer";
  e.path = "/usr/share/applications/viewer.desktop";
  // With no file given, %U disappears as an argument, while %f inside --file= becomes empty and
  // leaves the option standing. %i turns into two arguments, --icon and the icon's name, %% into
  // one percent sign, and %d is dropped.
  e.exec = "viewer %U --file=%f %i --name %c --entry %k 100%% %d";
  EXPECT_EQ(e.commandLine(), QStringList({"viewer", "--file=", "--icon", "viewer", "--name", "Viewer", "--entry",
                                          "/usr/share/applications/viewer.desktop", "100%"}));
  // %U takes both files as separate arguments, %f only the first. "/a b" stays one argument
  // despite its space, because the line is split before the files are put in or at least never
  // split again after it.
  EXPECT_EQ(e.commandLine({"/a b", "/c"}),
            QStringList({"viewer", "/a b", "/c", "--file=/a b", "--icon", "viewer", "--name", "Viewer", "--entry",
                         "/usr/share/applications/viewer.desktop", "100%"}));
  // A %f that is a whole argument goes away without a file, instead of leaving an empty string for
  // the program to open.
  e.exec = "viewer %f";
  EXPECT_EQ(e.commandLine(), QStringList({"viewer"}));
}

// Points the shared workspace at two folders and a recording launcher for each test. The folder
// extra starts empty and is searched before the fixture's applications, so an entry that a test
// writes there hides the fixture's entry of the same file name.
class WorkspaceTest : public ::testing::Test {
 protected:
  struct Launch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
  };
  QList<Launch> launches;
  QTemporaryDir extra;

  void SetUp() override {
    tv::Workspace::shared().setApplicationDirectories({extra.path(), tvtest::fixture("runtime/applications")});
    // The lambda captures the fixture, so TearDown has to remove it before the fixture is
    // destroyed. Returning true makes the workspace take the launch as a success.
    tv::Workspace::shared().setLauncher([this](const QString& p, const QStringList& a, const QString& w) {
      launches.append({p, a, w});
      return true;
    });
  }
  void TearDown() override {
    tv::Workspace::shared().setApplicationDirectories({});
    // A null launcher brings back the one that starts real processes, which the test of the
    // standard streams relies on.
    tv::Workspace::shared().setLauncher(nullptr);
  }
};

TEST_F(WorkspaceTest, FindsTheFirstInstalledEquivalent) {
  auto& ws = tv::Workspace::shared();
  const QString apps = tvtest::fixture("runtime/applications");
  struct Case {
    const char* identifier;
    QString entry;  // empty: none installed
  };
  const Case cases[] = {
      {"com.apple.ActivityMonitor", apps + "/gnome-system-monitor.desktop"},
      {"com.apple.Terminal", apps + "/org.gnome.Terminal.desktop"},  // konsole's TryExec is missing
      {"com.apple.DiskUtility", {}},                                 // hidden and terminal-only entries
      {"com.apple.Console", {}},
      {"org.example.Viewer", apps + "/org.example.Viewer.desktop"},  // a desktop-entry id as it stands
      {"com.example.unknown", {}},
  };
  for (const Case& c : cases) {
    const QUrl url = ws.urlForApplicationWithBundleIdentifier(c.identifier);
    // An empty URL gives an empty local path, which is how a case without an entry compares equal.
    EXPECT_EQ(url.toLocalFile(), c.entry) << c.identifier;
  }
  // equivalents() answers for the paths of preference panes as well as for identifiers, and gives
  // an empty list for an identifier it has no row for.
  EXPECT_FALSE(tv::Workspace::equivalents("/System/Library/PreferencePanes/Sound.prefPane").isEmpty());
  EXPECT_TRUE(tv::Workspace::equivalents("com.apple.Nothing").isEmpty());
}

TEST_F(WorkspaceTest, StartsAnApplicationBundlesOwnExecutable) {
  QTemporaryDir folder;
  // Writes a minimal bundle, an Info.plist that names the executable, and returns it as a file
  // URL. With withProgram it also puts an executable script under Contents/MacOS; without it the
  // plist names a program that was not written.
  auto makeBundle = [&](const QString& name, const QString& executable, bool withProgram) {
    const QString bundle = folder.filePath(name);
    tvtest::writeFile(bundle + "/Contents/Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>CFBundleExecutable</key><string>" +
                          executable.toUtf8() + "</string></dict></plist>\n");
    if (withProgram) {
      const QString program = bundle + "/Contents/MacOS/" + executable;
      tvtest::writeFile(program, "#!/bin/sh\n");
      QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QUrl::fromLocalFile(bundle);
  };
  auto& ws = tv::Workspace::shared();
  // Both names hold shell characters. "$(x)" and "; rm" must reach the launcher as parts of a
  // single path and "two words" as a single argument, which shows that nothing is split or
  // expanded on the way.
  const QUrl helper = makeBundle("Helper $(x).app", "helper; rm", true);
  EXPECT_TRUE(ws.launchApplicationAtURL(helper, {"--flag", "two words"}));
  ASSERT_EQ(launches.size(), 1);
  EXPECT_EQ(launches[0].program, helper.toLocalFile() + "/Contents/MacOS/helper; rm");
  EXPECT_EQ(launches[0].arguments, (QStringList{"--flag", "two words"}));
  // A bundle starts in the root folder, not in whatever folder this process is running in.
  EXPECT_EQ(launches[0].workingDirectory, QDir::rootPath());

  // Nothing starts for a bundle whose executable is missing or lies outside it.
  EXPECT_FALSE(ws.launchApplicationAtURL(makeBundle("Empty.app", "gone", false)));
  EXPECT_FALSE(ws.launchApplicationAtURL(makeBundle("Escape.app", "../../../bin/sh", false)));
  // A URL that is not a local file is refused, although its path looks like a bundle's.
  EXPECT_FALSE(ws.launchApplicationAtURL(QUrl("https://example.org/Helper.app")));
  EXPECT_FALSE(ws.launchApplicationAtURL(QUrl::fromLocalFile(folder.filePath("None.app"))));
  // Still the one launch from above: none of the four refusals got as far as the launcher.
  EXPECT_EQ(launches.size(), 1);
}

// A started application holds none of this process's standard streams: a
// caller capturing our output (x=$(command)) would otherwise wait until the
// application quits, and read its log.
TEST_F(WorkspaceTest, AStartedApplicationGetsNoneOfOurStandardStreams) {
  // The recording launcher starts nothing, and only a real process has streams to look at.
  tv::Workspace::shared().setLauncher(nullptr);
  QTemporaryDir folder;
  const QString bundle = folder.filePath("Chatty.app");
  tvtest::writeFile(bundle + "/Contents/Info.plist",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleExecutable</key><string>chatty</string></dict></plist>\n");
  const QString program = bundle + "/Contents/MacOS/chatty";
  // The script first writes to both output streams, so an inherited pipe would carry bytes. It
  // then resolves its three descriptors through /proc and stores them in the file its first
  // argument names. Writing to a .part name and renaming it makes the marker appear only when
  // complete, so the wait below cannot end on a half-written file.
  tvtest::writeFile(program,
                    "#!/bin/sh\necho out; echo err >&2\n"
                    "s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                    "echo \"$s\" > \"$1.part\"; mv \"$1.part\" \"$1\"\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString marker = folder.filePath("streams");

  // Our standard streams are a pipe while the application starts.
  int pipe[2];
  // O_CLOEXEC closes the pipe's own two descriptors in a started program. Only the copies that
  // dup2 puts on 0, 1 and 2 could then be inherited, and those are what is tested.
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  // Text still in the stdio buffers would be written into the pipe after the switch, where the
  // read at the end expects no bytes.
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedIn = ::dup(0), savedOut = ::dup(1), savedErr = ::dup(2);
  ::dup2(pipe[0], 0);
  ::dup2(pipe[1], 1);
  ::dup2(pipe[1], 2);
  // The result is only kept here and asserted once the streams are back. A failure reported now
  // would be printed into the pipe and would leave the function with the streams still redirected.
  const bool started = tv::Workspace::shared().launchApplicationAtURL(QUrl::fromLocalFile(bundle), {marker});
  for (int fd : {0, 1, 2}) ::dup2(fd == 0 ? savedIn : fd == 1 ? savedOut : savedErr, fd);
  // The write end has to go as well: a pipe reads as ended only when no writer is left, and this
  // process's own copy would keep the read below waiting.
  for (int fd : {savedIn, savedOut, savedErr, pipe[1]}) ::close(fd);
  ASSERT_TRUE(started);

  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(marker); }));
  EXPECT_EQ(tvtest::readFile(marker), "/dev/null\n/dev/null\n/dev/null\n");
  // Nothing came down the pipe, and no one holds its other end.
  char buffer[64];
  // Zero means end of file. A byte from the script's echo would give a positive count, and a
  // writer still open would block the call.
  EXPECT_EQ(::read(pipe[0], buffer, sizeof buffer), 0);
  ::close(pipe[0]);
}

TEST_F(WorkspaceTest, OpensUtilitiesByIdentifierOrPath) {
  // The file name without ".desktop" is the entry's id, here "xcom." with its final dot, hence the
  // two dots in a row.
  tvtest::writeFile(extra.path() + "/xcom..desktop", "[Desktop Entry]\nType=Application\nExec=true five\n");
  QTemporaryDir files;
  const QString document = files.path() + "/report.txt";
  tvtest::writeFile(document, "x");
  const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");

  // Three outcomes are told apart: a launch, an alert, and neither, which a case states by leaving
  // both program and alert empty.
  struct Case {
    QString target;
    QString program;  // empty: nothing is started
    QStringList arguments;
    QString alert;  // what the alert says when nothing is started; empty: no alert
  };
  const QList<Case> cases = {
      {"com.", {}, {}, {}},             // shorter than five characters: not a utility at all
      {"xcom.", "true", {"five"}, {}},  // five characters holding "com." is an identifier
      {"com.apple.ActivityMonitor", "true", {"--show-processes"}, {}},
      {"com.apple.Terminal", "true", {"--title=Tally Vane", "--window"}, {}},
      {"com.apple.DiskUtility", {}, {}, "No disk utility is installed"},
      // A path holding "com." is taken as an identifier.
      {"/opt/com.vendor/Tool.app", {}, {}, "\u201c/opt/com.vendor/Tool.app\u201d could not be found"},
      {"/System/Library/PreferencePanes/Bluetooth.prefPane", "true", {"kcm_bluetooth"}, {}},
      {"/System/Library/PreferencePanes/Battery.prefPane", {}, {}, "No power settings program is installed"},
      {files.path() + "/missing.txt", {}, {}, "could not be found"},
      {document, xdgOpen, {document}, {}},
  };
  tv::AlertPresenter::setRecording(true);
  VKMGenericModuleController controller;
  for (const Case& c : cases) {
    launches.clear();
    // Switching recording on again empties the record, so each case sees only its own alerts.
    // Without it the second case that alerts would count two.
    tv::AlertPresenter::setRecording(true);
    controller.openUtilityAppWithPathOrIdentifier(c.target);
    if (c.program.isEmpty()) {
      EXPECT_TRUE(launches.isEmpty()) << c.target.toStdString();
    } else {
      ASSERT_EQ(launches.size(), 1) << c.target.toStdString();
      EXPECT_EQ(launches[0].program, c.program) << c.target.toStdString();
      EXPECT_EQ(launches[0].arguments, c.arguments) << c.target.toStdString();
    }
    const QList<tv::Alert> alerts = tv::AlertPresenter::recorded();
    if (c.alert.isEmpty()) {
      EXPECT_TRUE(alerts.isEmpty()) << c.target.toStdString();
    } else {
      ASSERT_EQ(alerts.size(), 1) << c.target.toStdString();
      EXPECT_TRUE(alerts[0].messageText.contains(c.alert)) << alerts[0].messageText.toStdString();
    }
  }
  tv::AlertPresenter::setRecording(false);
  launches.clear();
  // Opened once more for the working directory, which the cases do not hold. value(0) gives an
  // empty Launch if nothing was started, where an index would read past the end.
  controller.openUtilityAppWithPathOrIdentifier("com.apple.Terminal");
  EXPECT_EQ(launches.value(0).workingDirectory, "/tmp");
}

// Where no application of a utility's row is installed (no desktop entry, or
// one whose program is not on PATH), its menu item says what is missing and
// names the applications looked for; one that is installed but does not start
// says so.
TEST_F(WorkspaceTest, SaysWhichProgramIsMissing) {
  QTemporaryDir empty;
  tvtest::writeFile(empty.path() + "/org.kde.konsole.desktop",
                    "[Desktop Entry]\nType=Application\nName=Konsole\nExec=no-such-konsole-here\n");
  tv::Workspace::shared().setApplicationDirectories({empty.path()});
  const QByteArray path = qgetenv("PATH");
  // PATH is narrowed to a folder without programs, so what the machine has installed cannot change
  // the outcome.
  qputenv("PATH", empty.path().toUtf8());
  struct Case {
    const char* utility;
    const char* message;
    QStringList named;  // among the applications the alert lists
  };
  const Case cases[] = {
      {"com.apple.Terminal", "No terminal is installed", {"Konsole", "GNOME Terminal", "Xfce Terminal", "XTerm"}},
      {"com.apple.ActivityMonitor", "No system monitor is installed", {"GNOME System Monitor", "Plasma System Monitor"}},
      {"com.apple.Console", "No log viewer is installed", {"GNOME Logs", "KSystemLog"}},
      {"/System/Library/PreferencePanes/Network.prefPane",
       "No network settings program is installed",
       {"nm-connection-editor"}},
  };
  VKMGenericModuleController controller;
  for (const Case& c : cases) {
    tv::AlertPresenter::setRecording(true);
    controller.openUtilityAppWithPathOrIdentifier(c.utility);
    const QList<tv::Alert> alerts = tv::AlertPresenter::recorded();
    ASSERT_EQ(alerts.size(), 1) << c.utility;
    EXPECT_EQ(alerts[0].messageText, c.message);
    // named is a selection, not the full list in the alert. The count after this loop is compared
    // with a bool: the name must occur once for the activity monitor and not at all for the other
    // utilities.
    for (const QString& name : c.named)
      EXPECT_TRUE(alerts[0].informativeText.contains(name)) << alerts[0].informativeText.toStdString();
    // Each name once, though two entries of a row may share it.
    EXPECT_EQ(alerts[0].informativeText.count("GNOME System Monitor"), c.utility == QLatin1String("com.apple.ActivityMonitor"));
  }
  // Put back before the second half, where the terminal's program has to be found on PATH for the
  // attempt to get as far as a start.
  qputenv("PATH", path);
  EXPECT_TRUE(launches.isEmpty());

  // Installed, but the start failed.
  tv::Workspace::shared().setApplicationDirectories({tvtest::fixture("runtime/applications")});
  // A launcher that returns false stands for an application that was found but did not start. The
  // message must then differ from "No terminal is installed" above.
  tv::Workspace::shared().setLauncher([](const QString&, const QStringList&, const QString&) { return false; });
  tv::AlertPresenter::setRecording(true);
  controller.openUtilityAppWithPathOrIdentifier("com.apple.Terminal");
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].messageText, "Terminal could not be started");
  tv::AlertPresenter::setRecording(false);
}

// The alerts' texts come from the application's string table, as every other
// text does: here one that translates them.
TEST_F(WorkspaceTest, TheAlertsTextsComeFromTheStringTable) {
  QTemporaryDir bundle;
  // An English table with German values, so a German text in an alert can only have come from this
  // table. The sentence, the noun in it and the joining "or" are separate keys, because the alerts
  // are put together from these pieces.
  tvtest::writeFile(bundle.path() + "/Contents/Resources/en.lproj/Localizable.strings",
                    "\"No %@ is installed\" = \"Kein %@ installiert\";\n"
                    "\"terminal\" = \"Terminalprogramm\";\n"
                    "\"%@ or %@\" = \"%@ oder %@\";\n"
                    "\"Tally Vane looks for %@. Install one of them to use this menu item.\" = \"Gesucht: %@.\";\n"
                    "\"\u201c%@\u201d could not be found\" = \"\u201c%@\u201d fehlt\";\n");
  tv::Bundle* table = tv::Bundle::bundleWithPath(bundle.path());
  ASSERT_TRUE(table);
  // Fetched before the localizer is replaced, for the lambda that hands lookups back to the main
  // bundle at the end.
  tv::Bundle* main = tv::Bundle::mainBundle();
  tv::setMainBundleLocalizer([table](const QString& key, const QString& name) { return table->localizedString(key, {}, name); });
  QTemporaryDir empty;
  tv::Workspace::shared().setApplicationDirectories({empty.path()});
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", empty.path().toUtf8());
  tv::AlertPresenter::setRecording(true);
  VKMGenericModuleController controller;
  controller.openUtilityAppWithPathOrIdentifier("com.apple.Terminal");
  // A name with "%@" in it stays as it is.
  controller.openUtilityAppWithPathOrIdentifier("/opt/a %@ b/Tool.app");
  // PATH, the recording and the localizer are all put back before the ASSERT below, which leaves
  // the function when it fails.
  qputenv("PATH", path);
  const QList<tv::Alert> alerts = tv::AlertPresenter::recorded();
  tv::AlertPresenter::setRecording(false);
  tv::setMainBundleLocalizer([main](const QString& key, const QString& name) { return main->localizedString(key, {}, name); });
  ASSERT_EQ(alerts.size(), 2);
  // "No %@ is installed" becomes "Kein %@ installiert", and "terminal", translated to
  // "Terminalprogramm" on its own, takes the place of %@.
  EXPECT_EQ(alerts[0].messageText, "Kein Terminalprogramm installiert");
  // The names are joined by commas, and the last one by the table's "%@ oder %@". Only the two
  // ends are checked, so the row may gain names in between.
  EXPECT_TRUE(alerts[0].informativeText.startsWith("Gesucht: Konsole, GNOME Terminal")) << alerts[0].informativeText.toStdString();
  EXPECT_TRUE(alerts[0].informativeText.endsWith(" oder XTerm.")) << alerts[0].informativeText.toStdString();
  // The inserted path must not be searched for placeholders again, or its own "%@" would be lost.
  EXPECT_EQ(alerts[1].messageText, "\u201c/opt/a %@ b/Tool.app\u201d fehlt");
}

TEST_F(WorkspaceTest, OpensOtherUrlsWithXdgOpen) {
  const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
  if (xdgOpen.isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
  // The space is handed on percent-encoded, so xdg-open gets the URL as one argument without a
  // blank in it.
  EXPECT_TRUE(tv::Workspace::shared().openURL(QUrl("https://example.org/a b")));
  ASSERT_EQ(launches.size(), 1);
  EXPECT_EQ(launches[0].arguments, QStringList({"https://example.org/a%20b"}));
  EXPECT_FALSE(tv::Workspace::shared().openURL(QUrl()));
}

TEST_F(WorkspaceTest, GivesIconsOfApplications) {
  const QString icon = rt::demoBundlePath() + "/Contents/Resources/demo.png";
  tvtest::writeFile(extra.path() + "/gnome-system-monitor.desktop",
                    "[Desktop Entry]\nType=Application\nExec=true\nIcon=" + icon.toUtf8() + "\n");
  VKMGenericModuleController controller;
  const QImage image = controller.imageForPathOrIdentifier("com.apple.ActivityMonitor");
  // The size is fixed at 32 by 32, whatever the picture's own. The colour at the centre shows that
  // the entry's icon was drawn and not a general one.
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(QColor(image.pixel(16, 16)), QColor(40, 110, 220));
  // Both give a null image: "abcd" is shorter than the five characters a utility needs, and the
  // other identifier has no application.
  EXPECT_TRUE(controller.imageForPathOrIdentifier("abcd").isNull());
  EXPECT_TRUE(controller.imageForPathOrIdentifier("com.example.unknown").isNull());
}

// The utilities' icons come from the icon theme by name where it has them,
// drawn afresh at any scale (and looked up by a tray in its own theme); a
// picture named by its path is kept as a picture.
TEST_F(WorkspaceTest, UtilityIconsOfTheThemeKeepTheirName) {
  // Stripes one point wide: a picture drawn at one scale and enlarged blurs them.
  QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>";
  // The stripes stand at x = 0, 2 and so on up to 14, which leaves every odd column transparent.
  for (int x = 0; x < 16; x += 2) svg += "<rect x='" + QByteArray::number(x) + "' width='1' height='16'/>";
  svg += "</svg>";
  const tvtest::ScopedIconTheme theme({{"tvtest-monitor", svg}});
  tvtest::writeFile(extra.path() + "/gnome-system-monitor.desktop",
                    "[Desktop Entry]\nType=Application\nExec=true\nIcon=tvtest-monitor\n");
  const QString picture = rt::demoBundlePath() + "/Contents/Resources/demo.png";
  tvtest::writeFile(extra.path() + "/org.gnome.Terminal.desktop",
                    "[Desktop Entry]\nType=Application\nExec=true\nIcon=" + picture.toUtf8() + "\n");
  VKMGenericModuleController controller;
  tv::Menu* menu = tvtest::moduleOwnedMenu(&controller, [&] { return controller.utilitiesMenu(); });
  ASSERT_TRUE(menu);
  // The checks below go by position: 0 is the system monitor, 1 the log viewer and 2 the terminal.
  ASSERT_EQ(menu->numberOfItems(), 3);
  const QIcon monitor = menu->itemAtIndex(0)->image(), terminal = menu->itemAtIndex(2)->image();
  EXPECT_EQ(monitor.name(), QStringLiteral("tvtest-monitor"));
  EXPECT_TRUE(menu->itemAtIndex(1)->image().isNull());  // no log viewer installed
  // An icon loaded from a path has no theme name but still has a picture, so both are checked.
  EXPECT_TRUE(terminal.name().isEmpty());
  EXPECT_FALSE(terminal.isNull());
  // At 200 % and 300 %, a stripe and its gap are whole pixels of their own.
  for (const qreal ratio : {2.0, 3.0}) {
    SCOPED_TRACE(ratio);
    const QImage drawn = monitor.pixmap(QSize(16, 16), ratio).toImage();
    ASSERT_EQ(drawn.size(), QSize(16, 16) * ratio);
    // One point is r pixels wide. At 300 % the first stripe covers pixels 0 to 2 and its gap 3 to
    // 5, and the first and last pixel of each are read on the middle row. A 16-pixel picture
    // smoothly enlarged would show in-between alpha values at these edges.
    const int r = int(ratio);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 8 * r)), 255);
    EXPECT_EQ(qAlpha(drawn.pixel(r - 1, 8 * r)), 255);
    EXPECT_EQ(qAlpha(drawn.pixel(r, 8 * r)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(2 * r - 1, 8 * r)), 0);
  }
}

}  // namespace
