#include "platform/desktop/ScreenReader.h"

#include "platform/core/Dispatch.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tv {
namespace {
// A D-Bus variant, unwrapped where it arrives wrapped.
bool isTrue(QVariant value) {
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value.typeId() == QMetaType::Bool && value.toBool();
}

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kEnabled = QStringLiteral("ScreenReaderEnabled");
}  // namespace

ScreenReader& ScreenReader::shared() {
  static ScreenReader* reader = [] {
    auto* r = new ScreenReader;
    if (QCoreApplication* app = QCoreApplication::instance()) r->moveToThread(app->thread());
    return r;
  }();
  return *reader;
}

ScreenReader::ScreenReader() = default;

bool ScreenReader::isEnabled() {
  if (!started_.exchange(true)) dispatch::mainAsync(this, [this] { start(); });
  return enabled_.load();
}

void ScreenReader::start() {
  QDBusConnection bus = tv::dbus::sessionBus();
  if (!bus.isConnected()) return;
  // The accessibility bus coming (a screen reader starting it) or going.
  bus_ = new dbus::NameOwner(bus, kService, this);
  connect(bus_, &dbus::NameOwner::ownerChanged, this, [this](const QString&, const QString& owner) {
    if (owner.isEmpty())
      setEnabled(false);
    else
      refresh();
  });
  connect(bus_, &dbus::NameOwner::missedWhileAsking, this, &ScreenReader::refresh);
  // Any sender, told apart in the slot: naming the service here would make
  // Qt wait for its owner.
  bus.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
              SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
  refresh();
}

void ScreenReader::refresh() {
  if (!dispatch::isMainThread()) {
    dispatch::mainAsync(this, [this] { refresh(); });
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
  call << kStatus << kEnabled;
  // A running screen reader has started the bus already; asking must not start one.
  call.setAutoStartService(false);
  dbus::call(tv::dbus::sessionBus(), call, 2000, this, [this](const QDBusMessage& reply) {
    // No bus, no answer: no screen reader.
    setEnabled(isTrue(dbus::firstArgument(reply)));
  });
}

void ScreenReader::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                                     const QDBusMessage& message) {
  if (interface != kStatus || !bus_->sentByOwner(message)) return;
  if (changed.contains(kEnabled)) {
    setEnabled(isTrue(changed.value(kEnabled)));
  } else if (invalidated.contains(kEnabled)) {
    refresh();
  }
}

void ScreenReader::setEnabled(bool enabled) {
  if (enabled_.exchange(enabled) != enabled) emit enabledChanged(enabled);
}

}  // namespace tv
