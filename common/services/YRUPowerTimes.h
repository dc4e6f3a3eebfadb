#pragma once
// The battery times UPower estimates, for drivers that publish none. The
// device is found once (its NativePath is the power supply's folder name);
// from then on its TimeToFull and TimeToEmpty are kept current from its
// PropertiesChanged signal, so a refresh reads the cache and makes no D-Bus
// call. Without UPower, or without a matching device, both times stay 0.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

class YRUPowerTimes : public QObject {
  Q_OBJECT
 public:
  static YRUPowerTimes& shared();

  // Seconds to full and to empty (0: unknown) of the device whose NativePath
  // is `nativePath`. The first call for a path looks it up on the system bus.
  std::pair<qint64, qint64> times(const QString& nativePath);

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  YRUPowerTimes();
  void lookUp(const QString& nativePath);

  QMutex mutex_;
  bool looked_ = false;
  QString nativePath_;  // the path looked up last (found or not)
  QString objectPath_;  // its device; empty when none
  qint64 toFull_ = 0;
  qint64 toEmpty_ = 0;
};
