/*
 * Turns an incoming activity into a notification by comparing its type with two fixed names, and
 * donates the listed intents when the shared instance is first requested. A donation goes from
 * class name through the registry to a temporary object, whose own class name is what gets
 * donated.
 */
#include "app/services/YRSiriShortCuts.h"

#include "app/core/VKMHostKeys.h"
#include "extensions/intents/YRConnectBTIntent.h"
#include "extensions/intents/YRDisconnectBTIntent.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Intents.h"
#include "platform/desktop/UserActivity.h"

#include <memory>
#include <mutex>

YRSiriShortCuts* YRSiriShortCuts::sharedInstance() {
  static std::once_flag once;
  static YRSiriShortCuts* instance = nullptr;
  // Concurrent first callers wait here until the donation is done, so donateBasicIntent() must not
  // call sharedInstance() itself.
  std::call_once(once, [] {
    instance = new YRSiriShortCuts;
    instance->donateBasicIntent();
  });
  return instance;
}

QStringList YRSiriShortCuts::intentList() {
  // The names of the classes the application carries.
  return {QString::fromLatin1(YRConnectBTIntent::staticMetaObject.className()),
          QString::fromLatin1(YRDisconnectBTIntent::staticMetaObject.className())};
}

void YRSiriShortCuts::donateBasicIntent() {
  // A new, empty intent of each class (extensions/intents), found by name; a
  // class that is missing donates nothing, as a failed donation would.
  for (const QString& name : intentList()) {
    std::unique_ptr<QObject> intent(tv::ClassRegistry::create(name));
    // The cast gives null both for a null pointer and for an object that is no tv::Intent, so
    // either is skipped.
    if (qobject_cast<tv::Intent*>(intent.get()))
      tv::activity::donate(QString::fromLatin1(intent->metaObject()->className()));
  }
}

bool YRSiriShortCuts::ismacOSSiriShortCut(const QString& activityType) {
  return activityType == kConnectIntent || activityType == kDisconnectIntent;
}

// The type selects both the notification and the userInfo key; an activity of another type posts
// nothing.
void YRSiriShortCuts::shortcutWithActivity(const UserActivity& activity) {
  if (activity.activityType == kConnectIntent)
    tv::NotificationCenter::defaultCenter().post(vkmhost::kConnectBTNotification,
                                                 activity.userInfo.value(QStringLiteral("connect")));
  else if (activity.activityType == kDisconnectIntent)
    tv::NotificationCenter::defaultCenter().post(vkmhost::kDisconnectBTNotification,
                                                 activity.userInfo.value(QStringLiteral("disconnect")));
}
