#pragma once
// User activities handed to the running application and intent donations.
// An activity travels over the instance socket (tv::SingleInstance) as a
// message of its own: a marker, then the activity's type and user info as an
// XML property list, so a later start's plain arguments still pass as they
// are. Linux has no intent donations: donating records the intent and tells
// nothing to the system.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tv {

// A user activity handed to the application: its type and user info.
struct UserActivity {
  QString activityType;
  QVariantMap userInfo;
  bool operator==(const UserActivity&) const = default;
};

}  // namespace tv

namespace tv::activity {

inline const QString kMarker = QStringLiteral("--tallyvane-user-activity");

// The message that carries one activity; `userInfo` may be empty.
QStringList message(const QString& activityType, const QVariantMap& userInfo);
// True when `message` carries an activity; its type and user info (empty when
// it had none) are filled.
bool parse(const QStringList& message, QString* activityType, QVariantMap* userInfo);
inline QStringList message(const UserActivity& activity) { return message(activity.activityType, activity.userInfo); }
inline bool parse(const QStringList& message, UserActivity* activity) {
  return parse(message, &activity->activityType, &activity->userInfo);
}

// Donations of intents (by class name), recorded for the process.
void donate(const QString& intentClassName);
QStringList donations();
void clearDonations();

}  // namespace tv::activity
