#include "platform/core/SleepMonitor.h"

#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <mutex>

namespace tv {
namespace {

class SleepListener : public QObject {
  Q_OBJECT
 public:
  explicit SleepListener(const QDBusConnection& bus)
      : login_(new dbus::NameOwner(bus, QStringLiteral("org.freedesktop.login1"), this)) {}

 public slots:
  void prepareForSleep(bool start, const QDBusMessage& message) {
    if (!login_->sentByOwner(message)) return;
    NotificationCenter::workspaceCenter().post(start ? kWorkspaceWillSleep : kWorkspaceDidWake);
  }

 private:
  dbus::NameOwner* login_;  // who owns logind's name
};

}  // namespace

void startSleepMonitor() {
  static std::once_flag once;
  std::call_once(once, [] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Never waited for: a system bus daemon that does not answer holds
    // nothing here, and one that answers late is listened to then.
    dbus::whenConnected(dbus::BusType::System, app, [](const QDBusConnection& bus) {
      if (!bus.isConnected()) return;
      auto* listener = new SleepListener(bus);
      // Any sender, told apart in the slot: naming logind here would make Qt
      // wait for its owner.
      QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                   listener, SLOT(prepareForSleep(bool, QDBusMessage)));
    });
  });
}

}  // namespace tv

#include "SleepMonitor.moc"
