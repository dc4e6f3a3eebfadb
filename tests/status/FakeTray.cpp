#include "tests/status/FakeTray.h"

#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>

namespace tvtest {

namespace {
int gConnections = 0;
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
}  // namespace

FakeWatcher::FakeWatcher()
    : name_(QStringLiteral("fake-watcher-%1").arg(++gConnections)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
  running_ =
      connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAllSlots) &&
      connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  owners_ = new QDBusServiceWatcher({}, connection_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& service) { events.append({clock.elapsed(), QStringLiteral("gone"), service}); });
  clock.start();
}

QStringList FakeWatcher::shown(bool newFirst) const {
  QStringList out;
  for (const Event& e : events) {
    if (e.what == QStringLiteral("register") && !out.contains(e.service)) {
      if (newFirst)
        out.prepend(e.service);
      else
        out.append(e.service);
    } else if (e.what == QStringLiteral("drop") || e.what == QStringLiteral("gone")) {
      out.removeAll(e.service);
    }
  }
  return out;
}

FakeWatcher::~FakeWatcher() { stop(); }

void FakeWatcher::stop() {
  if (!running_) return;
  running_ = false;
  connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
  QDBusConnection::disconnectFromBus(name_);
}

void FakeWatcher::drop(const QString& service) {
  events.append({clock.elapsed(), QStringLiteral("drop"), service});
  QDBusMessage dropped = QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                                    QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                    QStringLiteral("StatusNotifierItemUnregistered"));
  dropped << service;
  connection_.send(dropped);
}

void FakeWatcher::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
  registered << service;
  senders << message.service();
  owners_->addWatchedService(service);
  events.append({clock.elapsed(), QStringLiteral("register"), service});
  if (!readsItems) return;
  QDBusMessage get = QDBusMessage::createMethodCall(service, kItemPath, kProps, QStringLiteral("Get"));
  get << kItem << QStringLiteral("Id");
  events.append({clock.elapsed(), QStringLiteral("read"), service});
  connection_.asyncCall(get);
}

FakeHost::FakeHost()
    : name_(QStringLiteral("fake-host-%1").arg(++gConnections)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
  tv::registerStatusDBusTypes();
}

FakeHost::~FakeHost() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage FakeHost::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
  m.setArguments(args);
  // The item lives on this thread: wait with the event loop running.
  return connection_.call(m, QDBus::BlockWithGui, tvtest::kPatienceMs);
}

QVariant FakeHost::property(const QString& service, const QString& name) {
  const QDBusMessage reply = call(service, kItemPath, kProps, QStringLiteral("Get"), {kItem, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariantMap FakeHost::allProperties(const QString& service) {
  const QDBusMessage reply = call(service, kItemPath, kProps, QStringLiteral("GetAll"), {kItem});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QVariantMap out;
  reply.arguments().first().value<QDBusArgument>() >> out;
  return out;
}

tv::SniPixmapList FakeHost::iconPixmap(const QString& service) {
  tv::SniPixmapList list;
  const QVariant v = property(service, QStringLiteral("IconPixmap"));
  if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> list;
  return list;
}

bool FakeHost::hasOwner(const QString& service) {
  return connection_.interface()->isServiceRegistered(service).value();
}

void FakeHost::listen(const QString& service) {
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewTitle"), this, SLOT(newTitle()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewIcon"), this, SLOT(newIcon()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewToolTip"), this, SLOT(newToolTip()));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("NewStatus"), this, SLOT(newStatus(QString)));
  connection_.connect(service, kItemPath, kItem, QStringLiteral("XAyatanaNewLabel"), this,
                      SLOT(newLabel(QString,QString)));
  connection_.connect(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QStringLiteral("LayoutUpdated"), this, SLOT(layoutUpdated(uint, int)));
  connection_.connect(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QStringLiteral("ItemsPropertiesUpdated"), this, SLOT(itemsPropertiesUpdated(QDBusMessage)));
  // The match rules go out ahead of anything sent later on this connection:
  // once the bus has answered a call, it routes the item's signals here.
  connection_.interface()->isServiceRegistered(service);
}

void FakeHost::layoutUpdated(uint revision, int parent) {
  ++counts_["LayoutUpdated"];
  menuSignals.append({QStringLiteral("LayoutUpdated"), revision, parent});
}

void FakeHost::itemsPropertiesUpdated(const QDBusMessage& message) {
  ++counts_["ItemsPropertiesUpdated"];
  tv::DBusMenuItemList updated;
  tv::DBusMenuItemKeysList removed;
  message.arguments().value(0).value<QDBusArgument>() >> updated;
  message.arguments().value(1).value<QDBusArgument>() >> removed;
  QVariantList args{QStringLiteral("ItemsPropertiesUpdated")};
  for (const tv::DBusMenuItem& i : updated) args << i.id << i.properties;
  for (const tv::DBusMenuItemKeys& k : removed) args << k.id << k.properties;
  menuSignals.append(args);
}

}  // namespace tvtest
