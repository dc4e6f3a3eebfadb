#pragma once
// One running instance per user. The first process listens on a local socket in
// the user's runtime folder; a later one hands its arguments over and exits. It
// needs no D-Bus session, and only processes of the same user are heard.
#include <QObject>
#include <QStringList>

class QLocalServer;

namespace tv {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the primary instance unless one is running already. A socket left by
  // a crashed instance is taken over.
  bool listen();
  // Hands `arguments` to the running instance; false when none answers.
  bool sendToPrimary(const QStringList& arguments, int timeoutMs = 2000) const;
  QString socketPath() const { return socketPath_; }

  static QString runtimeFolder();

 signals:
  void messageReceived(const QStringList& arguments);

 private:
  void acceptConnection();
  QString socketPath_;
  QLocalServer* server_ = nullptr;
};

// The uid of the process at the other end of a connected Unix socket, or -1.
long long peerUid(qintptr socketDescriptor);

}  // namespace tv
