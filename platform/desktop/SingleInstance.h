#pragma once
// One running instance per user. The first process listens on a local socket in
// a folder of the user's own (0700, not a link); a later one hands its
// arguments over and exits. It needs no D-Bus session, and both ends check that
// the other runs as the same user.
#include <QObject>
#include <QStringList>
#include <memory>

namespace tv {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The longest hand-over (the arguments as sent); a longer one is refused.
  static constexpr quint32 kMaxMessage = 1024 * 1024;
  // Connections held at once; the oldest makes room for a new one.
  static constexpr int kMaxConnections = 32;
  // A connection that has not delivered its message by then is closed.
  static constexpr int kConnectionTimeoutMs = 5000;

  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the primary instance unless one is running already. A socket left by
  // a crashed instance is taken over, and a lock that is no regular file is
  // replaced. False too when the user has no private folder for the socket
  // (socketPath() is then empty; error() says why), when the lock cannot be
  // used, or when the socket cannot be made: the lock is then held all the
  // same (holdsLock()), so no later start runs beside this one.
  bool listen();
  // Whether this process holds the instance lock (it listens, or listen()
  // took the lock but could not make the socket).
  bool holdsLock() const { return lockFd_ >= 0; }
  // Whether an instance runs on this socket: a process holds its lock, so it
  // listens or is starting and will. This is what listen() goes by, so a
  // launcher that asks starts exactly when a start would become the primary.
  // Only a probe: it never turns a start away.
  bool isRunning() const;
  // Stops being the primary instance: the socket goes and the lock is let go,
  // so the next start becomes the primary one (a relaunch).
  void close();
  // The instance this process listens with, or null.
  static SingleInstance* listening();

  enum class Handover { Delivered, NoAnswer, Refused };
  // Hands `arguments` to the running instance. Refused: it answered and said
  // no (the reason in `why`), or its socket belongs to another user.
  Handover handOver(const QStringList& arguments, int timeoutMs = 2000, QString* why = nullptr) const;
  bool sendToPrimary(const QStringList& arguments, int timeoutMs = 2000) const {
    return handOver(arguments, timeoutMs) == Handover::Delivered;
  }

  QString socketPath() const { return socketPath_; }
  QString error() const { return error_; }
  int connectionCount() const;

  // The user's private folder for the socket (paths::makePrivateFolder):
  // `$XDG_RUNTIME_DIR/tallyvane` (without that variable,
  // `/run/user/<uid>/tallyvane` when `/run/user/<uid>` is a private folder),
  // else `<temp>/tallyvane-<uid>/tallyvane`, else the user's cache folder's
  // `tallyvane-runtime`. Empty (and `why`) when none of them can be one.
  static QString runtimeFolder(QString* why = nullptr);

 signals:
  void messageReceived(const QStringList& arguments);

 private:
  struct Server;
  QString socketPath_;
  QString error_;
  int lockFd_ = -1;
  std::unique_ptr<Server> server_;
};

// The uid of the process at the other end of a connected Unix socket, or -1.
long long peerUid(qintptr socketDescriptor);

}  // namespace tv
