#include "tests/support/BusService.h"

#include <QDBusConnectionInterface>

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

}  // namespace tvtest
