#include "app/services/YRSiriShortCuts.h"

#include "app/core/VKMHostKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/UserActivity.h"

#include <mutex>

YRSiriShortCuts* YRSiriShortCuts::sharedInstance() {
  static std::once_flag once;
  static YRSiriShortCuts* instance = nullptr;
  std::call_once(once, [] {
    instance = new YRSiriShortCuts;
    instance->donateBasicIntent();
  });
  return instance;
}

QStringList YRSiriShortCuts::intentList() { return {kConnectIntent, kDisconnectIntent}; }

void YRSiriShortCuts::donateBasicIntent() {
  for (const QString& intent : intentList()) tv::activity::donate(intent);
}

bool YRSiriShortCuts::ismacOSSiriShortCut(const QString& activityType) {
  return activityType == kConnectIntent || activityType == kDisconnectIntent;
}

void YRSiriShortCuts::shortcutWithActivity(const UserActivity& activity) {
  if (activity.activityType == kConnectIntent)
    tv::NotificationCenter::defaultCenter().post(vkmhost::kConnectBTNotification,
                                                 activity.userInfo.value(QStringLiteral("connect")));
  else if (activity.activityType == kDisconnectIntent)
    tv::NotificationCenter::defaultCenter().post(vkmhost::kDisconnectBTNotification,
                                                 activity.userInfo.value(QStringLiteral("disconnect")));
}
