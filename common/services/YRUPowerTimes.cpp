#include "common/services/YRUPowerTimes.h"

#include "platform/core/Clock.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>
#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UPower");
constexpr int kCallTimeoutMs = 2000;

QVariant unwrap(const QVariant& v) {
  return v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

QVariantMap deviceProperties(const QDBusMessage& reply) {
  const QVariant arg = tv::dbus::firstArgument(reply);
  QVariantMap out;
  if (arg.userType() == qMetaTypeId<QDBusArgument>()) {
    arg.value<QDBusArgument>() >> out;
  } else {
    out = arg.toMap();
  }
  for (auto it = out.begin(); it != out.end(); ++it) it.value() = unwrap(it.value());
  return out;
}

}  // namespace

YRUPowerTimes& YRUPowerTimes::shared() {
  static YRUPowerTimes* instance = [] {
    QDBusConnection bus = tv::dbus::systemBus();
    auto* t = new YRUPowerTimes(bus);
    // Signals are delivered to the thread with the event loop.
    if (QCoreApplication* app = QCoreApplication::instance()) t->moveToThread(app->thread());
    // Every device's changes (the handler keeps the battery's), and the
    // devices UPower adds and removes, which may be the battery it did not
    // list yet. Any sender, told apart in the slots: naming UPower here
    // would make Qt wait for its owner.
    bus.connect(QString(), QString(), kProperties, QStringLiteral("PropertiesChanged"), t,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(QString(), kManagerPath, kService, QStringLiteral("DeviceAdded"), t,
                SLOT(deviceAdded(QDBusObjectPath)));
    bus.connect(QString(), kManagerPath, kService, QStringLiteral("DeviceRemoved"), t,
                SLOT(deviceRemoved(QDBusObjectPath)));
    return t;
  }();
  return *instance;
}

YRUPowerTimes::YRUPowerTimes(const QDBusConnection& bus) : upower_(new tv::dbus::NameOwner(bus, kService, this)) {
  // A change UPower told before its owner was known: read the battery again,
  // and no lookup asked before counts.
  connect(upower_, &tv::dbus::NameOwner::missedWhileAsking, this, [this] {
    QMutexLocker lock(&mutex_);
    objectPath_.clear();
    retryNow_ = true;
    ++generation_;
  });
}

bool YRUPowerTimes::fromUPower() const { return calledFromDBus() && upower_->sentByOwner(message()); }

std::pair<qint64, qint64> YRUPowerTimes::times(const QString& nativePath) {
  const double now = tv::Clock::current().monotonic();
  quint64 generation = 0;
  {
    QMutexLocker lock(&mutex_);
    if (nativePath != nativePath_) {
      nativePath_ = nativePath;
      objectPath_.clear();
      toFull_ = toEmpty_ = 0;
      retryNow_ = true;
      ++generation_;
    }
    if (!objectPath_.isEmpty() || lookingUp_ || nativePath.isEmpty() || (!retryNow_ && now < nextLookUp_))
      return {toFull_, toEmpty_};
    lookingUp_ = true;
    retryNow_ = false;
    generation = generation_;
  }
  // On the main thread, whose event loop carries the answers; this refresh
  // goes on with what is known.
  QMetaObject::invokeMethod(
      this, [this, nativePath, generation] { lookUp(nativePath, generation); }, Qt::QueuedConnection);
  QMutexLocker lock(&mutex_);
  return {toFull_, toEmpty_};
}

bool YRUPowerTimes::isLookingUp() {
  QMutexLocker lock(&mutex_);
  return lookingUp_;
}

void YRUPowerTimes::lookUp(const QString& nativePath, quint64 generation) {
  QDBusConnection bus = tv::dbus::systemBus();
  const QDBusMessage list =
      QDBusMessage::createMethodCall(kService, kManagerPath, kService, QStringLiteral("EnumerateDevices"));
  tv::dbus::call(bus, list, kCallTimeoutMs, this, [this, bus, nativePath, generation](const QDBusMessage& reply) {
    QList<QDBusObjectPath> devices;
    const QVariant arg = tv::dbus::firstArgument(reply);
    if (arg.userType() == qMetaTypeId<QDBusArgument>()) arg.value<QDBusArgument>() >> devices;
    if (devices.isEmpty()) return lookedUp(generation, std::nullopt);
    // Every device's properties; the first in UPower's order that is the
    // supply wins, once all answered.
    auto found = std::make_shared<QList<std::optional<Device>>>(devices.size());
    auto left = std::make_shared<qsizetype>(devices.size());
    for (qsizetype i = 0; i < devices.size(); ++i) {
      QDBusMessage call = QDBusMessage::createMethodCall(kService, devices[i].path(), kProperties, QStringLiteral("GetAll"));
      call << kDeviceInterface;
      tv::dbus::call(bus, call, kCallTimeoutMs, this,
                     [this, found, left, i, path = devices[i].path(), nativePath, generation](const QDBusMessage& reply) {
                       const QVariantMap props = deviceProperties(reply);
                       if (props.value(QStringLiteral("NativePath")).toString() == nativePath)
                         (*found)[i] = Device{path, props.value(QStringLiteral("TimeToFull")).toLongLong(),
                                              props.value(QStringLiteral("TimeToEmpty")).toLongLong()};
                       if (--*left > 0) return;
                       for (const std::optional<Device>& device : std::as_const(*found))
                         if (device) return lookedUp(generation, device);
                       lookedUp(generation, std::nullopt);
                     });
    }
  });
}

void YRUPowerTimes::lookedUp(quint64 generation, const std::optional<Device>& found) {
  const double now = tv::Clock::current().monotonic();
  QMutexLocker lock(&mutex_);
  lookingUp_ = false;
  // A lookup for a supply no longer asked for tells nothing.
  if (generation != generation_) return;
  if (found) {
    objectPath_ = found->objectPath;
    toFull_ = found->toFull;
    toEmpty_ = found->toEmpty;
  } else {
    nextLookUp_ = now + kRetrySeconds;
  }
}

void YRUPowerTimes::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != kDeviceInterface || !fromUPower()) return;
  const QString path = message().path();
  QMutexLocker lock(&mutex_);
  if (path.isEmpty() || path != objectPath_) {
    // A device that now has a native path may be the battery not found yet.
    if (objectPath_.isEmpty() && changed.contains(QStringLiteral("NativePath"))) retryNow_ = true;
    return;
  }
  if (const auto it = changed.find(QStringLiteral("TimeToFull")); it != changed.end()) toFull_ = unwrap(*it).toLongLong();
  if (const auto it = changed.find(QStringLiteral("TimeToEmpty")); it != changed.end()) toEmpty_ = unwrap(*it).toLongLong();
}

void YRUPowerTimes::deviceAdded(const QDBusObjectPath&) {
  if (!fromUPower()) return;
  QMutexLocker lock(&mutex_);
  if (objectPath_.isEmpty()) retryNow_ = true;
}

void YRUPowerTimes::deviceRemoved(const QDBusObjectPath& path) {
  if (!fromUPower()) return;
  QMutexLocker lock(&mutex_);
  if (path.path() != objectPath_) return;
  // The battery went (or UPower lost it): look for it again.
  objectPath_.clear();
  toFull_ = toEmpty_ = 0;
  retryNow_ = true;
}
