// The single-instance socket under attack: a shared folder made by another
// user, a server of another user, many held connections, no descriptors left,
// and hand-overs of every length.
#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Handover = tv::SingleInstance::Handover;

// Sets (or, with a null value, removes) environment variables while alive.
class Environment {
 public:
  explicit Environment(const QList<std::pair<const char*, QByteArray>>& values) {
    for (const auto& [name, value] : values) {
      saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  ~Environment() {
    for (const Saved& s : saved_) {
      if (s.was)
        qputenv(s.name, s.value);
      else
        qunsetenv(s.name);
    }
  }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool was;
  };
  QList<Saved> saved_;
};

mode_t modeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

// A thread joined when the test leaves its scope, by a failed assertion's
// return too (a joinable thread's destruction would end the whole binary);
// `stop` first lets a thread that waits long end at once.
class JoinedThread {
 public:
  explicit JoinedThread(std::function<void()> body, std::function<void()> stop = {})
      : stop_(std::move(stop)), thread_(std::move(body)) {}
  ~JoinedThread() {
    if (!thread_.joinable()) return;
    if (stop_) stop_();
    thread_.join();
  }
  void join() { thread_.join(); }

 private:
  std::function<void()> stop_;
  std::thread thread_;
};

// Whether `fd` has something to read (a connection to accept) within `ms`.
bool readableWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
}

// Hands over on another thread while this one serves.
Handover handOverOffThread(const tv::SingleInstance& client, const QStringList& args, QString* why = nullptr) {
  std::atomic<int> result{-1};
  QString reason;
  std::thread t([&] { result = static_cast<int>(client.handOver(args, tvtest::kPatienceMs, &reason)); });
  EXPECT_TRUE(tvtest::waitFor([&] { return result.load() >= 0; }));
  t.join();
  if (why) *why = reason;
  return static_cast<Handover>(result.load());
}

}  // namespace

namespace {

// The folders a start without XDG_RUNTIME_DIR chooses from: the shared
// temporary folder, else a private fallback in the cache folder.
struct SharedPlaces {
  QTemporaryDir tmp, cache, elsewhere, run;
  Environment env{{{"XDG_RUNTIME_DIR", QByteArray()},
                   {"TALLYVANE_RUN_ROOT", QFile::encodeName(run.path())},
                   {"TMPDIR", QFile::encodeName(tmp.path())},
                   {"XDG_CACHE_HOME", QFile::encodeName(cache.path())}}};
  const QString shared = tmp.path() + QStringLiteral("/tallyvane-%1").arg(::getuid());
  const QString fallback = cache.path() + "/tallyvane-runtime";
  const QByteArray sharedName = QFile::encodeName(shared);

  struct Case {
    const char* name;
    std::function<void()> prepare;
    QString expected;
  };
  // The shared folder made as the case says; the instance's socket goes in
  // the folder expected, private.
  void expectChosen(const Case& c) const {
    SCOPED_TRACE(c.name);
    QDir(shared).removeRecursively();
    QFile::remove(shared);
    c.prepare();
    const QString folder = tv::SingleInstance::runtimeFolder();
    EXPECT_EQ(folder, c.expected);
    EXPECT_EQ(modeOf(folder), 0700u);
    if (c.expected == shared + "/tallyvane") {
      EXPECT_EQ(modeOf(shared), 0700u);
    }
    const tv::SingleInstance instance("folder-test");
    EXPECT_TRUE(instance.socketPath().startsWith(c.expected + "/"));
  }
};

}  // namespace

// Without a runtime folder the shared temporary folder is used only when it is
// the user's own; a link leads to a private fallback.
TEST(InstanceSocket, TheFolderIsTheUsersOwn) {
  SharedPlaces places;
  const QString& shared = places.shared;
  const QString& fallback = places.fallback;
  const QByteArray& s = places.sharedName;
  const SharedPlaces::Case cases[] = {
      {"missing", [] {}, shared + "/tallyvane"},
      {"ours but open to all", [&] { ::mkdir(s.constData(), 0777), ::chmod(s.constData(), 0777); }, shared + "/tallyvane"},
      {"a link to a folder of ours", [&] { QFile::link(places.elsewhere.path(), shared); }, fallback},
  };
  for (const SharedPlaces::Case& c : cases) places.expectChosen(c);
  // Nowhere private at all: no socket, and a reason.
  QDir(shared).removeRecursively();
  QFile::remove(shared);
  QFile::link(places.elsewhere.path(), shared);
  QDir(fallback).removeRecursively();
  QFile::link(places.elsewhere.path(), fallback);
  QString why;
  EXPECT_TRUE(tv::SingleInstance::runtimeFolder(&why).isEmpty());
  EXPECT_TRUE(why.contains("is not a folder")) << why.toStdString();
  tv::SingleInstance none("folder-test");
  EXPECT_FALSE(none.listen());
  EXPECT_EQ(none.handOver({"tallyvane://x"}), Handover::Refused);
}

// Only root can make the shared folder another user's.
TEST(InstanceSocket, ASharedFolderOfAnotherUserLeadsToTheFallback) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the shared folder to another user";
  SharedPlaces places;
  const QByteArray& s = places.sharedName;
  places.expectChosen({"made by another user",
                       [&] {
                         ::mkdir(s.constData(), 0777);
                         ::chmod(s.constData(), 0777);
                         ASSERT_EQ(::chown(s.constData(), 65534, 65534), 0);
                       },
                       places.fallback});
}

namespace {

// The login manager's session folder under a /run of the test's own, and
// the shared temporary folder a start falls back to.
struct SessionPlaces {
  QTemporaryDir tmp, cache, run, elsewhere;
  const QString session = run.path() + QStringLiteral("/user/%1").arg(::getuid());
  const QString shared = tmp.path() + QStringLiteral("/tallyvane-%1/tallyvane").arg(::getuid());
  const QByteArray folder = QFile::encodeName(session);

  struct Case {
    const char* name;
    QByteArray runtimeVariable;  // null: unset
    std::function<void()> prepare;
    QString expected;
  };
  void expectChosen(const Case& c) const {
    SCOPED_TRACE(c.name);
    QDir(run.path() + "/user").removeRecursively();
    QDir().mkpath(run.path() + "/user");
    QDir(tmp.path()).removeRecursively();
    QDir().mkpath(tmp.path());
    c.prepare();
    Environment env({{"XDG_RUNTIME_DIR", c.runtimeVariable},
                     {"TALLYVANE_RUN_ROOT", QFile::encodeName(run.path())},
                     {"TMPDIR", QFile::encodeName(tmp.path())},
                     {"XDG_CACHE_HOME", QFile::encodeName(cache.path())}});
    EXPECT_EQ(tv::SingleInstance::runtimeFolder(), c.expected);
  }
};

}  // namespace

// A command started without XDG_RUNTIME_DIR (cron, ssh) finds the instance a
// session started in the login manager's /run/user/<uid>, but only where that
// folder is the user's own real folder closed to group and others; anything
// else keeps the shared temporary folder.
TEST(InstanceSocket, WithoutRuntimeVariableTheSessionFolderIsUsedWhenPrivate) {
  SessionPlaces places;
  const QString& session = places.session;
  const QString& shared = places.shared;
  const QByteArray& folder = places.folder;
  const QByteArray missing = QFile::encodeName(places.tmp.path() + "/no-such-folder");
  const SessionPlaces::Case cases[] = {
      {"private session folder", QByteArray(), [&] { ::mkdir(folder.constData(), 0700); }, session + "/tallyvane"},
      {"variable names a missing folder", missing, [&] { ::mkdir(folder.constData(), 0700); },
       session + "/tallyvane"},
      {"no session folder", QByteArray(), [] {}, shared},
      {"open to others", QByteArray(), [&] { ::mkdir(folder.constData(), 0755), ::chmod(folder.constData(), 0755); },
       shared},
      {"a link to a private folder", QByteArray(),
       [&] {
         ::chmod(QFile::encodeName(places.elsewhere.path()).constData(), 0700);
         QFile::link(places.elsewhere.path(), session);
       },
       shared},
  };
  for (const SessionPlaces::Case& c : cases) places.expectChosen(c);
  // With the variable set, its folder wins over the session folder.
  QTemporaryDir own;
  QDir().mkpath(session);
  ::chmod(folder.constData(), 0700);
  Environment env({{"XDG_RUNTIME_DIR", QFile::encodeName(own.path())},
                   {"TALLYVANE_RUN_ROOT", QFile::encodeName(places.run.path())}});
  EXPECT_EQ(tv::SingleInstance::runtimeFolder(), own.path() + "/tallyvane");
}

// Only root can make the session folder another user's.
TEST(InstanceSocket, ASessionFolderOfAnotherUserIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the session folder to another user";
  SessionPlaces places;
  const QByteArray& folder = places.folder;
  places.expectChosen({"another user's", QByteArray(),
                       [&] {
                         ::mkdir(folder.constData(), 0700);
                         ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
                       },
                       places.shared});
}

// A start must not hand an authorisation URL to a server of another user.
TEST(InstanceSocket, AServerOfAnotherUserGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const tv::SingleInstance client("foreign-instance");
  const QByteArray path = QFile::encodeName(client.socketPath());
  ::unlink(path.constData());
  int ready[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(heard), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.constData(), sizeof a.sun_path - 1);
    // Bound by root, listening as the other user: the credentials are the listener's.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0) ::_exit(4);
    (void)::write(ready[1], "L", 1);
    const int c = ::accept(fd, nullptr, nullptr);
    timeval tv{1, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buffer[256];
    const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
    (void)::send(c, "ok\n", 3, MSG_NOSIGNAL);
    const char got = n > 0 ? 'Y' : 'N';
    (void)::write(heard[1], &got, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  QString why;
  EXPECT_EQ(client.handOver({"tallyvane://auth?code=secret"}, tvtest::kPatienceMs, &why), Handover::Refused);
  EXPECT_TRUE(why.contains("another user")) << why.toStdString();
  ASSERT_EQ(::read(heard[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'N') << "the other user's server received bytes";
  ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], heard[0], heard[1]}) ::close(fd);
  ::unlink(path.constData());
}

// The inodes of the sockets this process holds open.
static QSet<QByteArray> openSockets() {
  QSet<QByteArray> out;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    const QByteArray path = QFile::encodeName(fds.filePath(name));
    const ssize_t len = ::readlink(path.constData(), target, sizeof target - 1);
    if (len > 8 && std::strncmp(target, "socket:[", 8) == 0) out.insert(QByteArray(target + 8, int(len) - 9));
  }
  return out;
}

// Whether the local socket of that inode is connected (state 3 in /proc/net/unix):
// a client's connection waits in the listener's backlog from then on.
static bool isConnectedSocket(const QByteArray& inode) {
  QFile table(QStringLiteral("/proc/net/unix"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() >= 7 && f[6] == inode) return f[5] == "03";
  }
  return false;
}

// Held connections, no descriptors left and long hand-overs: the listener stays,
// every later start is heard or told why not.
TEST(InstanceSocket, TheListenerOutlastsHeldConnectionsAndMissingDescriptors) {
  tv::process::raiseDescriptorLimit();
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const int held = static_cast<int>(std::min<rlim_t>(1100, limit.rlim_cur - 200));
  tv::SingleInstance first("held-instance");
  ASSERT_TRUE(first.listen());
  QStringList received;
  QObject::connect(&first, &tv::SingleInstance::messageReceived, [&](const QStringList& a) { received = a; });

  std::vector<int> fds;
  std::atomic<bool> connected{false};
  JoinedThread holder([&] {
    const QByteArray p = QFile::encodeName(first.socketPath());
    for (int i = 0; i < held; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) fds.push_back(fd);
      else ::close(fd);
    }
    connected = true;
  });
  ASSERT_TRUE(tvtest::waitFor([&] { return connected.load(); }, 30000));
  holder.join();
  EXPECT_EQ(static_cast<int>(fds.size()), held);
  tvtest::spin(50);
  EXPECT_LE(first.connectionCount(), tv::SingleInstance::kMaxConnections);

  // An authorisation URL of 40,000 characters still arrives.
  const QString url = "tallyvane://auth?code=" + QString(40000, QLatin1Char('a'));
  const tv::SingleInstance later("held-instance");
  EXPECT_EQ(handOverOffThread(later, {url}), Handover::Delivered);
  EXPECT_EQ(received, QStringList{url});
  for (int fd : fds) ::close(fd);

  // Past the limit: refused, with the reason.
  QString why;
  EXPECT_EQ(handOverOffThread(later, QStringList(6, QString(100000, QLatin1Char('b'))), &why), Handover::Refused);
  EXPECT_TRUE(why.contains("longer than")) << why.toStdString();

  // No descriptors for a while: one log line, and the waiting start is heard after.
  tvtest::LogCapture log;
  std::atomic<int> result{-1};
  const QSet<QByteArray> socketsBefore = openSockets();
  JoinedThread waiting([&] { result = static_cast<int>(later.handOver({"tallyvane://late"}, tvtest::kPatienceMs)); });
  // Wait for the start's connection without running the event loop, so
  // nothing accepts it: it waits in the backlog while the descriptors are
  // gone. Fixed pauses were too short for a thread that ran late.
  auto connectedStart = [&] {
    for (const QByteArray& inode : openSockets() - socketsBefore)
      if (isConnectedSocket(inode)) return true;
    return false;
  };
  for (int i = 0; i < tvtest::kPatienceMs / 5 && !connectedStart(); ++i) ::usleep(5000);
  ASSERT_TRUE(connectedStart()) << "the waiting start never connected";
  {
    tvtest::NoFreeDescriptors exhausted;
    tvtest::spin(400);
  }
  ASSERT_TRUE(tvtest::waitFor([&] { return result.load() >= 0; }));
  waiting.join();
  EXPECT_EQ(static_cast<Handover>(result.load()), Handover::Delivered);
  EXPECT_EQ(received, QStringList{"tallyvane://late"});
  EXPECT_EQ(log.lines().filter("Out of file descriptors").size(), 1);
}

// A running instance that takes the connection and never answers (stopped,
// busy): a termination signal ends the waiting start's hand-over at once,
// however long the start would have waited.
TEST(InstanceSocket, ATerminationSignalEndsAHandOverNobodyAnswers) {
  const tv::SingleInstance later("silent-instance");
  ASSERT_FALSE(later.socketPath().isEmpty());
  QFile::remove(later.socketPath());
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, QFile::encodeName(later.socketPath()).constData(), sizeof a.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(server, 4), 0);

  std::atomic<int> result{-1};
  // The flag is down again however the test ends.
  struct TerminationCleared {
    ~TerminationCleared() { tv::process::setTerminationRequested(false); }
  } cleared;
  // Far longer than the test waits: only the signal can end it in time.
  JoinedThread waiting([&] { result = static_cast<int>(later.handOver({"tallyvane://x"}, 20 * tvtest::kPatienceMs)); },
                       [] { tv::process::setTerminationRequested(true); });
  // Its connection sits in the backlog: it waits for an answer now.
  ASSERT_TRUE(readableWithin(server, tvtest::kPatienceMs)) << "the waiting start never connected";
  const int peer = ::accept(server, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  tv::process::setTerminationRequested(true);
  const bool ended = tvtest::waitFor([&] { return result.load() >= 0; });
  tv::process::setTerminationRequested(false);
  if (!ended) ::shutdown(peer, SHUT_RDWR);  // lets the thread go before the test fails
  waiting.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(static_cast<Handover>(result.load()), Handover::NoAnswer);
  ::close(peer);
  ::close(server);
  QFile::remove(later.socketPath());
}
