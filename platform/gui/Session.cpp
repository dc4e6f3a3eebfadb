#include "platform/gui/Session.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if TV_HAVE_XCB
#include "platform/gui/X11.h"
#endif

namespace tv::session {

namespace {

const char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

enum class Kind { Wayland, X11, Other };

// The kind of a platform's name ("wayland-egl", "xcb"...; lower case).
Kind kindOf(const QByteArray& name) {
  if (name.startsWith("wayland")) return Kind::Wayland;
  if (name == "xcb") return Kind::X11;
  return Kind::Other;
}

QByteArray platformOf(Kind kind) { return kind == Kind::Wayland ? "wayland" : "xcb"; }

// What stands in the way of each platform, each server and plugin asked once.
class Reach {
 public:
  explicit Reach(const Displays& d) : d_(d) {}
  bool hasPlugin(const QByteArray& key) const { return !d_.hasPlugin || d_.hasPlugin(key); }
  // Why Qt cannot start on the platform of that name here (`entry`: the
  // name with its arguments, as Qt is given it); empty where it can.
  QString whyNot(const QByteArray& name, const QByteArray& entry) {
    const Kind kind = kindOf(name);
    if (!hasPlugin(name)) {
      return kind == Kind::Wayland ? QStringLiteral("Qt's Wayland plugin (the package qt6-wayland) is not installed")
                                   : QStringLiteral("no Qt platform plugin \"%1\" is installed")
                                         .arg(tv::forLog(QString::fromLocal8Bit(name)));
    }
    if (kind == Kind::Other) {
      // Qt's offscreen and minimal platforms without arguments open and read
      // nothing: they start anywhere (and every test runs on them).
      if (entry == "offscreen" || entry == "minimal" || !d_.whyNoStart) return {};
      auto known = started_.constFind(entry);
      if (known == started_.cend()) known = started_.insert(entry, d_.whyNoStart(entry));
      return *known;
    }
    if (kind == Kind::Wayland) {
      if (!wayland_) wayland_ = d_.whyNoWayland ? d_.whyNoWayland() : QString();
      return *wayland_;
    }
    if (kind == Kind::X11) {
      if (!d_.x11) return QStringLiteral("no X display is set (DISPLAY)");
      if (!x11_) x11_ = d_.whyNoX ? d_.whyNoX() : QString();
      return *x11_;
    }
    return {};
  }
  QString whyNot(Kind kind) { return whyNot(platformOf(kind), platformOf(kind)); }

 private:
  const Displays& d_;
  std::optional<QString> wayland_, x11_;
  QHash<QByteArray, QString> started_;
};

QString runningOn(Kind kind) {
  return kind == Kind::Wayland ? QStringLiteral("running on Wayland itself (windows open where the desktop puts them)")
                               : QStringLiteral("running on X11 (DISPLAY)");
}

}  // namespace

Start choose(const Displays& d, bool placesWindows) {
  Start start;
  Reach reach(d);
  // Windows placed under their items need X11: Xwayland runs them. Others
  // take Wayland itself first in a Wayland session, as Qt does.
  const Kind order[2] = {placesWindows ? Kind::X11 : Kind::Wayland, placesWindows ? Kind::Wayland : Kind::X11};
  const auto inSession = [&d](Kind kind) { return kind == Kind::Wayland ? d.wayland : d.x11; };
  if (!d.chosen.isEmpty()) {
    // The user's choice stands where any platform of it can start: Qt is
    // given the first that can, so that none it would try before holds it,
    // and never a name it has no plugin for (it aborts). Qt reads each
    // entry's name (before any ':' and its arguments) in lower case.
    QStringList missing;
    QList<Kind> judged;
    bool uninstalled = false;
    const QList<QByteArray> entries = d.chosen.split(';');
    for (qsizetype i = 0; i < entries.size(); ++i) {
      const QByteArray entry = entries[i].trimmed();
      if (entry.isEmpty()) continue;
      const qsizetype colon = entry.indexOf(':');
      const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed().toLower();
      const QByteArray platform = colon < 0 ? name : name + entry.mid(colon);
      const QString why = reach.whyNot(name, platform);
      if (why.isEmpty()) {
        // Left to Qt where it is the first Qt tries and Qt reads it so.
        if (i > 0 || platform != entries[i]) start.platform = platform;
        return start;
      }
      if (!missing.contains(why)) missing.append(why);
      judged.append(kindOf(name));
      uninstalled = uninstalled || !reach.hasPlugin(name);
    }
    if (missing.isEmpty()) missing.append(QStringLiteral("that names no platform"));
    const QString given = tv::forLog(QString::fromLocal8Bit(d.chosen));
    const QString chosen =
        QStringLiteral("%1 is \"%2\", but %3").arg(d.chosenBy, given, missing.join(QStringLiteral(" and ")));
    // Else the other one, where the session has it and it can start.
    for (const Kind other : order) {
      if (judged.contains(other) || !inSession(other)) continue;
      if (const QString why = reach.whyNot(other); !why.isEmpty()) {
        missing.append(why);
        continue;
      }
      start.platform = platformOf(other);
      start.note = chosen + QStringLiteral(": ") + runningOn(other) + QStringLiteral(" instead");
      return start;
    }
    start.missing = QStringLiteral("%1 is \"%2\", but %3; %4")
                        .arg(d.chosenBy, given, missing.join(QStringLiteral(" and ")),
                             uninstalled ? QStringLiteral("install what is missing or choose another platform")
                                         : QStringLiteral("choose another platform, or start from a session "
                                                          "whose display server runs"));
    return start;
  }
  if (!d.wayland && !d.x11) {
    start.platform = "offscreen";
    start.note = QStringLiteral("no display server found; running on Qt's offscreen platform");
    return start;
  }
  if (d.wayland && !d.x11 && !reach.hasPlugin("wayland")) {
    start.missing = QStringLiteral(
        "this Wayland session has no X display (Xwayland) and Qt's Wayland plugin is not installed: install the "
        "package qt6-wayland, or start Xwayland and set DISPLAY");
    return start;
  }
  // Qt's own choice tries Wayland first in a Wayland session, else X11: it
  // is named only where it would try another first.
  const Kind qtsFirst = d.wayland ? Kind::Wayland : Kind::X11;
  QStringList missing;
  for (const Kind kind : order) {
    if (!inSession(kind)) continue;
    if (const QString why = reach.whyNot(kind); !why.isEmpty()) {
      missing.append(why);
      continue;
    }
    if (kind != qtsFirst) start.platform = platformOf(kind);
    // The panels' place is lost: said.
    if (placesWindows && kind == Kind::Wayland && !missing.isEmpty())
      start.note = missing.join(QStringLiteral(" and ")) + QStringLiteral(": ") + runningOn(kind);
    return start;
  }
  start.missing = QStringLiteral("no display server can be reached: %1; start from a session whose display server "
                                 "runs, or set DISPLAY or WAYLAND_DISPLAY to one that does")
                      .arg(missing.join(QStringLiteral(" and ")));
  return start;
}

Displays current() {
  Displays d;
  // As Qt reads it: a name with spaces around it is none Qt knows.
  d.chosen = qgetenv("QT_QPA_PLATFORM");
  d.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  d.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  // Read only where the decision needs it: each plugin file's metadata, once.
  d.hasPlugin = [keys = std::shared_ptr<QStringList>()](const QByteArray& key) mutable {
    if (!keys) keys = std::make_shared<QStringList>(platformPluginKeys(platformPluginFolders()));
    return keys->contains(QString::fromLatin1(key));
  };
  d.whyNoX = [display = qgetenv("DISPLAY")] { return whyNoXServer(display, kProbeBoundMs); };
  d.whyNoStart = [](const QByteArray& entry) { return whyPlatformCannotStart(entry, kProbeBoundMs); };
  // A connection handed over (WAYLAND_SOCKET) is Qt's to use, not ours to try.
  if (qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
    d.whyNoWayland = [socket = qgetenv("WAYLAND_DISPLAY"), runtime = qgetenv("XDG_RUNTIME_DIR")] {
      return whyNoWaylandCompositor(socket, runtime, kProbeBoundMs);
    };
  return d;
}

namespace {

// Waits up to `boundMs` for `fd` to be readable: whether it is. A
// termination signal (where caught) ends the wait at once, as not.
bool readableWithin(int fd, int boundMs) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {process::terminationDescriptor(), POLLIN, 0}};
    const int left = int(std::max<qint64>(0, boundMs - waited.elapsed()));
    const int n = ::poll(fds, 2, left);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && fds[1].revents == 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
  }
}

const QString kToldToQuit = QStringLiteral("the start was told to quit");

}  // namespace

#if TV_HAVE_XCB
namespace {

// The X connection of a probe that found a server, until Qt has its own.
std::mutex gHeldMutex;
xcb_connection_t* gHeld = nullptr;

void hold(xcb_connection_t* c) {
  std::lock_guard lock(gHeldMutex);
  if (gHeld) xcb_disconnect(gHeld);
  gHeld = c;
}

}  // namespace
#endif

QString whyNoXServer(const QByteArray& display, int boundMs) {
#if TV_HAVE_XCB
  // xcb_connect waits for the server's answer without end: it waits on a
  // thread of its own, which the probe leaves to it after the bound. It
  // tells the end through a pipe, which the probe polls beside the signals,
  // and hands over a connection made while the probe still waits.
  struct Outcome {
    std::atomic<int> error{-1};
    int done[2] = {-1, -1};
    std::mutex mutex;
    bool leftBehind = false;
    xcb_connection_t* connection = nullptr;
    ~Outcome() {
      for (const int fd : done)
        if (fd >= 0) ::close(fd);
    }
  };
  const auto outcome = std::make_shared<Outcome>();
  if (::pipe2(outcome->done, O_CLOEXEC | O_NONBLOCK) != 0)
    return QStringLiteral("no pipe can be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  std::thread([outcome, display] {
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(c);
    {
      std::lock_guard lock(outcome->mutex);
      if (error == 0 && !outcome->leftBehind) outcome->connection = std::exchange(c, nullptr);
    }
    if (c) xcb_disconnect(c);
    outcome->error = error;
    [[maybe_unused]] const ssize_t n = ::write(outcome->done[1], "", 1);
  }).detach();
  const QString where = QStringLiteral("DISPLAY \"%1\"").arg(tv::forLog(QString::fromLocal8Bit(display)));
  const bool answered = readableWithin(outcome->done[0], boundMs);
  xcb_connection_t* connection = nullptr;
  {
    std::lock_guard lock(outcome->mutex);
    outcome->leftBehind = true;
    connection = std::exchange(outcome->connection, nullptr);
  }
  if (!answered) {
    if (connection) xcb_disconnect(connection);
    if (process::terminationRequested()) return kToldToQuit;
    return QStringLiteral("the X server at %1 does not answer (waited %2 s)").arg(where).arg(boundMs / 1000.0);
  }
  switch (outcome->error.load()) {
    case 0:
      hold(connection);
      return {};
    case XCB_CONN_CLOSED_PARSE_ERR:
      return QStringLiteral("%1 names no X display").arg(where);
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return QStringLiteral("%1 names a screen the X server does not have").arg(where);
    default:
      return QStringLiteral("no X server lets this program connect at %1").arg(where);
  }
#else
  Q_UNUSED(display);
  Q_UNUSED(boundMs);
  return {};
#endif
}

QString whyNoWaylandCompositor(const QByteArray& socket, const QByteArray& runtimeFolder, int boundMs) {
  QByteArray path = socket.isEmpty() ? QByteArray("wayland-0") : socket;
  if (!path.startsWith('/')) {
    if (runtimeFolder.isEmpty())
      return QStringLiteral("no Wayland socket can be found: XDG_RUNTIME_DIR, the folder it is in, is not set");
    path = runtimeFolder + '/' + path;
  }
  const QString where = tv::forLog(QFile::decodeName(path));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (size_t(path.size()) >= sizeof address.sun_path)
    return QStringLiteral("the Wayland socket's name is too long: %1").arg(where);
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return QStringLiteral("no socket can be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  QElapsedTimer waited;
  waited.start();
  // A compositor's backlog that is full holds a connect (no poll can wait
  // for a Unix socket's room): tried in short slices up to the bound, so a
  // termination signal ends it too.
  constexpr int kSliceMs = 100;
  int connected = -1;
  int error = 0;
  for (;;) {
    const int slice = int(std::clamp<qint64>(boundMs - waited.elapsed(), 1, kSliceMs));
    const timeval bound{slice / 1000, (slice % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    error = errno;
    if (connected == 0 || (error != EAGAIN && error != EINPROGRESS && error != EINTR)) break;
    if (process::terminationRequested() || waited.elapsed() >= boundMs) break;
  }
  QString why;
  if (connected != 0) {
    why = process::terminationRequested() ? kToldToQuit
          : error == EAGAIN || error == EINPROGRESS || error == EINTR
              ? QStringLiteral("the Wayland compositor at %1 takes no connection (waited %2 s)")
                    .arg(where)
                    .arg(boundMs / 1000.0)
              : QStringLiteral("no Wayland compositor listens at %1 (%2)")
                    .arg(where, QString::fromLocal8Bit(std::strerror(error)));
  } else {
    // One round trip, as every client's first: wl_display (object 1) is
    // asked to sync (request 0) with a new callback (object 2); a
    // compositor answers with the callback's event. Words in the host's
    // order, the message's size in the upper half of the second.
    const quint32 sync[3] = {1, (12u << 16) | 0u, 2};
    char answer[8];
    const int left = int(std::max<qint64>(0, boundMs - waited.elapsed()));
    if (::send(fd, sync, sizeof sync, MSG_NOSIGNAL) != qint64(sizeof sync))
      why = QStringLiteral("the Wayland compositor at %1 closed the connection").arg(where);
    else if (!readableWithin(fd, left))
      why = process::terminationRequested()
                ? kToldToQuit
                : QStringLiteral("the Wayland compositor at %1 does not answer (waited %2 s)")
                      .arg(where)
                      .arg(boundMs / 1000.0);
    else if (::recv(fd, answer, sizeof answer, MSG_WAITALL) != qint64(sizeof answer))
      why = QStringLiteral("the Wayland compositor at %1 closed the connection").arg(where);
  }
  ::close(fd);
  return why;
}

namespace {

// The platform check's program: in Contents/Helpers of the bundle whose
// Contents/Frameworks holds this library.
QString platformCheckProgram() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&whyPlatformCannotStart), &info) == 0 || !info.dli_fname) return {};
  return QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
                         QStringLiteral("/../Helpers/tvplatformcheck"));
}

// A child's end, waited for on a thread of its own without reaping it, so
// its process id stays its own until the waiter reaps it: the waiter once
// it answered in time, else the thread, once the child killed ends (a
// driver may hold it).
struct ChildEnd {
  std::mutex mutex;
  bool ended = false, leftBehind = false;
  int done[2] = {-1, -1};
  ~ChildEnd() {
    for (const int fd : done)
      if (fd >= 0) ::close(fd);
  }
};

}  // namespace

QString whyPlatformCannotStart(const QByteArray& entry, int boundMs) {
  const qsizetype colon = entry.indexOf(':');
  const QByteArray name = colon < 0 ? entry : entry.left(colon);
  const QString what = QStringLiteral("Qt's platform \"%1\"").arg(tv::forLog(QString::fromLocal8Bit(name)));
  if (process::terminationRequested()) return kToldToQuit;
  const QString program = platformCheckProgram();
  const QByteArray path = QFile::encodeName(program);
  if (program.isEmpty() || ::access(path.constData(), X_OK) != 0)
    return QStringLiteral("whether %1 can start cannot be tried: %2 is missing")
        .arg(what, program.isEmpty() ? QStringLiteral("the platform check") : tv::forLog(program));

  // Its arguments and environment, made before the child exists. Input
  // devices are left alone and linuxfb keeps the console's text mode: none
  // of it decides whether the platform starts.
  const QByteArray parent = QByteArray::number(::getpid());
  const QByteArray platform = name == "linuxfb" ? entry + ":nographicsmodeswitch" : entry;
  const QByteArray flag = "-platform";
  char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(parent.constData()),
                        const_cast<char*>(flag.constData()), const_cast<char*>(platform.constData()), nullptr};
  QList<QByteArray> environment;
  for (char** e = environ; e && *e; ++e) {
    const QByteArray variable(*e);
    if (variable.startsWith("QT_QPA_PLATFORM=") || variable.startsWith("QT_QPA_EGLFS_DISABLE_INPUT=") ||
        variable.startsWith("QT_QPA_FB_DISABLE_INPUT="))
      continue;
    environment.append(variable);
  }
  environment << "QT_QPA_EGLFS_DISABLE_INPUT=1" << "QT_QPA_FB_DISABLE_INPUT=1";
  std::vector<char*> envp;
  for (QByteArray& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int report[2] = {-1, -1};
  const auto end = std::make_shared<ChildEnd>();
  if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(end->done, O_CLOEXEC | O_NONBLOCK) != 0) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    for (const int fd : report)
      if (fd >= 0) ::close(fd);
    return QStringLiteral("whether %1 can start cannot be tried: no pipe can be made: %2").arg(what, why);
  }
  // Nothing of this process but the report goes to the child: no terminal
  // (eglfs and linuxfb take a terminal's keyboard), no descriptor another
  // start handed us, default signal handling.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, report[1], 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  // posix_spawn starts the program at once, as this process has threads.
  const int spawned = ::posix_spawn(&child, path.constData(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(report[1]);
  if (spawned != 0) {
    ::close(report[0]);
    return QStringLiteral("whether %1 can start cannot be tried: %2 does not run: %3")
        .arg(what, tv::forLog(program), QString::fromLocal8Bit(std::strerror(spawned)));
  }
  std::thread([end, child] {
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
      std::unique_lock lock(end->mutex);
      if (end->leftBehind) {
        lock.unlock();
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
      }
      end->ended = true;
    }
    [[maybe_unused]] const ssize_t n = ::write(end->done[1], "", 1);
  }).detach();
  if (!readableWithin(end->done[0], boundMs)) {
    std::unique_lock lock(end->mutex);
    if (!end->ended) {
      ::kill(child, SIGKILL);
      end->leftBehind = true;
      lock.unlock();
      ::close(report[0]);
      if (process::terminationRequested()) return kToldToQuit;
      return QStringLiteral("%1 does not start within %2 s").arg(what).arg(boundMs / 1000.0);
    }
  }
  int status = 0;
  pid_t reaped = -1;
  while ((reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  // What it said: one line, written before it ended. Its word, not its
  // status, tells that it started: a process that ignores SIGCHLD (as it
  // may have been started) has its children reaped for it.
  QByteArray said;
  char buffer[512];
  for (ssize_t n; said.size() < 4096 && (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    said.append(buffer, n);
  }
  ::close(report[0]);
  const QByteArray line = said.left(said.indexOf('\n')).trimmed();
  if (line == "started") return {};
  QString why = QString::fromLocal8Bit(line);
  if (why.isEmpty() && reaped != child)
    why = QStringLiteral("it ended without a word");
  else if (why.isEmpty() && WIFSIGNALED(status))
    why = QStringLiteral("it ended by SIG%1").arg(QLatin1String(sigabbrev_np(WTERMSIG(status))));
  else if (why.isEmpty())
    why = QStringLiteral("it ended with status %1").arg(WEXITSTATUS(status));
  constexpr qsizetype kLongest = 200;
  if (why.size() > kLongest) why = why.left(kLongest) + QStringLiteral("...");
  return QStringLiteral("%1 cannot start here (%2)").arg(what, tv::forLog(why));
}

qsizetype platformArgument(const std::vector<char*>& arguments) {
  qsizetype found = -1;
  for (size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (!arguments[i]) break;
    const char* option = arguments[i];
    if (std::strcmp(option, "-platform") != 0 && std::strcmp(option, "--platform") != 0) continue;
    if (!arguments[i + 1]) break;
    found = qsizetype(++i);
  }
  return found;
}

Prepared prepareStart(const char* program, bool placesWindows, std::vector<char*>* arguments) {
  Displays displays = current();
  // Qt takes a platform named on the command line over QT_QPA_PLATFORM:
  // that is the name to judge.
  const qsizetype given = arguments ? platformArgument(*arguments) : -1;
  if (given >= 0) {
    displays.chosen = (*arguments)[size_t(given)];
    displays.chosenBy = QStringLiteral("-platform");
  }
  const Start start = choose(displays, placesWindows);
  // What the probes found no longer matters.
  if (process::terminationRequested()) return Prepared::ToldToQuit;
  if (!start.missing.isEmpty()) {
    std::fprintf(stderr, "%s: cannot start: %s\n", program, qPrintable(start.missing));
    return Prepared::CannotStart;
  }
  if (!start.note.isEmpty()) std::fprintf(stderr, "%s: %s\n", program, qPrintable(start.note));
  if (start.platform.isEmpty()) return Prepared::Ready;
  static QByteArray name;
  if (given >= 0) {
    name = start.platform;
    (*arguments)[size_t(given)] = name.data();
    return Prepared::Ready;
  }
  if (start.platform == "offscreen" || !arguments) {
    qputenv("QT_QPA_PLATFORM", start.platform);
    return Prepared::Ready;
  }
  // For Qt alone: programs started from here choose their own.
  static QByteArray flag("-platform");
  name = start.platform;
  arguments->insert(arguments->begin() + std::min<std::ptrdiff_t>(1, std::ssize(*arguments)), {flag.data(), name.data()});
  return Prepared::Ready;
}

QStringList platformPluginFolders() {
  QStringList folders;
  // Qt looks here first, then in each library path's "platforms".
  if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) folders.append(own);
  for (const QString& path : QCoreApplication::libraryPaths()) {
    const QString folder = path + QStringLiteral("/platforms");
    if (!folders.contains(folder)) folders.append(folder);
  }
  return folders;
}

QStringList platformPluginKeys(const QStringList& folders) {
  QStringList found;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable)) {
      if (!QLibrary::isLibrary(name)) continue;
      QPluginLoader loader(dir.filePath(name));
      const QJsonObject meta = loader.metaData();
      if (!meta.value(QStringLiteral("IID")).toString().startsWith(QLatin1String(kPlatformInterface))) continue;
      const QJsonArray keys = meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
      for (const QJsonValue& k : keys)
        if (const QString key = k.toString().toLower(); !key.isEmpty() && !found.contains(key)) found.append(key);
    }
  }
  return found;
}

bool isWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool isXwayland() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  // Xwayland names its outputs XWAYLAND0, XWAYLAND1...
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
#if TV_HAVE_XCB
  // ... and from version 23 on has an extension of that name.
  static xcb_connection_t* asked = nullptr;
  static bool answer = false;
  xcb_connection_t* c = x11::connection();
  if (!c) return false;
  if (c != asked) {
    static const char kName[] = "XWAYLAND";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(kName), kName), nullptr);
    answer = reply && reply->present;
    std::free(reply);
    asked = c;
  }
  return answer;
#else
  return false;
#endif
}

bool pointerReadable() { return !isWayland() && !isXwayland(); }

}  // namespace tv::session

#if TV_HAVE_XCB
// Qt's own X connection is made with the application object (its platform
// before the routines it runs at its start): the probe's can go.
static void letTheXProbeGo() { tv::session::hold(nullptr); }
Q_COREAPP_STARTUP_FUNCTION(letTheXProbeGo)
#endif
