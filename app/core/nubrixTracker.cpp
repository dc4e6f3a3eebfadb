/*
 * Ties an hourly timer to a stored date so that usage events go out about a day apart. The
 * constructor sets up the analytics client and loads the stored date before it starts the timer,
 * so a check finds both ready. recordedDate is the state they share: launchTracker loads it, and
 * dailyCount moves it forward together with the copy in the defaults.
 */
#include "app/core/nubrixTracker.h"

#include "app/core/HostBundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/OutsideServices.h"

#include <QPointer>
#include <mutex>

namespace {
constexpr double kDay = 86400.0;

QDateTime fromSeconds(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
}
}  // namespace

const QString& nubrixTracker::endpoint() {
  static const QString url = QStringLiteral("https://analytics.brantholm.com/checkme/");
  return url;
}

nubrixTracker* nubrixTracker::sharedTracked() {
  static std::once_flag once;
  static nubrixTracker* tracker = nullptr;
  std::call_once(once, [] { tracker = new nubrixTracker; });
  return tracker;
}

nubrixTracker::nubrixTracker() {
  timerInterval = 3600;
  launchTracker();
  QPointer<nubrixTracker> self(this);
  // The timer's callback may outlive the tracker, so it checks a guarded pointer instead of using
  // a raw this.
  vkmTimer_ = tv::Clock::current().startTimer(timerInterval, true, [self] {
    if (self) self->dailyCount();
  });
}

nubrixTracker::~nubrixTracker() {
  if (vkmTimer_) tv::Clock::current().cancelTimer(*vkmTimer_);
}

void nubrixTracker::launchTracker() {
  variableForTracker();
  changeTrackerStatus();
  const QVariant stored = tv::UserDefaults::standard().object(kLastUsedDateKey);
  // A missing value, or one of another type, leaves the date invalid, which dailyCount takes as no
  // event so far.
  recordedDate = stored.typeId() == QMetaType::QDateTime ? stored.toDateTime() : QDateTime();
}

void nubrixTracker::variableForTracker() {
  SWVersion = host::infoString(QStringLiteral("CFBundleShortVersionString"));
  appIdentifier = host::infoString(QStringLiteral("CFBundleIdentifier"));
}

void nubrixTracker::changeTrackerStatus() {
  if (trackerStatus) return;
  trackerStatus = true;
  tv::AnalyticsClient::sharedInstance().configure(kSiteId, endpoint());
}

void nubrixTracker::appLaunched() {
  tv::AnalyticsClient::sharedInstance().sendEvent(appIdentifier, QStringLiteral("SW Version"), SWVersion, 1.0);
}

void nubrixTracker::dailyCount() {
  const double nowSeconds = tv::Clock::current().now();
  const QDateTime now = fromSeconds(nowSeconds);
  // Exactly a day is still too soon: after an event at second 1000, a check at 87400 returns and
  // one at 87401 sends.
  if (recordedDate.isValid()) {
    // A date in the future (the clock was set back) waits until a day after it.
    if (nowSeconds - recordedDate.toMSecsSinceEpoch() / 1000.0 <= kDay) return;
    recordedDate = now;
    appLaunched();
  } else {
    appLaunched();
    recordedDate = now;
  }
  tv::UserDefaults defaults = tv::UserDefaults::standard();
  defaults.setObject(kLastUsedDateKey, now);
  defaults.synchronize();
}
