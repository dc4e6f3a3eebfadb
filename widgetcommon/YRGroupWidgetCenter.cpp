/*
 * Carries widget reload requests between processes as named group notifications. The reload
 * methods post a name and observe() listens for it; both sides take their names from
 * allTimelinesName() and timelinesName(), so a sender and a listener meet only when they build the
 * same string.
 */
#include "widgetcommon/YRGroupWidgetCenter.h"

#include "common/services/YRGroupNotificationCenter.h"
#include "platform/core/Log.h"

namespace {

bool isPlainName(const QString& kind) {
  // Refusing a leading dot also rules out "." and ".."; path separators fail in the loop below.
  if (kind.isEmpty() || kind.startsWith(u'.')) return false;
  for (QChar c : kind) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                       c == u'.' || c == u'-' || c == u'_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

YRGroupWidgetCenter& YRGroupWidgetCenter::shared() {
  static YRGroupWidgetCenter* center = new YRGroupWidgetCenter;
  return *center;
}

QString YRGroupWidgetCenter::allTimelinesName() { return QStringLiteral("YRWidgetCenterReloadAllTimelines"); }

QString YRGroupWidgetCenter::timelinesName(const QString& kind) {
  // The kind "Battery" gives "YRWidgetCenterReloadTimelines.Battery", while "a/b" gives an empty
  // string, which callers must check.
  return isPlainName(kind) ? QStringLiteral("YRWidgetCenterReloadTimelines.") + kind : QString();
}

void YRGroupWidgetCenter::reloadAllTimelines() {
  YRGroupNotificationCenter::defaultCenter()->postNotificationName(allTimelinesName());
}

void YRGroupWidgetCenter::reloadTimelines(const QString& kind) {
  const QString name = timelinesName(kind);
  if (name.isEmpty()) {
    tv::log(QStringLiteral("Widget reload for a kind that is no plain name dropped: %1").arg(tv::forLog(kind)));
    return;
  }
  YRGroupNotificationCenter::defaultCenter()->postNotificationName(name);
}

void YRGroupWidgetCenter::observe(QObject* owner, const QStringList& kinds, const std::function<void()>& all,
                                  const std::function<void(const QString&)>& one) {
  YRGroupNotificationCenter* center = YRGroupNotificationCenter::defaultCenter();
  // The owner is the observer's parent and deletes it with itself. The selector string must match
  // the invokable method's name exactly.
  center->addObserver(new YRWidgetReloadObserver(all, owner), "reloadRequested", allTimelinesName());
  for (const QString& kind : kinds) {
    const QString name = timelinesName(kind);
    if (name.isEmpty()) continue;
    // The kind is captured by value because the loop's reference ends long before a request
    // arrives.
    center->addObserver(new YRWidgetReloadObserver([one, kind] { one(kind); }, owner), "reloadRequested", name);
  }
}
