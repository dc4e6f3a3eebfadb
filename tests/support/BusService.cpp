#include "tests/support/BusService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "tests/support/TestSupport.h"

namespace tvtest {

BusService::BusService(QObject* object, const QString& service, const QString& path,
                       QDBusConnection::RegisterOptions options)
    : object_(object),
      service_(service),
      path_(path),
      name_(QStringLiteral("fake-") + service),
      bus_(QDBusConnection::connectToBus(privateBusAddress(), name_)) {
  object_->moveToThread(&thread_);
  thread_.start();
  ok_ = !privateBusAddress().isEmpty() && bus_.isConnected() && bus_.registerObject(path_, object_, options) &&
        bus_.interface()->registerService(service_).value() == QDBusConnectionInterface::ServiceRegistered;
}

BusService::~BusService() {
  bus_.unregisterService(service_);
  bus_.unregisterObject(path_);
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name_);
  QMetaObject::invokeMethod(object_, &QObject::deleteLater);
  thread_.quit();
  thread_.wait();
}

bool sendAsStranger(const QDBusMessage& message) {
  const QString name = QStringLiteral("stranger");
  bool sent = false;
  {
    QDBusConnection stranger = QDBusConnection::connectToBus(privateBusAddress(), name);
    // The daemon handles a connection's messages in order: once it answered
    // the question after the signal, it has passed the signal on.
    sent = stranger.isConnected() && stranger.send(message) &&
           stranger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value();
  }
  QDBusConnection::disconnectFromBus(name);
  if (!sent) return false;
  // The signal reached this process's session connection before the answer
  // to this question, and its receivers ran before the answer is handed over.
  QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
  bool answered = false;
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
  return waitFor([&answered] { return answered; });
}

}  // namespace tvtest
