#pragma once
// User notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Every delivery is also
// recorded, so a process without a server (or a test) can see what was asked.
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>

class QDBusPendingCall;

namespace tv {

struct UserNotification {
  QString title;
  QString informativeText;
  bool defaultSound = true;
  bool hasActionButton = false;
  QString actionButtonTitle;
  bool hasReplyButton = false;
};

class UserNotificationCenter {
 public:
  static UserNotificationCenter& defaultCenter();

  // Delivers at once; nothing is coalesced. Returns whether it went out on the
  // session bus, to the server that runs there if one does (none is started
  // for it); it is recorded either way. Never waits for the bus. Where no
  // server takes it (none runs: a GNOME without its notification service),
  // one line says so, once until a notification is taken again.
  bool deliver(const UserNotification& notification);
  QList<UserNotification> deliveredNotifications() const;
  // The icon a notification names: `themeName` where the icon theme holds it
  // (the desktop entry's icon, installed with it), else a file: URL of
  // `iconFile` where that exists, else empty (the server's own icon).
  static QString applicationIcon(const QString& themeName, const QString& iconFile);
  // Forgets what was delivered, and whether a server was missing (tests).
  void clearRecord();

 private:
  // A server's answer: a failure is said once until one is taken again.
  void noteAnswer(const QDBusPendingCall& answer);

  mutable std::mutex mutex_;
  QList<UserNotification> delivered_;
  std::atomic<quint64> record_{0};  // counts clearRecord(): older answers are not heard
  std::atomic<bool> saidNotShown_{false};
};

}  // namespace tv
