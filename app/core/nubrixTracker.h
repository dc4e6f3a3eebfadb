#pragma once
// The daily usage ping: once an hour it checks whether a day has passed since
// the last event and, if so, sends one event (the application's identifier and
// version) through the analytics client. The date of the last event is kept in
// the standard defaults under "lastUsedDate".
#include "platform/core/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class nubrixTracker : public QObject {
  Q_OBJECT
 public:
  // The one tracker of the process, made (and started) on first use.
  static nubrixTracker* sharedTracked();

  // init: reads the version, identifier and last date, then starts the hourly
  // timer. Made on the main thread.
  nubrixTracker();
  ~nubrixTracker() override;

  void launchTracker();
  void variableForTracker();
  void changeTrackerStatus();
  Q_INVOKABLE void appLaunched();
  Q_INVOKABLE void dailyCount();

  bool trackerStatus = false;
  QString SWVersion;
  QDateTime recordedDate;  // invalid: no event recorded
  QString appIdentifier;
  float timerInterval = 3600;

  static inline const QString kLastUsedDateKey = QStringLiteral("lastUsedDate");
  static inline const QString kSiteId = QStringLiteral("2");
  static const QString& endpoint();

 private:
  std::optional<tv::Clock::TimerId> vkmTimer_;
};
