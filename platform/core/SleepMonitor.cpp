#include "platform/core/SleepMonitor.h"

#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <mutex>

namespace tv {
namespace {

class SleepListener : public QObject {
  Q_OBJECT
 public slots:
  void prepareForSleep(bool start) {
    NotificationCenter::workspaceCenter().post(start ? kWorkspaceWillSleep : kWorkspaceDidWake);
  }
};

}  // namespace

void startSleepMonitor() {
  static std::once_flag once;
  std::call_once(once, [] {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    auto* listener = new SleepListener;
    if (QCoreApplication::instance()) listener->moveToThread(QCoreApplication::instance()->thread());
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), listener,
                SLOT(prepareForSleep(bool)));
  });
}

}  // namespace tv

#include "SleepMonitor.moc"
