#include "common/services/YRUPowerTimes.h"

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
    return t;
  }();
  return *instance;
}

YRUPowerTimes::YRUPowerTimes() = default;

std::pair<qint64, qint64> YRUPowerTimes::times(const QString& nativePath) {
  QMutexLocker lock(&mutex_);
  if (!looked_ || nativePath != nativePath_) {
    looked_ = true;
    nativePath_ = nativePath;
    lookUp(nativePath);
  }
  return {toFull_, toEmpty_};
}

void YRUPowerTimes::lookUp(const QString& nativePath) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!objectPath_.isEmpty()) {
    bus.disconnect(kService, objectPath_, kProperties, QStringLiteral("PropertiesChanged"), this,
                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  }
  objectPath_.clear();
  toFull_ = toEmpty_ = 0;
  if (!bus.isConnected() || nativePath.isEmpty()) return;
  const QDBusMessage reply =
      bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UPower"), kService,
                                              QStringLiteral("EnumerateDevices")),
               QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
  QList<QDBusObjectPath> devices;
  const QVariant arg = reply.arguments().constFirst();
  if (arg.userType() == qMetaTypeId<QDBusArgument>()) arg.value<QDBusArgument>() >> devices;
  for (const QDBusObjectPath& device : devices) {
    const QVariantMap props = deviceProperties(bus, device.path());
    if (props.value(QStringLiteral("NativePath")).toString() != nativePath) continue;
    objectPath_ = device.path();
    toFull_ = props.value(QStringLiteral("TimeToFull")).toLongLong();
    toEmpty_ = props.value(QStringLiteral("TimeToEmpty")).toLongLong();
    bus.connect(kService, objectPath_, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    return;
  }
}

void YRUPowerTimes::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != kDeviceInterface) return;
  QMutexLocker lock(&mutex_);
  if (const auto it = changed.find(QStringLiteral("TimeToFull")); it != changed.end()) toFull_ = unwrap(*it).toLongLong();
  if (const auto it = changed.find(QStringLiteral("TimeToEmpty")); it != changed.end()) toEmpty_ = unwrap(*it).toLongLong();
}
