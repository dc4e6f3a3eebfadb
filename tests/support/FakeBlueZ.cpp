#include "tests/support/FakeBlueZ.h"

#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tvtest {

namespace {
const QString kService = QStringLiteral("org.bluez");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kBlueZMock = QStringLiteral("org.bluez.Mock");
}  // namespace

FakeBlueZ::FakeBlueZ() {
  if (privateBusAddress().isEmpty()) return;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Debian's interpreter, which has the python3-dbusmock package.
  process_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("-t"),
                  QStringLiteral("bluez5")});
  if (!process_.waitForStarted(tvtest::kPatienceMs)) return;
  auto* iface = QDBusConnection::systemBus().interface();
  ok_ = waitFor([this, iface] {
    return process_.state() == QProcess::NotRunning || (iface && iface->isServiceRegistered(kService).value());
  }) && process_.state() != QProcess::NotRunning;
}

FakeBlueZ::~FakeBlueZ() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(tvtest::kPatienceMs)) process_.kill();
  }
  // Let the bus tell every client that the name went away.
  auto* iface = QDBusConnection::systemBus().interface();
  waitFor([iface] { return !iface || !iface->isServiceRegistered(kService).value(); });
}

QString FakeBlueZ::devicePath(const QString& address, const QString& adapter) {
  return QStringLiteral("/org/bluez/%1/dev_%2").arg(adapter, QString(address).replace(QLatin1Char(':'), QLatin1Char('_')).toUpper());
}

bool FakeBlueZ::mockCall(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& args) {
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, interface, method);
  msg.setArguments(args);
  const QDBusMessage reply = QDBusConnection::systemBus().call(msg, QDBus::Block, tvtest::kPatienceMs);
  if (reply.type() == QDBusMessage::ErrorMessage) qWarning("fake BlueZ: %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool FakeBlueZ::addAdapter(const QString& name) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("AddAdapter"), {name, QStringLiteral("tallyvane")});
}

bool FakeBlueZ::addDevice(const QString& address, const QString& alias) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("AddDevice"), {QStringLiteral("hci0"), address, alias});
}

bool FakeBlueZ::pair(const QString& address, quint32 deviceClass) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("PairDevice"),
                  {QStringLiteral("hci0"), address, int(deviceClass)}) &&
         setDeviceProperties(address, {{QStringLiteral("Class"), QVariant::fromValue(uint(deviceClass))}});
}

bool FakeBlueZ::setDeviceProperties(const QString& address, const QVariantMap& properties) {
  return mockCall(devicePath(address), kMock, QStringLiteral("UpdateProperties"),
                  {QStringLiteral("org.bluez.Device1"), properties});
}

bool FakeBlueZ::addBattery(const QString& address, int percentage) {
  return mockCall(devicePath(address), kMock, QStringLiteral("AddProperties"),
                  {QStringLiteral("org.bluez.Battery1"),
                   QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(percentage))}}}) &&
         setBattery(address, percentage);
}

bool FakeBlueZ::setBattery(const QString& address, int percentage) {
  return mockCall(devicePath(address), kMock, QStringLiteral("UpdateProperties"),
                  {QStringLiteral("org.bluez.Battery1"),
                   QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(percentage))}}});
}

bool FakeBlueZ::connectDevice(const QString& address) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("ConnectDevice"), {QStringLiteral("hci0"), address});
}

bool FakeBlueZ::disconnectDevice(const QString& address) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("DisconnectDevice"), {QStringLiteral("hci0"), address});
}

bool FakeBlueZ::setPowered(bool on) {
  return mockCall(QStringLiteral("/org/bluez/hci0"), kMock, QStringLiteral("UpdateProperties"),
                  {QStringLiteral("org.bluez.Adapter1"), QVariantMap{{QStringLiteral("Powered"), on}}});
}

bool FakeBlueZ::addDeviceMethod(const QString& address, const QString& name, const QString& code) {
  return mockCall(devicePath(address), kMock, QStringLiteral("AddMethod"),
                  {QStringLiteral("org.bluez.Device1"), name, QString(), QString(), code});
}

}  // namespace tvtest
