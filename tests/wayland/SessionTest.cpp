// The platform a start takes: through Xwayland in a Wayland session that has
// it, Qt's own choice or the user's elsewhere, offscreen without a display
// server, and one line instead of Qt's abort where nothing can start.
#include "platform/gui/Session.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using tv::session::Displays;

TEST(SessionPlatform, TheStartFollowsTheDisplaysThePluginAndTheUsersChoice) {
  // What the environment says; the servers' answers are the columns below.
  struct Found {
    QByteArray chosen;
    bool wayland, x11, waylandPlugin;
  };
  struct Case {
    const char* what;
    Found displays;
    bool placesWindows;
    QByteArray platform;
    const char* missing;         // a part of the line, or null
    const char* note = nullptr;  // a part of the note, or null: none
    // Why no X server, no compositor answers (null: one does), and the
    // servers asked, in order ("xw": X, then Wayland; null: not checked).
    const char* deadX = nullptr;
    const char* deadWayland = nullptr;
    const char* asked = nullptr;
    // Why a platform no server decides cannot start (null: it can), and the
    // entries tried, in order (null: not checked).
    const char* deadPlatform = nullptr;
    const char* tried = nullptr;
  };
  const char* kNoDrm = "Qt's platform \"eglfs\" cannot start here (Could not find DRM device!)";
  const char* kNoConfig = "Qt's platform \"offscreen\" cannot start here (Could not find platform config file /none)";
  const char* kGoneX = "no X server lets this program connect at DISPLAY \":9\"";
  const char* kGoneWayland = "no Wayland compositor listens at /run/user/1/wayland-9";
  const Case cases[] = {
      {"Wayland with Xwayland: the panels go through it", {"", true, true, true}, true, "xcb", nullptr, nullptr,
       nullptr, nullptr, "x"},
      {"... without the plugin too", {"", true, true, false}, true, "xcb", nullptr},
      {"... a widget stays native", {"", true, true, true}, false, "", nullptr, nullptr, nullptr, nullptr, "w"},
      {"Wayland alone with the plugin", {"", true, false, true}, true, "", nullptr},
      {"Wayland alone without it", {"", true, false, false}, true, "", "install the package qt6-wayland"},
      {"... for a widget too", {"", true, false, false}, false, "", "start Xwayland and set DISPLAY"},
      {"X11", {"", false, true, false}, true, "", nullptr},
      {"no display server: offscreen", {"", false, false, false}, true, "offscreen", nullptr, "offscreen", nullptr,
       nullptr, ""},
      {"the user chose Wayland", {"wayland", true, true, true}, true, "", nullptr},
      {"... which is not installed: X11 runs, said", {"wayland", true, true, false}, true, "xcb", nullptr,
       "qt6-wayland"},
      {"the user chose X11 without a display: Wayland runs, said", {"xcb", true, false, true}, true, "wayland",
       nullptr, "no X display"},
      {"a list where one can start: that one", {"wayland;xcb", true, true, false}, true, "xcb", nullptr},
      {"a list where none can",
       {"wayland-egl;xcb", true, false, false},
       true,
       "",
       "qt6-wayland) is not installed and no X display"},
      {"a platform not ours to judge", {"vnc", true, false, false}, true, "", nullptr, nullptr, nullptr, nullptr, ""},
      // Servers named that are gone.
      {"Xwayland gone: the panels run on Wayland itself, said", {"", true, true, true}, true, "", nullptr,
       "running on Wayland itself", kGoneX, nullptr, "xw"},
      {"... a widget asks no X server", {"", true, true, true}, false, "", nullptr, nullptr, kGoneX, nullptr, "w"},
      {"Wayland's socket gone: a widget runs on X11", {"", true, true, true}, false, "xcb", nullptr, nullptr, nullptr,
       kGoneWayland, "wx"},
      {"... the panels through Xwayland, as ever", {"", true, true, true}, true, "xcb", nullptr, nullptr, nullptr,
       kGoneWayland, "x"},
      {"neither answers", {"", true, true, true}, true, "", kGoneWayland, nullptr, kGoneX, kGoneWayland, "xw"},
      {"... for a widget", {"", true, true, true}, false, "", kGoneX, nullptr, kGoneX, kGoneWayland, "wx"},
      {"an X11 session whose server is gone", {"", false, true, false}, true, "", kGoneX, nullptr, kGoneX, nullptr,
       "x"},
      {"the user chose Wayland, gone: X11 runs, said", {"wayland", true, true, true}, true, "xcb", nullptr,
       "QT_QPA_PLATFORM is \"wayland\"", nullptr, kGoneWayland, "wx"},
      {"the user chose Wayland, and neither answers", {"wayland", true, true, true}, true, "", kGoneX, nullptr, kGoneX,
       kGoneWayland, "wx"},
      {"the user chose wayland;xcb, and neither answers", {"wayland;xcb", true, true, true}, false, "", kGoneWayland,
       nullptr, kGoneX, kGoneWayland, "wx"},
      // Names no plugin has (a typo, a plugin not installed): said, and
      // never handed to Qt, which aborts on them.
      {"a name nothing knows: X11 runs, said", {"nonesuch", false, true, false}, true, "xcb", nullptr,
       "QT_QPA_PLATFORM is \"nonesuch\", but no Qt platform plugin \"nonesuch\" is installed: running on X11"},
      {"... in a Wayland session a widget runs on Wayland", {"nonesuch", true, true, true}, false, "wayland", nullptr,
       "\"nonesuch\" is installed: running on Wayland itself"},
      {"... and the panels through Xwayland", {"nonesuch", true, true, true}, true, "xcb", nullptr,
       "\"nonesuch\" is installed: running on X11"},
      {"... where no display server is there: one line", {"nonesuch", false, false, false}, true, "",
       "no Qt platform plugin \"nonesuch\" is installed; install what is missing"},
      {"... nor answers", {"nonesuch", false, true, false}, true, "", "\"nonesuch\" is installed and " , nullptr, kGoneX},
      {"a list with one that can start: that one", {"nonesuch;xcb", false, true, false}, true, "xcb", nullptr},
      {"... whichever comes first", {"xcb;nonesuch", false, true, false}, true, "", nullptr},
      {"names in any case", {"XCB", false, true, false}, true, "xcb", nullptr},
      {"... Wayland's judged as Wayland", {"Wayland", true, true, false}, true, "xcb", nullptr, "qt6-wayland"},
      {"... and a name Qt has, whatever its case", {"OffScreen", false, false, false}, true, "offscreen", nullptr},
      {"spaces around a name, which Qt would not take", {" xcb ", false, true, false}, true, "xcb", nullptr},
      {"arguments stay with their platform", {"offscreen:configfile=/s.json", false, false, false}, true, "",
       nullptr},
      {"... where another is tried first too", {"nonesuch;offscreen:configfile=/s.json", false, false, false}, true,
       "offscreen:configfile=/s.json", nullptr},
      {"... an X11 one", {"xcb:fontengine=freetype", false, true, false}, true, "", nullptr},
      {"... which name no platform themselves", {"nonesuch:xcb", false, true, false}, true, "xcb", nullptr,
       "\"nonesuch\" is installed"},
      {"platforms of tests stand", {"minimal;vnc", false, false, false}, true, "", nullptr},
      {"a list that names nothing", {";", false, true, false}, true, "xcb", nullptr, "names no platform"},
      {"a line break in a name stays one line", {"none\nsuch", false, true, false}, true, "xcb", nullptr,
       "\"none\\nsuch\""},
      // Installed platforms no server decides: Qt itself tries each entry
      // once, with its arguments; one that cannot start is said, never
      // handed to Qt (it aborts).
      {"a platform that cannot start here: X11 runs, said", {"eglfs", false, true, false}, true, "xcb", nullptr,
       "QT_QPA_PLATFORM is \"eglfs\", but Qt's platform \"eglfs\" cannot start here (Could not find DRM device!): "
       "running on X11 (DISPLAY) instead",
       nullptr, nullptr, "x", kNoDrm, "eglfs"},
      {"... in a Wayland session a widget runs on Wayland", {"eglfs", true, true, true}, false, "wayland", nullptr,
       "cannot start here (Could not find DRM device!): running on Wayland itself", nullptr, nullptr, "w", kNoDrm,
       "eglfs"},
      {"... tried once, with its arguments", {"EGLFS:integration=kms;eglfs:integration=kms;xcb", false, true, false},
       true, "xcb", nullptr, nullptr, nullptr, nullptr, "x", kNoDrm, "eglfs:integration=kms"},
      {"... where no display server is there: one line", {"offscreen:configfile=/none", false, false, false}, true, "",
       "QT_QPA_PLATFORM is \"offscreen:configfile=/none\", but Qt's platform \"offscreen\" cannot start here (Could "
       "not find platform config file /none); choose another platform",
       nullptr, nullptr, nullptr, "", kNoConfig, "offscreen:configfile=/none"},
      {"one that can start is Qt's", {"eglfs", false, true, false}, true, "", nullptr, nullptr, nullptr, nullptr, "",
       nullptr, "eglfs"},
      {"offscreen and minimal without arguments need nothing tried", {"offscreen;minimal", false, false, false}, true,
       "", nullptr, nullptr, nullptr, nullptr, "", kNoDrm, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Displays displays;
    displays.chosen = c.displays.chosen;
    displays.wayland = c.displays.wayland;
    displays.x11 = c.displays.x11;
    // Qt's own platforms, with the Wayland ones where its plugin is there.
    QList<QByteArray> installed = {"xcb", "offscreen", "minimal", "vnc", "eglfs"};
    if (c.displays.waylandPlugin) installed << "wayland" << "wayland-egl";
    displays.hasPlugin = [&](const QByteArray& key) { return installed.contains(key); };
    QByteArray asked;
    displays.whyNoX = [&] {
      asked += 'x';
      return QString::fromUtf8(c.deadX);
    };
    displays.whyNoWayland = [&] {
      asked += 'w';
      return QString::fromUtf8(c.deadWayland);
    };
    QByteArrayList tried;
    displays.whyNoStart = [&](const QByteArray& entry) {
      tried << entry;
      return QString::fromUtf8(c.deadPlatform);
    };
    const tv::session::Start start = tv::session::choose(displays, c.placesWindows);
    EXPECT_EQ(start.platform, c.platform);
    if (c.missing) {
      EXPECT_TRUE(start.missing.contains(QLatin1String(c.missing))) << start.missing.toStdString();
      EXPECT_FALSE(start.missing.contains(QLatin1Char('\n')));
    } else {
      EXPECT_TRUE(start.missing.isEmpty()) << start.missing.toStdString();
    }
    if (c.note) {
      EXPECT_TRUE(start.note.contains(QLatin1String(c.note))) << start.note.toStdString();
      EXPECT_FALSE(start.note.contains(QLatin1Char('\n')));
    } else {
      EXPECT_TRUE(start.note.isEmpty()) << start.note.toStdString();
    }
    if (c.asked) {
      EXPECT_EQ(asked, QByteArray(c.asked)) << "the servers asked, each once";
    }
    if (c.tried) {
      EXPECT_EQ(tried.join(' '), QByteArray(c.tried)) << "the platforms tried, each once";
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
  for (const Case& c : cases) EXPECT_EQ(tv::session::platformPluginKeys(c.folders).contains("wayland"), c.found) << c.what;
}

// A Unix socket of the test's own at `address` (a path, or an abstract name
// that starts with a NUL), taking no connection: only bound (a connect is
// refused) or listening (a connect goes into its queue, and nobody answers).
class QuietSocket {
 public:
  QuietSocket(const QByteArray& address, bool listening) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, address.constData(), std::min(size_t(address.size()), sizeof a.sun_path - 1));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(address.size()));
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), length) == 0 && (!listening || ::listen(fd_, 8) == 0);
  }
  ~QuietSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  QuietSocket(const QuietSocket&) = delete;
  QuietSocket& operator=(const QuietSocket&) = delete;
  bool ok() const { return ok_; }
  int descriptor() const { return fd_; }

 private:
  int fd_;
  bool ok_ = false;
};

// An X display of the test's own ("unix:N": no TCP is tried) whose socket
// takes no connection, as `listening` says; its number is one nobody holds.
struct QuietDisplay {
  explicit QuietDisplay(bool listening) {
    for (int n = 4100; n < 4600 && !socket; ++n) {
      if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
      auto s = std::make_unique<QuietSocket>(QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(n), listening);
      if (!s->ok()) continue;
      socket = std::move(s);
      name = "unix:" + QByteArray::number(n);
    }
  }
  std::unique_ptr<QuietSocket> socket;
  QByteArray name;
};

// A display server that is gone, or that takes the connection and never
// answers, is told with its name within the bound given (which is all a
// silent one costs: it holds no start); a compositor that answers passes.
constexpr int kBoundMs = 300;

TEST(SessionProbe, AnXServerThatIsGoneOrSilentIsToldWithinTheBound) {
  if (tv::session::whyNoXServer("not a display", kBoundMs).isEmpty())
    GTEST_SKIP() << "built without xcb: X servers are not asked";
  QuietDisplay goneX(false), silentX(true);
  ASSERT_TRUE(goneX.socket && silentX.socket) << "no free display number for the test's own sockets";
  EXPECT_TRUE(tv::session::whyNoXServer(goneX.name, kBoundMs)
                  .contains("no X server lets this program connect at DISPLAY \"" + goneX.name + "\""));
  EXPECT_TRUE(tv::session::whyNoXServer(silentX.name, kBoundMs).contains("does not answer"));
  EXPECT_TRUE(tv::session::whyNoXServer("not a display", kBoundMs).contains("names no X display"));
}

TEST(SessionProbe, AWaylandCompositorThatIsGoneOrSilentIsToldWithinTheBound) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QByteArray folder = QFile::encodeName(runtime.path());
  QuietSocket silentWayland(folder + "/wayland-silent", true);
  ASSERT_TRUE(silentWayland.ok());
  // One that answers a client's first round trip.
  QuietSocket answering(folder + "/wayland-answers", true);
  ASSERT_TRUE(answering.ok());
  std::thread compositor([fd = answering.descriptor()] {
    const int client = ::accept(fd, nullptr, nullptr);
    if (client < 0) return;
    char request[12];
    if (::recv(client, request, sizeof request, MSG_WAITALL) == qint64(sizeof request)) {
      const quint32 done[3] = {2, (12u << 16) | 0u, 1};  // the callback's done event
      ::send(client, done, sizeof done, MSG_NOSIGNAL);
    }
    ::close(client);
  });
  struct Case {
    const char* what;
    QByteArray socket, runtime;
    const char* says;  // null: it answers
  };
  const Case cases[] = {
      {"no socket there", "wayland-gone", folder, "no Wayland compositor listens at " },
      {"a socket nobody answers on", "wayland-silent", folder, "does not answer"},
      {"a path as the socket", folder + "/wayland-silent", "", "does not answer"},
      {"a compositor that answers", "wayland-answers", folder, nullptr},
      {"no runtime folder for a name", "wayland-0", "", "XDG_RUNTIME_DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString why = tv::session::whyNoWaylandCompositor(c.socket, c.runtime, kBoundMs);
    if (c.says) {
      EXPECT_TRUE(why.contains(QLatin1String(c.says))) << why.toStdString();
    } else {
      EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
  }
  compositor.join();
}

// Whether no child of this process runs the platform check (its process
// name is the program's, 15 characters).
bool noPlatformCheckRuns() {
  const QString parent = QString::number(::getpid());
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString stat = QString::fromLatin1(tvtest::readFile("/proc/" + entry + "/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || !stat.contains(QLatin1String("(tvplatformcheck)"))) continue;
    if (stat.mid(close + 2).split(' ').value(1) == parent) return false;
  }
  return true;
}

// A platform no server decides (eglfs, linuxfb, offscreen with a
// configuration file) is judged by Qt's own start in a process of its own:
// Qt's reason where it cannot start, which ended the process it ran in; one
// without a screen cannot show a window. A start that never returns is
// killed at the bound, and nothing is left running.
TEST(SessionProbe, APlatformIsJudgedByQtsOwnStartInAProcessOfItsOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.path() + "/";
  tvtest::writeFile(config + "one.json", R"({"screens": [{"name": "a", "width": 640, "height": 480}]})");
  tvtest::writeFile(config + "none.json", R"({"screens": []})");
  tvtest::writeFile(config + "broken.json", "{");
  struct Case {
    const char* what;
    QString entry;
    const char* says;  // null: it starts
  };
  const Case cases[] = {
      {"a configuration file that is not there", "offscreen:configfile=" + config + "gone.json",
       "Qt's platform \"offscreen\" cannot start here (Could not find platform config file "},
      {"one Qt cannot read", "offscreen:configfile=" + config + "broken.json", "Platform config file parse error"},
      {"one without a screen", "offscreen:configfile=" + config + "none.json", "(it finds no screen)"},
      {"one with a screen", "offscreen:configfile=" + config + "one.json", nullptr},
      {"a frame buffer that is not there", "linuxfb:fb=" + config + "fb0",
       "Qt's platform \"linuxfb\" cannot start here (it finds no screen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString why = tv::session::whyPlatformCannotStart(c.entry.toLocal8Bit(), tvtest::kPatienceMs);
    if (c.says) {
      EXPECT_TRUE(why.contains(QLatin1String(c.says))) << why.toStdString();
    } else {
      EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
  }
  const tvtest::ScopedEnv plugins("QT_QPA_PLATFORM_PLUGIN_PATH", QStringLiteral(TV_SESSION_PLUGINS "/stuck"));
  EXPECT_EQ(tv::session::whyPlatformCannotStart("tvstuck", kBoundMs),
            QString("Qt's platform \"tvstuck\" does not start within 0.3 s"));
  EXPECT_TRUE(tvtest::waitFor(noPlatformCheckRuns)) << "the platform check outlived its bound";
}

// What a start where no display server answers printed and how it ended.
struct Ended {
  int status = -1;  // the exit status; -1: ended by a signal, or not at all
  QStringList lines;
};

Ended startWith(const QString& program, const QStringList& arguments, const QMap<QString, QString>& set,
                const QProcessEnvironment& base) {
  QProcessEnvironment env = base;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
    env.remove(name);
  for (auto it = set.cbegin(); it != set.cend(); ++it) env.insert(it.key(), it.value());
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  Ended ended;
  if (!p.waitForFinished(tvtest::kPatienceMs)) {
    p.kill();
    p.waitForFinished();
    return ended;
  }
  if (p.exitStatus() == QProcess::NormalExit) ended.status = p.exitCode();
  ended.lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split('\n');
  return ended;
}

// A Wayland session whose Xwayland and compositor are gone, or a chosen
// platform neither of whose servers is there: Qt aborted (status 134,
// "Reinstalling the application may fix this problem"), the application's
// start and a widget's alike. One line says why, and the start ends with 1.
TEST(SessionStart, WhereNoDisplayServerAnswersTheStartSaysWhyInOneLine) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QuietDisplay goneX(false);
  ASSERT_TRUE(goneX.socket) << "no free display number for the test's own socket";
  const QString display = QString::fromLatin1(goneX.name);
  const QString goneWayland = runtime.path() + "/wayland-gone";
  struct Case {
    const char* what;
    QMap<QString, QString> set;
    const char* says;
  };
  const Case cases[] = {
      {"Xwayland and the compositor gone",
       {{"DISPLAY", display}, {"WAYLAND_DISPLAY", goneWayland}, {"XDG_SESSION_TYPE", "wayland"}},
       "no display server can be reached"},
      {"the user's wayland;xcb",
       {{"DISPLAY", display}, {"WAYLAND_DISPLAY", goneWayland}, {"QT_QPA_PLATFORM", "wayland;xcb"}},
       "QT_QPA_PLATFORM is \"wayland;xcb\""},
      {"the user's wayland", {{"DISPLAY", display}, {"WAYLAND_DISPLAY", goneWayland}, {"QT_QPA_PLATFORM", "wayland"}},
       "QT_QPA_PLATFORM is \"wayland\""},
      {"an X11 session whose server is gone", {{"DISPLAY", display}}, "no display server can be reached"},
      {"a platform name nothing knows, without a display server", {{"QT_QPA_PLATFORM", "nonesuch"}},
       "QT_QPA_PLATFORM is \"nonesuch\", but no Qt platform plugin \"nonesuch\" is installed"},
      {"... nor one that answers", {{"QT_QPA_PLATFORM", "Nonesuch"}, {"DISPLAY", display}},
       "QT_QPA_PLATFORM is \"Nonesuch\", but no Qt platform plugin \"nonesuch\" is installed and no X server"},
  };
  tvtest::ApplicationRun run;
  const struct {
    QString program;
    QStringList arguments;
  } programs[] = {
      {tvtest::ApplicationRun::executable(), {}},
      {QStringLiteral(TV_TEST_WIDGET_EXTENSION), {"--window"}},
  };
  for (const auto& program : programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QFileInfo(program.program).fileName().toStdString() + ": " + c.what);
      const Ended ended = startWith(program.program, program.arguments, c.set, run.environment());
      EXPECT_EQ(ended.status, 1);
      ASSERT_EQ(ended.lines.size(), 1) << ended.lines.join('\n').toStdString();
      EXPECT_TRUE(ended.lines[0].contains("cannot start: ")) << ended.lines[0].toStdString();
      EXPECT_TRUE(ended.lines[0].contains(c.says)) << ended.lines[0].toStdString();
    }
  }
}

// A signal while the start waits for a display server's answer (up to 10 s),
// or for the check of a platform no server decides (a plugin held by its
// driver), quits it there, as at any other moment: status 0, and the
// application's one line; the check is ended too. It died by the signal,
// with no line. SIGHUP ignored by whoever started it (nohup) stays ignored:
// the signal named is the SIGTERM sent after it.
TEST(SessionStart, ASignalWhileTheDisplayServerIsAskedQuitsTheStart) {
  if (tv::session::whyNoXServer("not a display", 100).isEmpty()) GTEST_SKIP() << "built without xcb: X servers are not asked";
  tvtest::ApplicationRun run;
  const struct {
    QString program;
    QStringList arguments;
    const char* says;  // the line, or null: none
  } programs[] = {
      {tvtest::ApplicationRun::executable(), {}, "Told to quit by SIGTERM; quitting as at a logout"},
      {QStringLiteral(TV_TEST_WIDGET_EXTENSION), {"--window"}, nullptr},
  };
  for (const auto& program : programs) {
    for (const bool stuckPlatform : {false, true}) {
      for (const bool nohup : {false, true}) {
        SCOPED_TRACE(QFileInfo(program.program).fileName().toStdString() +
                     (stuckPlatform ? " checking a platform" : " asking an X server") + (nohup ? " under nohup" : ""));
        QuietDisplay silent(true);
        ASSERT_TRUE(silent.socket) << "no free display number for the test's own socket";
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString checkPid = dir.path() + "/check.pid";
        QProcessEnvironment env = run.environment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "DISPLAY"})
          env.remove(name);
        if (stuckPlatform) {
          env.insert("QT_QPA_PLATFORM", "tvstuck");
          env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", TV_SESSION_PLUGINS "/stuck");
          env.insert("TV_STUCK_PLATFORM_PID", checkPid);
        } else {
          env.insert("DISPLAY", QString::fromLatin1(silent.name));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        if (nohup)
          p.start("sh", QStringList{"-c", "trap '' HUP; exec \"$0\" \"$@\"", program.program} + program.arguments);
        else
          p.start(program.program, program.arguments);
        ASSERT_TRUE(p.waitForStarted(tvtest::kPatienceMs));
        const auto pid = pid_t(p.processId());
        ASSERT_GT(pid, 0);
        // Its probe's connection waits in the display's queue, or the check
        // is inside the plugin.
        ASSERT_TRUE(tvtest::waitFor([&] {
          pollfd queued{silent.socket->descriptor(), POLLIN, 0};
          return (stuckPlatform ? QFileInfo::exists(checkPid) : ::poll(&queued, 1, 0) == 1) ||
                 p.state() != QProcess::Running;
        })) << p.readAllStandardError().toStdString();
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
        if (nohup) ::kill(pid, SIGHUP);
        ::kill(pid, SIGTERM);
        ASSERT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
        if (program.says) {
          EXPECT_EQ(errors.split('\n').size(), 1) << errors.toStdString();
          EXPECT_TRUE(errors.contains(QLatin1String(program.says))) << errors.toStdString();
        } else {
          EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        }
        if (stuckPlatform) {
          // Ended: gone, or a zombie until whoever took it over reaps it.
          const QByteArray check = tvtest::readFile(checkPid);
          ASSERT_FALSE(check.isEmpty());
          EXPECT_TRUE(tvtest::waitFor([&] {
            const QByteArray stat = tvtest::readFile("/proc/" + QString::fromLatin1(check) + "/stat");
            return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
          })) << "the platform check goes on after the start ended";
        }
      }
    }
  }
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
