// A platform name no Qt plugin has (a typo, a plugin not installed), or one
// whose plugin cannot start here (eglfs without a DRM device, linuxfb without
// a frame buffer, offscreen with a configuration file that is not there),
// with an X server that answers: every program with a window says so in one
// line and runs on X11. Qt aborted (status 134) in each.
#include "platform/gui/Session.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The programs with a window, and how each shows that Qt has started.
struct Program {
  QString what;
  QString program;
  QStringList arguments;
  // Whether it runs: its first sign of life once Qt has started.
  std::function<bool(const QByteArray& output)> runs;
  bool quitsOnSignal;    // else killed by it (it catches none)
  bool takesQtsOptions;  // else its own options alone ("-platform" is refused)
};

std::vector<Program> programs(const tvtest::ApplicationRun& run) {
  const QString socket = run.socketPath();
  return {
      {"the application", tvtest::ApplicationRun::executable(), {},
       [socket](const QByteArray&) { return QFileInfo::exists(socket); }, true, true},
      {"a widget", tvtest::binDir() + "/VKM_MEM_WidgetExtension", {"--window"},
       // Its window is up once the event loop hears a signal: one sent now
       // quits it with status 0 whenever it comes.
       [](const QByteArray&) { return true; }, true, false},
      {"the Today host", tvtest::binDir() + "/tvtodayhost", {"vkmCPU"},
       [](const QByteArray& output) { return output.contains("tvtodayhost: showing"); }, false, true},
  };
}

TEST(SessionStartX11, APlatformNameNothingKnowsIsSaidAndTheStartRunsOnX11) {
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  const tvtest::ApplicationRun run;
  // The name in the environment, or on the command line, which Qt takes
  // over the environment's, and why it cannot start.
  const struct {
    QString source;
    QString chosen;
    QString environment;
    QString why;
  } names[] = {
      {"QT_QPA_PLATFORM", "nonesuch", "nonesuch", "no Qt platform plugin \"nonesuch\" is installed"},
      {"QT_QPA_PLATFORM", "NoneSuch;", "NoneSuch;", "no Qt platform plugin \"nonesuch\" is installed"},
      {"-platform", "nonesuch", "xcb", "no Qt platform plugin \"nonesuch\" is installed"},
      {"QT_QPA_PLATFORM", "eglfs", "eglfs", "Qt's platform \"eglfs\" cannot start here ("},
      {"QT_QPA_PLATFORM", "linuxfb", "linuxfb", "Qt's platform \"linuxfb\" cannot start here ("},
      {"QT_QPA_PLATFORM", "offscreen:configfile=/nonexistent", "offscreen:configfile=/nonexistent",
       "Qt's platform \"offscreen\" cannot start here (Could not find platform config file /nonexistent)"},
      {"-platform", "eglfs", "xcb", "Qt's platform \"eglfs\" cannot start here ("},
  };
  for (const auto& name : names) {
    // A machine whose console these can start on (a DRM device, a frame
    // buffer) has nothing to say about them.
    if (name.why.contains("cannot start here") &&
        tv::session::whyPlatformCannotStart(name.chosen.toLocal8Bit(), tvtest::kPatienceMs).isEmpty()) {
      std::fprintf(stderr, "%s can start on this machine: not tried\n", qPrintable(name.chosen));
      continue;
    }
    for (const Program& program : programs(run)) {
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
      EXPECT_TRUE(line.contains(QStringLiteral("%1 is \"%2\", but %3").arg(name.source, name.chosen, name.why)))
          << errors.toStdString();
      EXPECT_TRUE(line.endsWith(QLatin1String(": running on X11 (DISPLAY) instead"))) << errors.toStdString();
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

// A Unix socket address: a path, or an abstract name (starting with a NUL).
sockaddr_un addressOf(const QByteArray& name, socklen_t* length) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, name.constData(), std::min(size_t(name.size()), sizeof a.sun_path - 1));
  *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (name.startsWith('\0') ? 0 : 1));
  return a;
}

// An X display of the test's own ("unix:N") that relays every connection to
// the tests' X server and keeps, in their order, what its clients did: a
// connection opened, answered (the server's first bytes reached it), closed.
// What such a server sees is what an X server of its own would: one that
// resets as its last client leaves (as xvfb-run starts Xvfb) resets where
// no connection answered is left open.
class XRelay {
 public:
  enum class Step { Opened, Answered, Closed };
  struct Event {
    Step step;
    int connection;  // 1, 2, ... in the order they were opened
  };

  explicit XRelay(const QString& server) {
    const QString number = server.mid(server.indexOf(':') + 1).section('.', 0, 0);
    target_ = "/tmp/.X11-unix/X" + number.toLatin1();
    for (int n = 4600; n < 5100 && listening_ < 0; ++n) {
      if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      socklen_t length = 0;
      const sockaddr_un a = addressOf(QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(n), &length);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0 && ::listen(fd, 16) == 0) {
        listening_ = fd;
        display_ = "unix:" + QByteArray::number(n);
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
    if (listening_ >= 0) accepting_ = std::thread([this] { accept(); });
  }
  ~XRelay() {
    if (listening_ < 0) return;
    ::shutdown(listening_, SHUT_RDWR);
    accepting_.join();
    {
      std::lock_guard lock(mutex_);
      for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : relays_) t.join();
    std::lock_guard lock(mutex_);
    for (const int fd : open_) ::close(fd);
    ::close(listening_);
  }
  XRelay(const XRelay&) = delete;
  XRelay& operator=(const XRelay&) = delete;

  QByteArray display() const { return display_; }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void note(Step step, int connection) {
    std::lock_guard lock(mutex_);
    events_.push_back({step, connection});
  }
  void accept() {
    for (int number = 1;; ++number) {
      const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;  // shut down
      const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      socklen_t length = 0;
      const sockaddr_un a = addressOf(target_, &length);
      if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), length) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        continue;
      }
      note(Step::Opened, number);
      std::lock_guard lock(mutex_);
      open_ << client << server;
      relays_.emplace_back([this, client, server, number] { relay(client, server, number, false); });
      relays_.emplace_back([this, client, server, number] { relay(server, client, number, true); });
    }
  }
  // One direction of a connection, until its end is closed.
  void relay(int from, int to, int connection, bool fromServer) {
    char buffer[65536];
    bool first = true;
    for (;;) {
      const ssize_t n = ::read(from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (fromServer && std::exchange(first, false)) note(Step::Answered, connection);
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::send(to, buffer + done, size_t(n - done), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        done += w;
      }
    }
    if (!fromServer) note(Step::Closed, connection);
    ::shutdown(to, SHUT_WR);
  }

  QByteArray target_, display_;
  int listening_ = -1;
  std::thread accepting_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  QList<int> open_;
  std::vector<std::thread> relays_;
};

// An X server that resets when its last client leaves (Xvfb as xvfb-run
// starts it) refused Qt's connection in 4 of about 290 starts: the start's
// probe of the server had left just before, and the server was resetting.
// No start leaves such a server until Qt has its own connection, and the
// probe's goes once it has.
TEST(SessionStartX11, AnXServerThatResetsWhenItsLastClientLeavesIsNeverLeftDuringAStart) {
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  const tvtest::ApplicationRun run;
  for (const Program& program : programs(run)) {
    SCOPED_TRACE(program.what.toStdString());
    XRelay relay(tvtest::x11Display());
    ASSERT_FALSE(relay.display().isEmpty()) << "no free display number for the test's own socket";
    QProcessEnvironment env = run.environment();
    env.insert("DISPLAY", QString::fromLatin1(relay.display()));
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
      env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program.program, program.arguments);
    ASSERT_TRUE(p.waitForStarted(tvtest::kPatienceMs));
    QByteArray errors, output;
    // Qt's connection is the second one the server answers.
    const auto answered = [&relay] {
      const std::vector<XRelay::Event> events = relay.events();
      return std::count_if(events.begin(), events.end(),
                           [](const XRelay::Event& e) { return e.step == XRelay::Step::Answered; });
    };
    const bool started = tvtest::waitFor([&] {
      errors += p.readAllStandardError();
      output += p.readAllStandardOutput();
      return (answered() >= 2 && program.runs(output)) || p.state() != QProcess::Running;
    });
    EXPECT_TRUE(started) << errors.toStdString();
    ASSERT_EQ(p.state(), QProcess::Running) << "status " << p.exitCode() << ": " << errors.toStdString();
    // The probe's connection goes once the program runs.
    EXPECT_TRUE(tvtest::waitFor([&] {
      const std::vector<XRelay::Event> events = relay.events();
      return std::any_of(events.begin(), events.end(),
                         [](const XRelay::Event& e) { return e.step == XRelay::Step::Closed && e.connection == 1; });
    })) << "the probe's connection is held for good";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
    // Up to Qt's own connection's answer, an answered connection was open
    // from the first answer on.
    int answeredOpen = 0, answers = 0;
    std::vector<bool> isAnswered(8, false);
    for (const XRelay::Event& e : relay.events()) {
      if (answers >= 2) break;
      if (size_t(e.connection) >= isAnswered.size()) isAnswered.resize(size_t(e.connection) + 1, false);
      if (e.step == XRelay::Step::Answered) {
        isAnswered[size_t(e.connection)] = true;
        ++answeredOpen;
        ++answers;
      } else if (e.step == XRelay::Step::Closed && isAnswered[size_t(e.connection)]) {
        EXPECT_GT(--answeredOpen, 0) << "the server was left by every client of the start before Qt's own answered: "
                                        "connection "
                                     << e.connection << " closed";
      }
    }
    EXPECT_EQ(answers, 2) << errors.toStdString();
  }
}

}  // namespace
