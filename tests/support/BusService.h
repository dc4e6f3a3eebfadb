#pragma once
// A fake D-Bus service for tests: `object` answers on the private bus under
// `service` at `path`, from a thread of its own, so a reader's blocking calls
// get their answers. Owns the object; alive while this is.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

namespace tvtest {

class BusService {
 public:
  BusService(QObject* object, const QString& service, const QString& path,
             QDBusConnection::RegisterOptions options = QDBusConnection::ExportAllSlots);
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // Whether the object is served (false also where there is no private bus).
  bool ok() const { return ok_; }
  // The connection it is served on: a signal sent here comes from the service.
  QDBusConnection& connection() { return bus_; }

 private:
  QThread thread_;
  QObject* object_;
  QString service_, path_, name_;
  QDBusConnection bus_;
  bool ok_ = false;
};

// Sends `message` (a service's signal) on the private bus from a connection
// that owns no name, and returns once this process's session connection has
// received it and its receivers ran: a question asked there after the
// daemon passed it on is answered after it, through the event loop. False
// where it could not be sent.
bool sendAsStranger(const QDBusMessage& message);

}  // namespace tvtest
