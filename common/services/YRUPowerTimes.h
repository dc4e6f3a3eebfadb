#pragma once
// The battery times UPower estimates, for drivers that publish none. The
// device is the one whose NativePath is the power supply's folder name; its
// TimeToFull and TimeToEmpty are then kept current from its PropertiesChanged
// signal, so a refresh reads the cache. Until a lookup finds the device (UPower
// not running yet, or not listing the battery yet) both times are 0 and the
// lookup is made again: at once after UPower adds a device (or gives one a
// native path), else at most every kRetrySeconds. A refresh that asks never
// waits for the bus: it starts the lookup on the main thread, whose calls
// end by their own deadline, and reads the cache; the times arrive with a
// later refresh.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>

namespace tv::dbus {
class NameOwner;
}

class YRUPowerTimes : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  static YRUPowerTimes& shared();

  // Seconds a lookup that found nothing waits before the next one.
  static constexpr double kRetrySeconds = 30;

  // Seconds to full and to empty (0: unknown) of the device whose NativePath
  // is `nativePath`; starts looking it up when it is not known yet and a
  // lookup is due (any thread; never waits).
  std::pair<qint64, qint64> times(const QString& nativePath);
  // Whether a lookup is under way.
  bool isLookingUp();

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void deviceAdded(const QDBusObjectPath& path);
  void deviceRemoved(const QDBusObjectPath& path);

 private:
  struct Device {
    QString objectPath;
    qint64 toFull = 0;
    qint64 toEmpty = 0;
  };

  explicit YRUPowerTimes(const QDBusConnection& bus);
  // Whether the slot running now was called by a signal of UPower's owner.
  bool fromUPower() const;
  // Finds the device on the system bus (main thread), then keeps what it found.
  void lookUp(const QString& nativePath, quint64 generation);
  void lookedUp(quint64 generation, const std::optional<Device>& found);

  tv::dbus::NameOwner* upower_;  // who owns UPower's name; main thread
  QMutex mutex_;
  QString nativePath_;  // the supply asked for last
  QString objectPath_;  // its device; empty until found
  qint64 toFull_ = 0;
  qint64 toEmpty_ = 0;
  bool lookingUp_ = false;
  bool retryNow_ = true;      // UPower added a device since the last lookup
  double nextLookUp_ = 0;     // monotonic seconds; a lookup before then waits
  quint64 generation_ = 0;    // moves when the supply asked for changes
};
