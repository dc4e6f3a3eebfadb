#pragma once
// The desktop's notification server (org.freedesktop.Notifications), as far as
// the tests need it, registered on the private bus while alive.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tvtest {

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString appName, icon;
    QString summary, body;
    QStringList actions;
    QVariantMap hints;
  };
  QList<Call> calls;

 public slots:
  uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  QStringList GetCapabilities() { return {"body", "actions"}; }
};

class NotificationServerOnBus {
 public:
  NotificationServerOnBus();
  ~NotificationServerOnBus();
  FakeNotificationServer server;
  bool ok = false;

 private:
  QDBusConnection bus_;
};

}  // namespace tvtest
