#include "platform/desktop/UserNotifications.h"

#include "platform/core/Process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace tv {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

UserNotificationCenter& UserNotificationCenter::defaultCenter() {
  static UserNotificationCenter center;
  return center;
}

bool UserNotificationCenter::deliver(const UserNotification& n) {
  {
    std::lock_guard lock(mutex_);
    delivered_.append(n);
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) return false;

  QStringList actions;
  if (n.hasActionButton) actions << QStringLiteral("default") << n.actionButtonTitle;
  QVariantMap hints;
  if (n.defaultSound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tallyvane"));

  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << QStringLiteral("Tally Vane") << 0u << QString() << n.title << n.informativeText << actions << hints
       << -1;
  // Fire and forget: a slow server never holds up the caller.
  return bus.send(call);
}

QList<UserNotification> UserNotificationCenter::deliveredNotifications() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

void UserNotificationCenter::clearRecord() {
  std::lock_guard lock(mutex_);
  delivered_.clear();
}

}  // namespace tv
