/*
 * Holds an update setting, a check count and analytics events in memory behind two process-wide
 * singletons, the analytics one guarding its fields with a mutex.
 */
#include "platform/desktop/OutsideServices.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace tv {

SoftwareUpdater* SoftwareUpdater::sharedUpdater() {
  static SoftwareUpdater* updater = new SoftwareUpdater;
  return updater;
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) {
  // An unchanged value emits nothing, so a slot that writes it back cannot loop.
  if (on == automatic_) return;
  automatic_ = on;
  emit automaticallyChecksForUpdatesChanged(on);
}

void SoftwareUpdater::checkForUpdates(QObject*) {
  ++checks_;
  log(QStringLiteral("Update check requested; this build has no update feed"));
}

AnalyticsClient& AnalyticsClient::sharedInstance() {
  static AnalyticsClient client;
  return client;
}

void AnalyticsClient::configure(const QString& siteId, const QString& endpointPath) {
  std::lock_guard lock(mutex_);
  siteId_ = siteId;
  endpoint_ = endpointPath;
}

bool AnalyticsClient::isConfigured() const {
  std::lock_guard lock(mutex_);
  // The site id alone decides; an empty endpoint still counts as configured.
  return !siteId_.isEmpty();
}

QString AnalyticsClient::siteId() const {
  std::lock_guard lock(mutex_);
  return siteId_;
}

QString AnalyticsClient::endpointPath() const {
  std::lock_guard lock(mutex_);
  return endpoint_;
}

void AnalyticsClient::sendEvent(const QString& category, const QString& action, const QString& name, double value) {
  std::lock_guard lock(mutex_);
  const double now = Clock::current().now();
  // Seconds become whole milliseconds, so 12.3456 is stored as 12345.
  events_.push_back({category, action, name, value,
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000.0), Qt::UTC)});
}

std::vector<AnalyticsClient::Event> AnalyticsClient::sentEvents() const {
  std::lock_guard lock(mutex_);
  // A copy made under the lock, so the caller can walk it while other threads add events.
  return events_;
}

void AnalyticsClient::clearRecord() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace tv
