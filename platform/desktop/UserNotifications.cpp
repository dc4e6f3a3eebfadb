#include "platform/desktop/UserNotifications.h"

#include "platform/bundle/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/desktop/BusConnect.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace tv {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The name of the desktop entry and of its icon in the icon theme.
const QString kDesktopEntry = QStringLiteral("tallyvane");

// The application's own icon file: the main bundle's, or in an extension's
// process that of the application around it.
QString applicationIconFile() {
  Bundle* main = Bundle::mainBundle();
  if (!main) return {};
  if (QString path = main->iconPath(); !path.isEmpty()) return path;
  const QString application = Bundle::applicationAroundExtension(main->bundlePath());
  Bundle* around = application.isEmpty() ? nullptr : Bundle::bundleWithPath(application);
  return around ? around->iconPath() : QString();
}
}  // namespace

QString UserNotificationCenter::applicationIcon(const QString& themeName, const QString& iconFile) {
  // Where the desktop entry put its icon: the hicolor theme every server reads.
  for (const char* folder : {"scalable", "256x256", "128x128", "48x48"})
    for (const char* ext : {"svg", "png"}) {
      const QString relative =
          QStringLiteral("icons/hicolor/%1/apps/%2.%3").arg(QLatin1String(folder), themeName, QLatin1String(ext));
      if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative).isEmpty()) return themeName;
    }
  // Run from its build: the file itself.
  if (!iconFile.isEmpty() && QFileInfo(iconFile).isFile()) return QUrl::fromLocalFile(iconFile).toString();
  return {};
}

UserNotificationCenter& UserNotificationCenter::defaultCenter() {
  static UserNotificationCenter center;
  return center;
}

bool UserNotificationCenter::deliver(const UserNotification& n) {
  {
    std::lock_guard lock(mutex_);
    delivered_.append(n);
  }
  QDBusConnection bus = tv::dbus::sessionBus();
  if (!bus.isConnected()) return false;

  QStringList actions;
  if (n.hasActionButton) actions << QStringLiteral("default") << n.actionButtonTitle;
  QVariantMap hints;
  if (n.defaultSound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);

  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << QStringLiteral("Tally Vane") << 0u << applicationIcon(kDesktopEntry, applicationIconFile()) << n.title
       << n.informativeText << actions << hints << -1;
  // Only a server that runs shows it: none is started for it (where the
  // desktop's own is missing, another desktop's may be installed to start
  // and then wait for its shell for good).
  call.setAutoStartService(false);
  // The caller never waits: the answer, within the bus's bound, only tells
  // whether the notification is shown, and a failure is said in one line.
  const quint64 record = record_.load();
  const QDBusPendingCall answer = bus.asyncCall(call);
  if (answer.isFinished() && answer.isError() && answer.error().type() == QDBusError::Disconnected) return false;
  tv::dispatch::mainAsync([this, answer, record] {
    auto* watcher = new QDBusPendingCallWatcher(answer);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, record](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      if (record == record_.load()) noteAnswer(*w);
    });
  });
  return true;
}

void UserNotificationCenter::noteAnswer(const QDBusPendingCall& answer) {
  if (!answer.isError()) {
    saidNotShown_.store(false);
    return;
  }
  if (saidNotShown_.exchange(true)) return;
  const QDBusError error = answer.error();
  tv::log(
      QStringLiteral("Notifications are not shown: the desktop's notification server (%1) did not take one: %2 (%3)")
          .arg(kService, tv::forLog(error.message()), error.name()));
}

QList<UserNotification> UserNotificationCenter::deliveredNotifications() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

void UserNotificationCenter::clearRecord() {
  std::lock_guard lock(mutex_);
  delivered_.clear();
  // Answers to what was sent before are not heard any more.
  record_.fetch_add(1);
  saidNotShown_.store(false);
}

}  // namespace tv
