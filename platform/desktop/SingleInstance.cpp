#include "platform/desktop/SingleInstance.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/RegularFile.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tv {
namespace {

// The longest a hand-over waits before it looks for a termination signal.
constexpr int kWaitSliceMs = 100;

// The login manager's runtime folder, for a process started without
// XDG_RUNTIME_DIR (a command run from cron or over ssh) to find the instance a
// desktop session started: used only when it is a private folder as the
// login manager makes it (and it is not ours to change).
QString sessionRuntimeFolder() {
  // TALLYVANE_RUN_ROOT stands in for /run in tests.
  const QString run = qEnvironmentVariable("TALLYVANE_RUN_ROOT", QStringLiteral("/run"));
  const QString path = run + QStringLiteral("/user/%1").arg(::getuid());
  return paths::isPrivateFolder(path) ? path : QString();
}

bool socketAddress(const QString& path, sockaddr_un* addr) {
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.size() >= static_cast<qsizetype>(sizeof addr->sun_path)) return false;
  *addr = {};
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

// The instance lock, taken for good. isRunning() holds it shared for a moment
// to look: a start that meets such a look tries again at once, so only an
// instance that really holds it turns the start away.
bool takeLock(int fd) {
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || attempt == 20) return false;
    ::usleep(10'000);
  }
}

// Takes away what is in the lock's place but is no regular file (a FIFO, a
// folder, a link, a socket): it holds no one, and it is in the user's own
// private folder. Done under a lock on that folder, looked at again there:
// a start never takes away a lock file another has just made.
bool removeNonRegular(const QString& path, QString* why) {
  const QByteArray p = QFile::encodeName(path);
  const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::flock(folder, LOCK_EX) != 0) {
    *why = QStringLiteral("cannot use the folder of %1: %2").arg(path, errorText(errno));
    if (folder >= 0) ::close(folder);
    return false;
  }
  bool removed = true;
  struct stat st {};
  if (::lstat(p.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    removed = (S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) : ::unlink(p.constData())) == 0 || errno == ENOENT;
    if (removed)
      log(QStringLiteral("Replaced %1: it was not a regular file").arg(path));
    else
      *why = QStringLiteral("%1 is not a regular file and cannot be replaced (%2); remove it").arg(path, errorText(errno));
  }
  ::close(folder);
  return removed;
}

// Opens the instance lock, made when missing and replacing anything in its
// place that is no regular file; -1 and `why` when that cannot be done.
int openLock(const QString& path, QString* why) {
  for (int attempt = 0;; ++attempt) {
    RegularFile lock(path, O_CREAT | O_NOFOLLOW);
    if (lock.isOpen()) return lock.release();
    struct stat st {};
    if (attempt > 0 || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) {
      *why = QStringLiteral("cannot use the lock %1: %2").arg(path, lock.error());
      return -1;
    }
    if (!removeNonRegular(path, why)) return -1;
  }
}

// The answer a connection gets: one line.
void answer(int fd, const QByteArray& line) { (void)::send(fd, line.constData(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

}  // namespace

long long peerUid(qintptr fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return cred.uid;
}

QString SingleInstance::runtimeFolder(QString* why) {
  QStringList reasons;
  QString reason;
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QDir(runtime).exists()) runtime = sessionRuntimeFolder();
  if (!runtime.isEmpty() && QDir(runtime).exists()) {
    const QString folder = runtime + QStringLiteral("/tallyvane");
    if (paths::makePrivateFolder(folder, &reason)) return folder;
    reasons << reason;
  }
  // Another user may have made the shared temporary folder's entry first.
  const QString temp = QDir::tempPath() + QStringLiteral("/tallyvane-%1").arg(::getuid());
  if (paths::makePrivateFolder(temp, &reason) && paths::makePrivateFolder(temp + QStringLiteral("/tallyvane"), &reason))
    return temp + QStringLiteral("/tallyvane");
  reasons << reason;
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
  if (QDir().mkpath(cache) && paths::makePrivateFolder(cache + QStringLiteral("/tallyvane-runtime"), &reason))
    return cache + QStringLiteral("/tallyvane-runtime");
  reasons << reason;
  if (why) *why = QStringLiteral("no private folder for the instance socket (%1)").arg(reasons.join(QStringLiteral("; ")));
  return {};
}

struct SingleInstance::Server {
  struct Conn {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray in;
    QElapsedTimer age;
  };
  int fd = -1;
  QString path;
  QSocketNotifier* acceptNotifier = nullptr;
  QTimer* sweepTimer = nullptr;
  std::vector<std::unique_ptr<Conn>> conns;
  bool loggedOutOfDescriptors = false;

  ~Server() {
    while (!conns.empty()) drop(conns.front().get());
    delete acceptNotifier;
    delete sweepTimer;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(QFile::encodeName(path).constData());
    }
  }

  void drop(Conn* c) {
    for (auto it = conns.begin(); it != conns.end(); ++it) {
      if (it->get() != c) continue;
      c->notifier->setEnabled(false);
      c->notifier->deleteLater();  // it may be delivering right now
      ::close(c->fd);
      conns.erase(it);
      return;
    }
  }
};

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
  const QString folder = runtimeFolder(&error_);
  if (!folder.isEmpty()) socketPath_ = folder + QLatin1Char('/') + name + QStringLiteral(".sock");
}

namespace {
std::atomic<SingleInstance*> listeningInstance{nullptr};
}  // namespace

SingleInstance::~SingleInstance() { close(); }

void SingleInstance::close() {
  SingleInstance* self = this;
  listeningInstance.compare_exchange_strong(self, nullptr);
  server_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

SingleInstance* SingleInstance::listening() { return listeningInstance.load(); }

bool SingleInstance::isRunning() const {
  if (socketPath_.isEmpty()) return false;
  // No lock file: no instance ever ran here. Anything but a regular file is
  // no lock listen() takes (and a FIFO must not hold the caller).
  const RegularFile lock(socketPath_ + QStringLiteral(".lock"), O_NOFOLLOW);
  if (!lock.isOpen()) return false;
  // A shared lock taken here goes when the descriptor closes.
  return ::flock(lock.descriptor(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

int SingleInstance::connectionCount() const { return server_ ? static_cast<int>(server_->conns.size()) : 0; }

bool SingleInstance::listen() {
  if (server_) return true;
  if (socketPath_.isEmpty()) return false;
  auto server = std::make_unique<Server>();
  // Whoever holds the lock is the primary instance, or is becoming it. Once
  // taken it stays held, even when no socket can be made.
  if (lockFd_ < 0) {
    const int lock = openLock(socketPath_ + QStringLiteral(".lock"), &error_);
    if (lock < 0) {
      log(QStringLiteral("Cannot listen: %1").arg(error_));
      return false;
    }
    if (!takeLock(lock)) {
      ::close(lock);
      error_ = QStringLiteral("another instance holds %1.lock").arg(socketPath_);
      return false;
    }
    lockFd_ = lock;
  }
  const QByteArray encoded = QFile::encodeName(socketPath_);
  sockaddr_un addr;
  if (!socketAddress(socketPath_, &addr)) {
    error_ = QStringLiteral("the socket name %1 is too long").arg(socketPath_);
    log(QStringLiteral("Cannot listen: %1").arg(error_));
    return false;
  }
  // A socket still here was left by an instance that died without the lock.
  ::unlink(encoded.constData());
  server->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server->fd < 0 || ::bind(server->fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(encoded.constData(), 0600) != 0 || ::listen(server->fd, 64) != 0) {
    error_ = errorText(errno);
    log(QStringLiteral("Cannot listen on %1: %2").arg(socketPath_, error_));
    if (server->fd >= 0) ::close(server->fd);
    server->fd = -1;
    return false;
  }
  server->path = socketPath_;
  server->acceptNotifier = new QSocketNotifier(server->fd, QSocketNotifier::Read);
  Server* s = server.get();
  connect(server->acceptNotifier, &QSocketNotifier::activated, this, [this, s] {
    for (;;) {
      const int cfd = ::accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (cfd < 0) {
        if (errno == EMFILE || errno == ENFILE) {
          // Keep listening: wait a little for descriptors instead of spinning.
          if (!s->loggedOutOfDescriptors)
            log(QStringLiteral("Out of file descriptors; later starts wait until some are free"));
          s->loggedOutOfDescriptors = true;
          s->acceptNotifier->setEnabled(false);
          QTimer::singleShot(250, this, [s] { s->acceptNotifier->setEnabled(true); });
        }
        return;
      }
      if (peerUid(cfd) != static_cast<long long>(::getuid())) {
        ::close(cfd);
        continue;
      }
      if (static_cast<int>(s->conns.size()) >= kMaxConnections) s->drop(s->conns.front().get());
      auto c = std::make_unique<Server::Conn>();
      c->fd = cfd;
      c->age.start();
      Server::Conn* raw = c.get();
      c->notifier = new QSocketNotifier(cfd, QSocketNotifier::Read);
      connect(c->notifier, &QSocketNotifier::activated, this, [this, s, raw] {
        char buffer[16384];
        for (;;) {
          const ssize_t n = ::recv(raw->fd, buffer, sizeof buffer, 0);
          if (n > 0) {
            raw->in.append(buffer, n);
            if (raw->in.size() >= 4) {
              QDataStream head(raw->in.left(4));
              quint32 size = 0;
              head >> size;
              if (size > kMaxMessage) {
                answer(raw->fd, QByteArrayLiteral("refused: the arguments are longer than ") +
                                    QByteArray::number(kMaxMessage) + " bytes\n");
                s->drop(raw);
                return;
              }
              if (raw->in.size() >= 4 + static_cast<qsizetype>(size)) {
                QDataStream body(raw->in.mid(4, size));
                QStringList arguments;
                body >> arguments;
                const bool ok = body.status() == QDataStream::Ok;
                answer(raw->fd, ok ? QByteArrayLiteral("ok\n") : QByteArrayLiteral("refused: malformed message\n"));
                s->drop(raw);
                if (ok) emit messageReceived(arguments);
                return;
              }
            }
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 && errno == EAGAIN) return;
          s->drop(raw);  // closed or failed
          return;
        }
      });
      s->conns.push_back(std::move(c));
    }
  });
  server->sweepTimer = new QTimer;
  server->sweepTimer->setInterval(1000);
  connect(server->sweepTimer, &QTimer::timeout, this, [s] {
    std::vector<Server::Conn*> old;
    for (const auto& c : s->conns)
      if (c->age.hasExpired(kConnectionTimeoutMs)) old.push_back(c.get());
    for (Server::Conn* c : old) s->drop(c);
  });
  server->sweepTimer->start();
  server_ = std::move(server);
  listeningInstance.store(this);
  return true;
}

SingleInstance::Handover SingleInstance::handOver(const QStringList& arguments, int timeoutMs, QString* why) const {
  const auto refuse = [why](const QString& reason) {
    if (why) *why = reason;
    return Handover::Refused;
  };
  if (socketPath_.isEmpty()) return refuse(error_);
  QByteArray body;
  {
    QDataStream out(&body, QIODevice::WriteOnly);
    out << arguments;
  }
  if (body.size() > static_cast<qsizetype>(kMaxMessage))
    return refuse(QStringLiteral("the arguments are longer than %1 bytes").arg(kMaxMessage));
  QElapsedTimer clock;
  clock.start();
  QLocalSocket socket;
  // Each wait goes in short slices: a termination signal (a logout while
  // this start waits on a busy instance) ends it at once, not at the deadline.
  const auto waitFor = [&](const auto& step) {
    for (;;) {
      if (tv::process::terminationRequested()) return false;
      const int left = timeoutMs - static_cast<int>(clock.elapsed());
      if (left <= 0) return false;
      if (step(std::min(left, kWaitSliceMs))) return true;
      if (socket.state() == QLocalSocket::UnconnectedState) return false;
    }
  };
  // The primary may still be starting: it holds the lock but does not listen
  // yet. Once a process that held the lock has let it go, nobody will answer.
  bool sawRunning = false;
  for (;;) {
    socket.connectToServer(socketPath_);
    if (waitFor([&socket](int ms) { return socket.waitForConnected(ms); })) break;
    if (tv::process::terminationRequested() || clock.elapsed() >= timeoutMs) return Handover::NoAnswer;
    const bool running = isRunning();
    if (sawRunning && !running) return Handover::NoAnswer;
    sawRunning = running;
    socket.abort();
    QThread::msleep(50);
  }
  // Nothing goes to a peer of another user, not even the arguments' size.
  if (peerUid(socket.socketDescriptor()) != static_cast<long long>(::getuid()))
    return refuse(QStringLiteral("the socket %1 is served by another user").arg(socketPath_));
  QByteArray message;
  {
    QDataStream out(&message, QIODevice::WriteOnly);
    out << static_cast<quint32>(body.size());
  }
  message += body;
  socket.write(message);
  while (socket.bytesToWrite() > 0)
    if (!waitFor([&socket](int ms) { return socket.waitForBytesWritten(ms); })) return Handover::NoAnswer;
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!waitFor([&socket](int ms) { return socket.waitForReadyRead(ms); })) {
      reply += socket.readAll();
      break;
    }
    reply += socket.readAll();
  }
  reply = reply.trimmed();
  if (reply == "ok") return Handover::Delivered;
  if (reply.startsWith("refused")) return refuse(QString::fromUtf8(reply.mid(9)));
  return Handover::NoAnswer;
}

}  // namespace tv
