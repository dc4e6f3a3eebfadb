#pragma once
// The Bluetooth shortcuts: the connect and disconnect intents handed to the
// application as user activities become in-process notifications for the
// Bluetooth module, whose object is the device name.
#include <QString>
#include <QVariantMap>

// A user activity handed to the application: its type and user info.
struct UserActivity {
  QString activityType;
  QVariantMap userInfo;
};

class YRSiriShortCuts {
 public:
  // The one instance, made on first use. Making it donates the two intents;
  // Linux has no intent donations, so there is nothing to tell the system.
  static YRSiriShortCuts* sharedInstance();
  static bool ismacOSSiriShortCut(const QString& activityType);
  void shortcutWithActivity(const UserActivity& activity);

  static inline const QString kConnectIntent = QStringLiteral("YRConnectBTIntent");
  static inline const QString kDisconnectIntent = QStringLiteral("YRDisconnectBTIntent");

 private:
  YRSiriShortCuts() = default;
};
