#include "platform/ipc/LocalService.h"
#include "tests/readings/ReadingsSupport.h"
#include "tests/support/BinaryPlist.h"

#include <QElapsedTimer>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tv::ipc::Client;
using tv::ipc::Server;

// Runs `fn` on another thread while the event loop (and the server) runs.
template <typename F>
auto offThread(F fn) {
  auto future = std::async(std::launch::async, fn);
  EXPECT_TRUE(tvtest::waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return future.get();
}

struct CallResult {
  bool ok = false;
  QVariant reply;
  QString error;
};

CallResult callOnce(const QString& path, const QString& method, double timeout = tvtest::kPatienceMs / 1000.0) {
  return offThread([=] {
    CallResult r;
    Client c;
    if (!c.connect(path, timeout, &r.error)) return r;
    r.ok = c.call(method, timeout, &r.reply, &r.error);
    return r;
  });
}

// A socket that listens and never answers, as a stopped service would.
int silentListener(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(::listen(fd, 4), 0);
  return fd;
}

Server::Handler echo() {
  return [](const QString& method, const QVariantMap&) -> QVariant {
    if (method == QLatin1String("hello")) return QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("two")}};
    return {};
  };
}

TEST(LocalService, RequestAndReplyOnADeepPath) {
  QTemporaryDir dir;
  // Deeper than a socket address can hold.
  const QString path = dir.path() + QStringLiteral("/") + QString(60, QLatin1Char('d')) + QStringLiteral("/Group Containers/") +
                       QStringLiteral("Q7WZ4KRDX2.com.brantholm/Q7WZ4KRDX2.com.brantholm.vkmsmchelper3");
  ASSERT_GT(path.toUtf8().size(), 108);
  Server server(echo());
  QString error;
  ASSERT_TRUE(server.listen(path, &error)) << qPrintable(error);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CallResult r = callOnce(path, QStringLiteral("hello"));
  ASSERT_TRUE(r.ok) << qPrintable(r.error);
  EXPECT_EQ(r.reply.toMap().value(QStringLiteral("b")), QStringLiteral("two"));
  EXPECT_TRUE(callOnce(path, QStringLiteral("ping")).ok);

  // An unknown method is an error answer; the connection stays usable.
  const auto both = offThread([&] {
    Client c;
    std::pair<bool, bool> out{false, false};
    const double patience = tvtest::kPatienceMs / 1000.0;
    if (!c.connect(path, patience, nullptr)) return out;
    QVariant v;
    QString e;
    out.first = c.call(QStringLiteral("nope"), patience, &v, &e);
    out.second = c.call(QStringLiteral("hello"), patience, &v, &e) && c.peerPid() == ::getpid();
    return out;
  });
  EXPECT_FALSE(both.first);
  EXPECT_TRUE(both.second);
}

TEST(LocalService, OneServerPerPathAndStaleSocketsOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("svc"));
  Server first(echo()), second(echo());
  ASSERT_TRUE(first.listen(path, nullptr));
  QString error;
  EXPECT_FALSE(second.listen(path, &error));
  EXPECT_TRUE(error.startsWith(QLatin1String("another instance")));
  first.close();
  EXPECT_FALSE(QFile::exists(path));

  // A socket left by a server that died is replaced.
  ::close(silentListener(path));
  ASSERT_TRUE(QFileInfo(path).exists());
  ASSERT_TRUE(second.listen(path, &error)) << qPrintable(error);
  EXPECT_TRUE(callOnce(path, QStringLiteral("ping")).ok);
  second.close();

  // Anything else at the path is left alone.
  tvtest::writeFile(path, "precious");
  EXPECT_FALSE(second.listen(path, &error));
  EXPECT_EQ(tvtest::readFile(path), QByteArray("precious"));
}

TEST(LocalService, AServiceThatDoesNotAnswerTimesOut) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("silent"));
  const int fd = silentListener(path);
  // It answers, but only after kLateMs: a call that ignored its 0.3 s deadline
  // would get that answer, and would take kLateMs, however idle the machine.
  static constexpr int kLateMs = 20000;
  std::promise<void> done;
  std::thread late([fd, finished = done.get_future()] {
    const int peer = ::accept(fd, nullptr, nullptr);
    if (peer < 0) return;
    if (finished.wait_for(std::chrono::milliseconds(kLateMs)) == std::future_status::timeout) {
      // A fresh client's first call has id 1.
      const QByteArray answer =
          tv::ipc::encodeMessage({{QStringLiteral("id"), 1}, {QStringLiteral("reply"), QStringLiteral("late")}});
      (void)!::send(peer, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    }
    ::close(peer);
  });
  const auto r = offThread([&] {
    CallResult out;
    Client c;
    if (!c.connect(path, 0.5, &out.error)) return out;
    QElapsedTimer t;
    t.start();
    out.ok = c.call(QStringLiteral("ping"), 0.3, &out.reply, &out.error);
    out.reply = t.elapsed();
    out.ok = out.ok || c.isConnected();  // a failed call ends the connection
    return out;
  });
  done.set_value();
  late.join();
  ::close(fd);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, QStringLiteral("timed out"));
  EXPECT_GE(r.reply.toInt(), 250);
  // Half the answer's delay: over 30 times the deadline, room for a loaded machine.
  EXPECT_LT(r.reply.toInt(), kLateMs / 2);
  EXPECT_FALSE(callOnce(dir.filePath(QStringLiteral("nothing")), QStringLiteral("ping"), 0.2).ok);
}

TEST(LocalService, MalformedOrHugeFramesCloseOnlyThatConnection) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("svc"));
  Server server(echo());
  ASSERT_TRUE(server.listen(path, nullptr));
  // A request nested 60,000 levels deep (about 900 KB) overflowed the stack.
  const QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(60000) +
                          QByteArray("</array>").repeated(60000) + "</plist>";
  const quint32 n = quint32(deep.size());
  const char header[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  const QByteArray deepFrame = QByteArray(header, 4) + deep;
  const auto closes = [&](const QByteArray& junk) {
    return offThread([&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      for (qsizetype at = 0; at < junk.size();) {
        const ssize_t sent = ::send(fd, junk.constData() + at, static_cast<size_t>(junk.size() - at), MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += sent;
      }
      char c;
      timeval tv{tvtest::kPatienceMs / 1000, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      const ssize_t n = ::recv(fd, &c, 1, 0);
      ::close(fd);
      return n == 0;
    });
  };
  for (const QByteArray& junk : {QByteArray("\x00\x00\x00\x05hello", 9), QByteArray("\x7f\xff\xff\xff", 4), deepFrame})
    EXPECT_TRUE(closes(junk));
  // Binary requests the reader could not read whole took gigabytes or
  // overflowed the stack.
  tvtest::expectEachRefusedAtOnce([&](const tvtest::HostileList& h) {
    const quint32 size = quint32(h.bytes.size());
    const char length[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return closes(QByteArray(length, 4) + h.bytes);
  });
  EXPECT_TRUE(callOnce(path, QStringLiteral("hello")).ok);
}

TEST(LocalService, AnotherUsersProcessGetsNoAnswer) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  QTemporaryDir dir;
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  const QString path = dir.filePath(QStringLiteral("svc"));
  Server server(echo());
  ASSERT_TRUE(server.listen(path, nullptr));
  ::chmod(QFile::encodeName(path).constData(), 0666);  // only the peer check stands
  const QByteArray p = QFile::encodeName(path);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(4);
    const QByteArray ping = tv::ipc::encodeMessage({{QStringLiteral("method"), QStringLiteral("ping")}, {QStringLiteral("id"), 1}});
    ::send(fd, ping.constData(), static_cast<size_t>(ping.size()), MSG_NOSIGNAL);
    char c;
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::_exit(::recv(fd, &c, 1, 0) > 0 ? 5 : 0);  // closed (or reset) without an answer
  }
  int status = -1;
  ASSERT_TRUE(tvtest::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

int connectRaw(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

}  // namespace

// Clients of the same user that misbehave: requests pipelined and never read,
// a request dripped a byte at a time, and no descriptors left to accept with.
TEST(LocalService, MisbehavingClientsCostBoundedMemoryAndTime) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("svc"));
  const QString big(32 * 1024, QLatin1Char('x'));
  Server server([&](const QString&, const QVariantMap&) -> QVariant { return big; });
  server.setFrameTimeout(0.3);
  ASSERT_TRUE(server.listen(path, nullptr));

  // 300 requests whose replies, about 10 MB,
  // are never read: the connection goes once they pass the bound.
  const int greedy = connectRaw(path);
  ASSERT_TRUE(tvtest::waitFor([&] { return server.connectionCount() == 1; }));
  const QByteArray request = tv::ipc::encodeMessage({{QStringLiteral("method"), QStringLiteral("big")}, {QStringLiteral("id"), 1}});
  std::thread sender([&] {
    for (int i = 0; i < 300; ++i)
      if (::send(greedy, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) <= 0) break;
  });
  EXPECT_TRUE(tvtest::waitFor([&] { return server.connectionCount() == 0; })) << "replies queue without bound";
  ::shutdown(greedy, SHUT_RDWR);
  sender.join();
  ::close(greedy);

  // Half a header, then a byte now and then: dropped once the frame is overdue.
  const int drip = connectRaw(path);
  ASSERT_TRUE(tvtest::waitFor([&] { return server.connectionCount() == 1; }));
  ::send(drip, "\x00", 1, MSG_NOSIGNAL);
  QElapsedTimer t;
  t.start();
  while (server.connectionCount() > 0 && t.elapsed() < tvtest::kPatienceMs) {
    tvtest::spin(100);
    ::send(drip, "\x00", 1, MSG_NOSIGNAL);
  }
  EXPECT_EQ(server.connectionCount(), 0) << "a dripping client stays forever";
  ::close(drip);

  // Out of descriptors: one log line, no busy loop, and the waiting client is
  // served once descriptors are free again.
  tvtest::LogCapture log;
  const int waiting = connectRaw(path);
  {
    tvtest::NoFreeDescriptors exhausted;
    const qint64 cpu = tvtest::threadCpuMs();
    tvtest::spin(500);
    EXPECT_LT(tvtest::threadCpuMs() - cpu, 250) << "the accept loop spins";
  }
  EXPECT_EQ(log.lines().filter("Out of file descriptors").size(), 1);
  const QByteArray ping = tv::ipc::encodeMessage({{QStringLiteral("method"), QStringLiteral("ping")}, {QStringLiteral("id"), 1}});
  ::send(waiting, ping.constData(), static_cast<size_t>(ping.size()), MSG_NOSIGNAL);
  EXPECT_TRUE(tvtest::waitFor([&] { return server.connectionCount() == 1; }));
  ::close(waiting);
  EXPECT_TRUE(callOnce(path, QStringLiteral("ping")).ok);
}

TEST(LocalService, ConnectionHandlersRunOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("svc"));
  auto server = std::make_unique<Server>([](const QString&, const QVariantMap&) -> QVariant {
    return QVariantMap{};
  });
  ASSERT_TRUE(server->listen(path, nullptr));
  tv::ipc::Connection conn(path);
  std::atomic<int> invalidated{0}, interrupted{0};
  conn.setInvalidationHandler([&] { ++invalidated; });
  conn.setInterruptionHandler([&] { ++interrupted; });
  EXPECT_FALSE(offThread([&] { return conn.send(QStringLiteral("x"), 1, nullptr, nullptr); }));  // not resumed
  conn.resume();
  EXPECT_TRUE(offThread([&] { return conn.send(QStringLiteral("x"), 1, nullptr, nullptr); }));
  // The service goes away while the connection is in use.
  server.reset();
  EXPECT_FALSE(offThread([&] { return conn.send(QStringLiteral("x"), 1, nullptr, nullptr); }));
  EXPECT_EQ(interrupted, 1);
  conn.invalidate();
  conn.invalidate();
  EXPECT_EQ(invalidated, 1);
  EXPECT_FALSE(offThread([&] { return conn.send(QStringLiteral("x"), 1, nullptr, nullptr); }));
}

}  // namespace
