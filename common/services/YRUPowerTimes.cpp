#include "common/services/YRUPowerTimes.h"

#include "platform/core/Clock.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UPower");
constexpr int kCallTimeoutMs = 2000;

QVariant unwrap(const QVariant& v) {
  return v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

QVariantMap deviceProperties(const QDBusConnection& bus, const QString& path) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
  call << kDeviceInterface;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QVariantMap out;
  const QVariant arg = reply.arguments().constFirst();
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
    auto* t = new YRUPowerTimes;
    // Signals are delivered to the thread with the event loop.
    if (QCoreApplication* app = QCoreApplication::instance()) t->moveToThread(app->thread());
    // Every device's changes (the handler keeps the battery's), and the
    // devices UPower adds and removes, which may be the battery it did not
    // list yet.
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), t,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(kService, kManagerPath, kService, QStringLiteral("DeviceAdded"), t,
                SLOT(deviceAdded(QDBusObjectPath)));
    bus.connect(kService, kManagerPath, kService, QStringLiteral("DeviceRemoved"), t,
                SLOT(deviceRemoved(QDBusObjectPath)));
    return t;
  }();
  return *instance;
}

YRUPowerTimes::YRUPowerTimes() = default;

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
  const std::optional<Device> found = lookUp(nativePath);
  QMutexLocker lock(&mutex_);
  lookingUp_ = false;
  // A lookup for a supply no longer asked for tells nothing.
  if (generation != generation_) return {toFull_, toEmpty_};
  if (found) {
    objectPath_ = found->objectPath;
    toFull_ = found->toFull;
    toEmpty_ = found->toEmpty;
  } else {
    nextLookUp_ = now + kRetrySeconds;
  }
  return {toFull_, toEmpty_};
}

std::optional<YRUPowerTimes::Device> YRUPowerTimes::lookUp(const QString& nativePath) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return std::nullopt;
  const QDBusMessage reply = bus.call(
      QDBusMessage::createMethodCall(kService, kManagerPath, kService, QStringLiteral("EnumerateDevices")),
      QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  QList<QDBusObjectPath> devices;
  const QVariant arg = reply.arguments().constFirst();
  if (arg.userType() == qMetaTypeId<QDBusArgument>()) arg.value<QDBusArgument>() >> devices;
  for (const QDBusObjectPath& device : devices) {
    const QVariantMap props = deviceProperties(bus, device.path());
    if (props.value(QStringLiteral("NativePath")).toString() != nativePath) continue;
    return Device{device.path(), props.value(QStringLiteral("TimeToFull")).toLongLong(),
                  props.value(QStringLiteral("TimeToEmpty")).toLongLong()};
  }
  return std::nullopt;
}

void YRUPowerTimes::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != kDeviceInterface) return;
  const QString path = calledFromDBus() ? message().path() : QString();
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
  QMutexLocker lock(&mutex_);
  if (objectPath_.isEmpty()) retryNow_ = true;
}

void YRUPowerTimes::deviceRemoved(const QDBusObjectPath& path) {
  QMutexLocker lock(&mutex_);
  if (path.path() != objectPath_) return;
  // The battery went (or UPower lost it): look for it again.
  objectPath_.clear();
  toFull_ = toEmpty_ = 0;
  retryNow_ = true;
}
