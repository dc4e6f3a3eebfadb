/*
 * Carries framed property-list requests from blocking clients to a server that runs on a Qt event
 * loop. Client owns one socket and does one exchange at a time against a deadline; Connection
 * connects a Client on the first send and lets another thread end it; Server accepts peers,
 * gathers bytes until a frame is whole, has the handler answer it and queues the reply. The client
 * side shares atomics and a mutex between threads, while the server side has no locks and must
 * stay on its own thread. Sockets are non-blocking on both sides, so waiting happens in poll or in
 * the event loop.
 */
#include "platform/ipc/LocalService.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tv::ipc {
namespace {

// Deadlines count on this clock because a change of the wall clock does not move it.
double monotonic() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The added millisecond keeps 0 for a deadline that has passed: with 0.0004 s left the product
// truncates to 0 and the result is 1.
int remainingMs(double deadline) {
  const double left = deadline - monotonic();
  if (left <= 0) return 0;
  return static_cast<int>(left * 1000) + 1;
}

// Waits until `fd` is ready for `events`; "timed out" once the deadline passes.
bool waitReady(int fd, short events, double deadline, QString* error) {
  // An interrupted or failed poll also returns true. The caller then repeats its send or recv,
  // which reports a real error or comes back here with the same deadline.
  pollfd p{fd, events, 0};
  const int ms = remainingMs(deadline);
  if (ms == 0 || ::poll(&p, 1, ms) == 0) {
    if (error) *error = QStringLiteral("timed out");
    return false;
  }
  return true;
}

// A socket address for `path`. Paths longer than sun_path (a home folder deep
// enough makes them so) go through an open descriptor of their folder.
struct Address {
  sockaddr_un addr{};
  socklen_t length = 0;
  // The address may name its folder through this descriptor, so the Address must live until
  // connect or bind has returned.
  int dirfd = -1;
  ~Address() {
    if (dirfd >= 0) ::close(dirfd);
  }
};

bool makeAddress(const QString& path, Address& out, QString* error) {
  out.addr.sun_family = AF_UNIX;
  QByteArray bytes = QFile::encodeName(path);
  // `>=` keeps room for the closing zero: with a sun_path of 108 bytes, a path of 107 fits and one
  // of 108 takes the detour.
  if (bytes.size() >= static_cast<qsizetype>(sizeof(out.addr.sun_path))) {
    const QFileInfo info(path);
    out.dirfd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dirfd < 0) {
      if (error) *error = QStringLiteral("cannot open %1: %2").arg(info.absolutePath(), errorText(errno));
      return false;
    }
    // With descriptor 7 and a socket named "svc" this gives /proc/self/fd/7/svc, whose length no
    // longer depends on how deep the folder is.
    bytes = "/proc/self/fd/" + QByteArray::number(out.dirfd) + "/" + QFile::encodeName(info.fileName());
    if (bytes.size() >= static_cast<qsizetype>(sizeof(out.addr.sun_path))) {
      if (error) *error = QStringLiteral("socket name too long: %1").arg(path);
      return false;
    }
  }
  std::memcpy(out.addr.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  // The 1 counts the closing zero, which is there because `addr` starts out zeroed.
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + bytes.size() + 1);
  return true;
}

// The kernel supplies these credentials, so a peer cannot simply claim another user id in a
// message.
bool peerCredentials(int fd, ucred* cred) {
  socklen_t len = sizeof(*cred);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, cred, &len) == 0 && len == sizeof(*cred);
}

// Reads errno, so it has to come right after the call that failed.
QString errnoText(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), errorText(errno)); }

// Anything but a dictionary clears `ok` and yields an empty map.
QVariantMap decode(const QByteArray& payload, bool* ok) {
  const QVariant v = plist::parse(payload);
  *ok = plist::kindOf(v) == plist::Kind::Dictionary;
  return v.toMap();
}

}  // namespace

QString serviceSocketPath(const QString& groupId, const QString& serviceName) {
  return paths::groupContainer(groupId) + QLatin1Char('/') + serviceName;
}

QByteArray encodeMessage(const QVariantMap& message) {
  bool ok = false;
  const QByteArray body = plist::toXml(message, &ok);
  if (!ok || body.size() > kMaxMessageBytes) return {};
  QByteArray out(4, '\0');
  const quint32 n = static_cast<quint32>(body.size());
  // Highest byte first: a body of 300 bytes gets the header 00 00 01 2C.
  out[0] = static_cast<char>((n >> 24) & 0xFF);
  out[1] = static_cast<char>((n >> 16) & 0xFF);
  out[2] = static_cast<char>((n >> 8) & 0xFF);
  out[3] = static_cast<char>(n & 0xFF);
  return out + body;
}

// ---------------------------------------------------------------- Client

Client::~Client() {
  if (fd_ >= 0) ::close(fd_);
}

// Used on a fresh Client, since fd_ is set without regard to an earlier socket. After a failure
// the descriptor stays with the object and the destructor closes it.
bool Client::connect(const QString& path, double timeout, QString* error) {
  Address address;
  if (!makeAddress(path, address, error)) return false;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    if (error) *error = errnoText("socket");
    return false;
  }
  const double deadline = monotonic() + timeout;
  for (;;) {
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0) break;
    // A full backlog (a server that stopped accepting) answers EAGAIN: retry
    // until the deadline rather than block.
    if ((errno == EAGAIN || errno == EINTR) && monotonic() < deadline) {
      ::usleep(5000);
      continue;
    }
    if (error) *error = errnoText("connect");
    shutdown();
    return false;
  }
  ucred cred{};
  // Checked before any request goes out, so nothing is sent to another user's process.
  if (!peerCredentials(fd_, &cred) || cred.uid != ::geteuid()) {
    if (error) *error = QStringLiteral("the service at %1 runs as another user").arg(path);
    shutdown();
    return false;
  }
  peerPid_ = cred.pid;
  return true;
}

// The descriptor is shut down but not closed: another thread may be inside poll or recv on it, and
// a closed number could be reused for another file. The flag goes first, so that a woken loop
// finds it set.
void Client::shutdown() {
  shut_ = true;
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool Client::writeAll(const QByteArray& bytes, double deadline, QString* error) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    if (shut_) {
      if (error) *error = QStringLiteral("connection closed");
      return false;
    }
    // A send may take only part of the bytes, so `done` marks where the next one starts.
    // MSG_NOSIGNAL turns a vanished peer into an error return where SIGPIPE could end the process.
    const ssize_t n = ::send(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!waitReady(fd_, POLLOUT, deadline, error)) return false;
      continue;
    }
    peerClosed_ = true;
    if (error) *error = errnoText("send");
    return false;
  }
  return true;
}

// The deadline is looked at only when the socket would block, so bytes that have already arrived
// are still read after it has passed.
bool Client::readExactly(char* into, int size, double deadline, QString* error) {
  int done = 0;
  while (done < size) {
    if (shut_) {
      if (error) *error = QStringLiteral("connection closed");
      return false;
    }
    const ssize_t n = ::recv(fd_, into + done, static_cast<size_t>(size - done), 0);
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n == 0) {
      // Our own shutdown() also makes recv return 0; shut_ tells the two ends apart.
      peerClosed_ = !shut_;
      if (error) *error = QStringLiteral("connection closed by the service");
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      if (!waitReady(fd_, POLLIN, deadline, error)) return false;
      continue;
    }
    peerClosed_ = true;
    if (error) *error = errnoText("recv");
    return false;
  }
  return true;
}

bool Client::call(const QString& method, double timeout, QVariant* reply, QString* error) {
  if (fd_ < 0 || shut_) {
    if (error) *error = QStringLiteral("not connected");
    return false;
  }
  // One deadline covers the request, the header and the body, so a slow peer cannot use the full
  // timeout for each.
  const double deadline = monotonic() + timeout;
  const qint64 id = nextId_++;
  const QByteArray request = encodeMessage({{QStringLiteral("method"), method}, {QStringLiteral("id"), id}});
  // After a broken exchange the stream may stand in the middle of a frame, where the next read
  // would take body bytes for a header. Shutting down rules that out.
  auto fail = [this] {
    shutdown();
    return false;
  };
  if (!writeAll(request, deadline, error)) return fail();
  unsigned char header[4];
  if (!readExactly(reinterpret_cast<char*>(header), 4, deadline, error)) return fail();
  const quint32 length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | header[3];
  // Checked before the buffer is allocated, so a bad header cannot ask for up to 4 GiB.
  if (length > static_cast<quint32>(kMaxMessageBytes)) {
    if (error) *error = QStringLiteral("reply too large");
    return fail();
  }
  QByteArray body(static_cast<qsizetype>(length), '\0');
  if (!readExactly(body.data(), static_cast<int>(length), deadline, error)) return fail();
  bool ok = false;
  const QVariantMap message = decode(body, &ok);
  if (!ok || message.value(QStringLiteral("id")).toLongLong() != id) {
    if (error) *error = QStringLiteral("malformed reply");
    return fail();
  }
  if (message.contains(QStringLiteral("error"))) {
    if (error) *error = message.value(QStringLiteral("error")).toString();
    return false;  // the service answered: the connection stays usable
  }
  if (reply) *reply = message.value(QStringLiteral("reply"));
  return true;
}

// ---------------------------------------------------------------- Connection

Connection::Connection(QString socketPath) : path_(std::move(socketPath)) {}

Connection::~Connection() = default;

void Connection::setInvalidationHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  onInvalidate_ = std::move(handler);
}

void Connection::setInterruptionHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  onInterrupt_ = std::move(handler);
}

// Only opens the gate for send(); the socket is connected on the first request.
void Connection::resume() { resumed_ = true; }

void Connection::invalidate() {
  // exchange lets just one of several concurrent callers through, which is what makes the handler
  // run once.
  if (invalidated_.exchange(true)) return;
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (client_) client_->shutdown();
    // Copied under the lock and called outside it, so the handler can call back into this object
    // without deadlocking on the mutex.
    handler = onInvalidate_;
  }
  if (handler) handler();
}

bool Connection::send(const QString& method, double timeout, QVariant* reply, QString* error) {
  if (!resumed_ || invalidated_) {
    if (error) *error = invalidated_ ? QStringLiteral("connection invalidated") : QStringLiteral("connection not resumed");
    return false;
  }
  const double deadline = monotonic() + timeout;
  Client* client = nullptr;
  {
    std::lock_guard lock(mutex_);
    // client_ is set once and not replaced, so the pointer stays good after the lock is released,
    // for as long as the Connection lives.
    client = client_.get();
  }
  if (!client) {
    // Connecting happens outside the lock: invalidate() never waits for it.
    auto fresh = std::make_unique<Client>();
    if (!fresh->connect(path_, timeout, error)) return false;
    std::lock_guard lock(mutex_);
    // Two threads may have connected at the same time. The first to get here wins, and the other's
    // spare client closes as `fresh` goes out of scope.
    if (!client_) client_ = std::move(fresh);
    client = client_.get();
    // invalidate() may have run during the connect, when client_ was still null and there was
    // nothing to shut down. Doing it here makes the call below fail at once.
    if (invalidated_) client_->shutdown();
  }
  // Time spent connecting counts: of a 2 s timeout with 0.5 s used, 1.5 s remain.
  const double left = std::max(0.0, deadline - monotonic());
  if (client->call(method, left, reply, error)) return true;
  // An end we caused ourselves through invalidate() is no interruption, and a plain timeout leaves
  // peerClosed() false.
  if (client->peerClosed() && !invalidated_) {
    std::function<void()> handler;
    {
      std::lock_guard lock(mutex_);
      handler = onInterrupt_;
    }
    if (handler) handler();
  }
  return false;
}

// ---------------------------------------------------------------- Server

struct Server::Conn {
  // Closed by Server::drop, not by a destructor, so a Conn must leave the list through drop.
  int fd = -1;
  QSocketNotifier* readNotifier = nullptr;
  QSocketNotifier* writeNotifier = nullptr;
  // `in` holds bytes not yet cut into requests, `out` framed replies not yet sent.
  QByteArray in, out;
  double lastActivity = 0;  // the last whole request or reply
  double frameStarted = 0;  // when the incomplete request in `in` began
};

Server::Server(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

Server::~Server() { close(); }

// The order matters: the lock comes first, so that no second server holding it can be judging or
// removing the same socket file, then the old file is dealt with, then the new socket is bound.
bool Server::listen(const QString& path, QString* error) {
  close();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // One server per path: the lock file is held for the server's life.
  const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
  lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The kernel drops the lock when its process dies, so a leftover lock file does not block a new
  // server.
  if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = QStringLiteral("another instance serves %1").arg(path);
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  const QByteArray encoded = QFile::encodeName(path);
  struct stat st;
  // lstat does not follow a symbolic link, so a link at this path is refused as not being a
  // socket.
  if (::lstat(encoded.constData(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      if (error) *error = QStringLiteral("%1 exists and is not a socket").arg(path);
      close();
      return false;
    }
    // The lock only keeps out servers that take it; the probe also finds one that listens without
    // it.
    Client probe;
    if (probe.connect(path, 0.2, nullptr)) {
      if (error) *error = QStringLiteral("another instance serves %1").arg(path);
      close();
      return false;
    }
    ::unlink(encoded.constData());  // left by a server that died
  }
  Address address;
  if (!makeAddress(path, address, error)) {
    close();
    return false;
  }
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address.addr), address.length) != 0) {
    if (error) *error = errnoText("bind");
    close();
    return false;
  }
  // Only this user may connect; the peer check below stands behind it.
  ::chmod(encoded.constData(), 0600);
  // No peer can connect before this call, so the file mode is set by the time the first one
  // arrives.
  if (::listen(fd_, 16) != 0) {
    if (error) *error = errnoText("listen");
    close();
    return false;
  }
  // Set only now: close() removes the socket file only when path_ is set, so the failures above
  // leave a file that is not ours in place.
  path_ = path;
  acceptNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
  sweepTimer_ = new QTimer(this);
  sweepTimer_->setInterval(1000);
  connect(sweepTimer_, &QTimer::timeout, this, [this] { sweep(); });
  sweepTimer_->start();
  return true;
}

// Copes with a half-built server, as listen() calls it both first and on failure. Notifiers go
// before the descriptor they watch. The lock goes last, so that no other server can bind the path
// before the old socket file is removed. The lock file itself stays, because deleting it could let
// two servers lock different files of the same name.
void Server::close() {
  while (!connections_.empty()) drop(connections_.back().get());
  delete acceptNotifier_;
  acceptNotifier_ = nullptr;
  delete sweepTimer_;
  sweepTimer_ = nullptr;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
  }
  path_.clear();
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

// Takes every waiting client and ends when accept4 fails, normally because none is left.
void Server::acceptPending() {
  for (;;) {
    const int cfd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (cfd < 0) {
      if (errno == EMFILE || errno == ENFILE) {
        // The pending client stays queued; polling again at once would spin.
        if (!loggedOutOfDescriptors_)
          log(QStringLiteral("Out of file descriptors at %1; accepting again shortly").arg(path_));
        loggedOutOfDescriptors_ = true;
        acceptNotifier_->setEnabled(false);
        QTimer::singleShot(250, this, [this] {
          // close() may have run within the 250 ms and cleared the pointer.
          if (acceptNotifier_) acceptNotifier_->setEnabled(true);
        });
      }
      return;
    }
    ucred cred{};
    if (!peerCredentials(cfd, &cred) || cred.uid != ::geteuid()) {
      ::close(cfd);  // another user's process: no answer at all
      continue;
    }
    auto c = std::make_unique<Conn>();
    c->fd = cfd;
    c->lastActivity = monotonic();
    // The list holds pointers, so the Conn keeps its address when the vector grows and the
    // callbacks can hold on to it.
    Conn* raw = c.get();
    c->readNotifier = new QSocketNotifier(cfd, QSocketNotifier::Read, this);
    connect(c->readNotifier, &QSocketNotifier::activated, this, [this, raw] { readFrom(raw); });
    c->writeNotifier = new QSocketNotifier(cfd, QSocketNotifier::Write, this);
    // A socket with room in its buffer counts as writable, so an enabled notifier would fire
    // without pause while there is nothing to send.
    c->writeNotifier->setEnabled(false);
    connect(c->writeNotifier, &QSocketNotifier::activated, this, [this, raw] { writeTo(raw); });
    connections_.push_back(std::move(c));
  }
}

// "ping" is handled before the handler, which never sees it: method "ping" with id 7 gives id 7
// and the reply true. A value that is not a property list is answered as an error, like an invalid
// one.
QByteArray Server::answer(const QVariantMap& request) {
  const QVariant id = request.value(QStringLiteral("id"));
  const QString method = request.value(QStringLiteral("method")).toString();
  QVariantMap reply{{QStringLiteral("id"), id}};
  QVariant value;
  if (method == QLatin1String("ping"))
    value = true;  // liveness: "running" means answering
  else if (handler_)
    value = handler_(method, request);
  if (value.isValid() && plist::isPropertyList(value))
    reply.insert(QStringLiteral("reply"), value);
  else
    reply.insert(QStringLiteral("error"), QStringLiteral("unknown method %1").arg(method));
  return encodeMessage(reply);
}

// First drains the socket into `in`, then answers each whole request there in order. drop() frees
// the Conn, so each path that calls it returns at once.
void Server::readFrom(Conn* c) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      // Set only when a frame begins, so a client that trickles single bytes does not push back
      // its frame timeout.
      if (c->in.isEmpty()) c->frameStarted = monotonic();
      c->in.append(buffer, n);
      if (c->in.size() > kMaxMessageBytes + 4) break;  // framed below, or dropped as too large
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    drop(c);  // closed or failed
    return;
  }
  while (c->in.size() >= 4) {
    const auto* h = reinterpret_cast<const unsigned char*>(c->in.constData());
    const quint32 length = (quint32(h[0]) << 24) | (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
    if (length > static_cast<quint32>(kMaxMessageBytes)) {
      drop(c);
      return;
    }
    // One read can hold several requests or part of one. With 310 bytes and a first length of 100,
    // 104 are consumed; a second length of 300 needs 304, and the 206 left wait for more.
    if (c->in.size() < 4 + static_cast<qsizetype>(length)) break;
    bool ok = false;
    const QVariantMap request = decode(c->in.mid(4, length), &ok);
    c->in.remove(0, 4 + length);
    if (!ok) {
      drop(c);
      return;
    }
    const QByteArray reply = answer(request);
    // A client that sends but never reads would queue replies without end.
    if (!c->out.isEmpty() && c->out.size() + reply.size() > kMaxQueuedReplyBytes) {
      drop(c);
      return;
    }
    // An empty queue takes a reply of any size, so one of 6 MiB passes the 4 MiB limit. If it is
    // all still waiting when a 1 MiB reply comes, the sum of 7 drops the connection.
    c->out += reply;
    c->lastActivity = monotonic();
    c->frameStarted = monotonic();  // what is left in `in` begins now
  }
  // Has to stay the last step, as writeTo may drop the connection and free `c`.
  if (!c->out.isEmpty()) writeTo(c);
}

void Server::writeTo(Conn* c) {
  while (!c->out.isEmpty()) {
    const ssize_t n = ::send(c->fd, c->out.constData(), static_cast<size_t>(c->out.size()), MSG_NOSIGNAL);
    if (n > 0) {
      c->out.remove(0, n);
      if (c->out.isEmpty()) c->lastActivity = monotonic();  // every reply delivered
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    drop(c);
    return;
  }
  // Leftover bytes wait for the notifier to report room; once the queue is empty it is switched
  // off again.
  c->writeNotifier->setEnabled(!c->out.isEmpty());
}

void Server::drop(Conn* c) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->get() != c) continue;
    // Notifiers may be in the middle of delivering: delete them later.
    c->readNotifier->setEnabled(false);
    c->writeNotifier->setEnabled(false);
    c->readNotifier->deleteLater();
    c->writeNotifier->deleteLater();
    ::close(c->fd);
    // Frees the Conn, so the caller must not touch `c` afterwards.
    connections_.erase(it);
    return;
  }
}

void Server::sweep() {
  const double now = monotonic();
  // Collected first, because drop() erases from connections_ and would upset the loop over it. The
  // timer ticks once a second, so with a limit of 30 s a connection goes roughly 30 to 31 s after
  // its last activity.
  std::vector<Conn*> idle;
  for (const auto& c : connections_)
    if (now - c->lastActivity > idleTimeout_ || (!c->in.isEmpty() && now - c->frameStarted > frameTimeout_))
      idle.push_back(c.get());
  for (Conn* c : idle) drop(c);
}

}  // namespace tv::ipc
