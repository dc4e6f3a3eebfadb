#include "platform/desktop/SingleInstance.h"

#include "platform/core/Log.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {
constexpr quint32 kMaxMessage = 64 * 1024;
}

long long peerUid(qintptr fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return cred.uid;
}

QString SingleInstance::runtimeFolder() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty() || !QDir(base).exists()) base = QStringLiteral("/tmp/tallyvane-%1").arg(::getuid());
  const QString folder = base + QStringLiteral("/tallyvane");
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), socketPath_(runtimeFolder() + QLatin1Char('/') + name + QStringLiteral(".sock")) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen() {
  if (server_) return true;
  {
    // Asked first: listening would replace the socket of a running instance.
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(500)) return false;
  }
  // The runtime folder is the user's alone (0700), and every peer's uid is checked.
  auto* server = new QLocalServer(this);
  if (!server->listen(socketPath_)) {
    if (sendToPrimary({}, 500)) {
      delete server;
      return false;
    }
    // Nobody answers: a crashed instance left its socket behind.
    QLocalServer::removeServer(socketPath_);
    if (!server->listen(socketPath_)) {
      log(QStringLiteral("Cannot listen on %1: %2").arg(socketPath_, server->errorString()));
      delete server;
      return false;
    }
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  return true;
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (peerUid(socket->socketDescriptor()) != static_cast<long long>(::getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < 4) return;
      quint32 size = 0;
      const QByteArray head = socket->peek(4);
      QDataStream sizeStream(head);
      sizeStream >> size;
      if (size > kMaxMessage) {
        socket->abort();
        return;
      }
      if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
      socket->read(4);
      QDataStream body(socket->read(size));
      QStringList arguments;
      body >> arguments;
      socket->write("ok");
      socket->flush();
      if (body.status() == QDataStream::Ok) emit messageReceived(arguments);
    });
  }
}

bool SingleInstance::sendToPrimary(const QStringList& arguments, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray body;
  {
    QDataStream out(&body, QIODevice::WriteOnly);
    out << arguments;
  }
  QByteArray message;
  {
    QDataStream out(&message, QIODevice::WriteOnly);
    out << static_cast<quint32>(body.size());
  }
  message += body;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  return socket.waitForReadyRead(timeoutMs) && socket.readAll() == "ok";
}

}  // namespace tv
