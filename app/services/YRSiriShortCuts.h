#pragma once
// The Bluetooth shortcuts: the connect and disconnect intents handed to the
// application as user activities become in-process notifications for the
// Bluetooth module, whose object is the device name.
#include "platform/desktop/UserActivity.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The activity the Shortcuts command hands over (extensions/shortcuts).
using UserActivity = tv::UserActivity;

class YRSiriShortCuts {
 public:
  // The one instance, made on first use. Making it donates the two intents
  // (recorded by tv::activity; Linux has nothing to tell).
  static YRSiriShortCuts* sharedInstance();
  static QStringList intentList();
  static bool ismacOSSiriShortCut(const QString& activityType);
  void shortcutWithActivity(const UserActivity& activity);
  void donateBasicIntent();

  static inline const QString kConnectIntent = QStringLiteral("YRConnectBTIntent");
  static inline const QString kDisconnectIntent = QStringLiteral("YRDisconnectBTIntent");

 private:
  YRSiriShortCuts() = default;
};
