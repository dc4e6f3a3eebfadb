#pragma once
// Request and reply between local processes of one user over a Unix socket.
//
// A message is a 4-byte big-endian length followed by an XML property list
// holding a dictionary. A request is {"method": name, "id": n}; its reply is
// {"id": n, "reply": value} or {"id": n, "error": text}. Both ends check that
// the peer runs as the same user (SO_PEERCRED); every call has a timeout.
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace tv::ipc {

// Where a service's socket lives: a file named after the service in the
// group container of `groupId` (in the emulated home).
QString serviceSocketPath(const QString& groupId, const QString& serviceName);

constexpr int kMaxMessageBytes = 16 * 1024 * 1024;
// Frames a dictionary; an empty array when it is not a property list.
QByteArray encodeMessage(const QVariantMap& message);

// A blocking client, usable from any thread (one call at a time).
class Client {
 public:
  Client() = default;
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects within `timeout` seconds; refuses a peer of another user.
  bool connect(const QString& path, double timeout, QString* error);
  // Sends `method` and waits for its reply. After a failure (timeout, peer
  // gone) the client is shut down: a late reply can never be taken for the
  // answer to a later request.
  bool call(const QString& method, double timeout, QVariant* reply, QString* error);
  // Wakes a call in progress and ends the connection; safe from any thread.
  void shutdown();
  bool isConnected() const { return fd_ >= 0 && !shut_; }
  pid_t peerPid() const { return peerPid_; }
  // Whether the last failure was the peer closing the connection.
  bool peerClosed() const { return peerClosed_; }

 private:
  bool writeAll(const QByteArray& bytes, double deadline, QString* error);
  bool readExactly(char* into, int size, double deadline, QString* error);
  int fd_ = -1;
  pid_t peerPid_ = 0;
  qint64 nextId_ = 1;
  std::atomic<bool> shut_{false};
  bool peerClosed_ = false;
};

// A connection to a named service as the system's clients use one: created
// with its handlers, resumed, used for requests, invalidated once.
class Connection {
 public:
  explicit Connection(QString socketPath);
  ~Connection();
  void setInvalidationHandler(std::function<void()> handler);
  void setInterruptionHandler(std::function<void()> handler);
  void resume();
  // Ends the connection; the invalidation handler runs once, on this thread.
  void invalidate();
  bool isInvalidated() const { return invalidated_; }
  // One request; connects on first use. The interruption handler runs when
  // the service goes away while the connection is in use.
  bool send(const QString& method, double timeout, QVariant* reply, QString* error);

 private:
  QString path_;
  std::mutex mutex_;
  std::function<void()> onInvalidate_, onInterrupt_;
  std::unique_ptr<Client> client_;
  std::atomic<bool> resumed_{false}, invalidated_{false};
};

// The serving end, on the Qt event loop of its thread.
class Server : public QObject {
  Q_OBJECT
 public:
  // Answers one request: a valid value is the reply, an invalid one an error.
  using Handler = std::function<QVariant(const QString& method, const QVariantMap& request)>;
  explicit Server(Handler handler, QObject* parent = nullptr);
  ~Server() override;

  // Listens at `path`. Refuses while another server holds the path; removes a
  // stale socket left by a server that died; never removes anything else.
  bool listen(const QString& path, QString* error);
  void close();
  QString path() const { return path_; }
  // Connections quiet for longer than this are closed (default 30 s); only
  // whole requests and replies count, not single bytes.
  void setIdleTimeout(double seconds) { idleTimeout_ = seconds; }
  // A request begun but not complete after this is dropped (default 10 s).
  void setFrameTimeout(double seconds) { frameTimeout_ = seconds; }
  // Replies waiting for a client that does not read them: past this the
  // connection is dropped.
  static constexpr qsizetype kMaxQueuedReplyBytes = 4 * 1024 * 1024;
  int connectionCount() const { return static_cast<int>(connections_.size()); }

 private:
  struct Conn;
  void acceptPending();
  void readFrom(Conn* c);
  void writeTo(Conn* c);
  void drop(Conn* c);
  void sweep();
  QByteArray answer(const QVariantMap& request);

  Handler handler_;
  QString path_;
  int fd_ = -1;
  int lockFd_ = -1;
  QSocketNotifier* acceptNotifier_ = nullptr;
  QTimer* sweepTimer_ = nullptr;
  double idleTimeout_ = 30.0;
  double frameTimeout_ = 10.0;
  bool loggedOutOfDescriptors_ = false;
  std::vector<std::unique_ptr<Conn>> connections_;
};

}  // namespace tv::ipc
