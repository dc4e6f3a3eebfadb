#pragma once
// The software updater and the usage-analytics client are outside components.
// This build has neither an update feed nor an analytics endpoint, so both
// record what they are asked locally and send nothing over the network.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <mutex>
#include <vector>

namespace tv {

class SoftwareUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                 setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
 public:
  static SoftwareUpdater* sharedUpdater();
  bool automaticallyChecksForUpdates() const { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool on);
  // A check on demand; recorded, nothing is fetched.
  Q_INVOKABLE void checkForUpdates(QObject* sender = nullptr);
  int checksRequested() const { return checks_; }

 signals:
  void automaticallyChecksForUpdatesChanged(bool on);

 private:
  bool automatic_ = false;
  int checks_ = 0;
};

class AnalyticsClient {
 public:
  struct Event {
    QString category, action, name;
    double value = 0;
    QDateTime at;
  };
  static AnalyticsClient& sharedInstance();
  void configure(const QString& siteId, const QString& endpointPath);
  bool isConfigured() const;
  QString siteId() const;
  QString endpointPath() const;
  // Recorded locally; nothing leaves the machine.
  void sendEvent(const QString& category, const QString& action, const QString& name, double value);
  std::vector<Event> sentEvents() const;
  void clearRecord();

 private:
  mutable std::mutex mutex_;
  QString siteId_, endpoint_;
  std::vector<Event> events_;
};

}  // namespace tv
