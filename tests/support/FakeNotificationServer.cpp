/*
 * Records each notification sent over the private bus so that a test can read it from
 * `server.calls`. NotificationServerOnBus owns the connection and publishes the recorder for as
 * long as it lives.
 */
#include "tests/support/FakeNotificationServer.h"

#include "tests/support/TestSupport.h"

namespace tvtest {
namespace {
const char kConnection[] = "tvtest-fake-notifications";
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  calls.append({appName, icon, summary, body, actions, hints});
  // The count serves as the id: the first is 1, since 0 is no valid id. A replacing notification
  // is recorded as a new one too.
  return static_cast<uint>(calls.size());
}

NotificationServerOnBus::NotificationServerOnBus()
    : bus_(QDBusConnection::connectToBus(privateBusAddress(), QString::fromLatin1(kConnection))) {
  // The object comes before the name, so a client that sees the name finds the object there.
  ok = bus_.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots) &&
       bus_.registerService("org.freedesktop.Notifications");
}

NotificationServerOnBus::~NotificationServerOnBus() {
  bus_.unregisterService("org.freedesktop.Notifications");
  QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
}

}  // namespace tvtest
