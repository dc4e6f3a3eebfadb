/*
 * Packs an activity into a two-string message and reads it back, and keeps a process-wide list of
 * donated intents behind a mutex.
 */
#include "platform/desktop/UserActivity.h"

#include "platform/core/PropertyList.h"

#include <QMutex>
#include <QMutexLocker>

namespace tv::activity {

namespace {
const QString kType = QStringLiteral("activityType");
const QString kUserInfo = QStringLiteral("userInfo");
QMutex gMutex;
QStringList gDonations;
}  // namespace

QStringList message(const QString& activityType, const QVariantMap& userInfo) {
  QVariantMap body{{kType, activityType}};
  // Left out when empty; parse() then finds no such key and gives an empty map.
  if (!userInfo.isEmpty()) body.insert(kUserInfo, userInfo);
  return {kMarker, QString::fromUtf8(tv::plist::toXml(body))};
}

bool parse(const QStringList& message, QString* activityType, QVariantMap* userInfo) {
  if (message.size() != 2 || message.first() != kMarker) return false;
  const QVariant body = tv::plist::parse(message.at(1).toUtf8());
  if (body.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = body.toMap();
  // A missing type gives an invalid variant and fails here as well. The outputs are written only
  // once the checks have passed, and either may be null.
  if (map.value(kType).typeId() != QMetaType::QString) return false;
  if (activityType) *activityType = map.value(kType).toString();
  if (userInfo) *userInfo = map.value(kUserInfo).toMap();
  return true;
}

void donate(const QString& intentClassName) {
  QMutexLocker lock(&gMutex);
  gDonations << intentClassName;
}

QStringList donations() {
  QMutexLocker lock(&gMutex);
  // Copied while the lock is held, so later donations do not alter the caller's list.
  return gDonations;
}

void clearDonations() {
  QMutexLocker lock(&gMutex);
  gDonations.clear();
}

}  // namespace tv::activity
