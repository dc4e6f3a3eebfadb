/*
 * Starts a python3-dbusmock process and steers it with blocking D-Bus calls, nearly all sent
 * through mockCall. What the mock's own methods cannot do is sent as Python source, which
 * runOnDevice installs as a method of the device object and then calls. The state of a held
 * Connect lives in attributes of that Python object, not in this class. An adapter comes first,
 * then a device, then its pairing, battery or held connects; holdConnects must come before
 * showLink.
 */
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
// An interface of its own for the helper method, so that it stays out of the BlueZ interfaces a
// client uses.
const QString kTestInterface = QStringLiteral("org.tallyvane.FakeBlueZ");
}  // namespace

// Each early return leaves ok_ false, so a test can ask ok() before it uses the fake.
FakeBlueZ::FakeBlueZ() {
  if (privateBusAddress().isEmpty()) return;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Debian's interpreter, which has the python3-dbusmock package.
  process_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("-t"),
                  QStringLiteral("bluez5")});
  if (!process_.waitForStarted(tvtest::kPatienceMs)) return;
  auto* iface = QDBusConnection::systemBus().interface();
  // The wait also ends when the process dies, for example because the Python module is not
  // installed, so a broken start need not use up the whole wait. That is why the state is tested
  // again afterwards: only a live process with its name on the bus counts as ok.
  ok_ = waitFor([this, iface] {
    return process_.state() == QProcess::NotRunning || (iface && iface->isServiceRegistered(kService).value());
  }) && process_.state() != QProcess::NotRunning;
}

FakeBlueZ::~FakeBlueZ() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    // A mock that ignores the polite request is killed, so that it cannot keep the name from the
    // next test's fake.
    if (!process_.waitForFinished(tvtest::kPatienceMs)) process_.kill();
  }
  // Let the bus tell every client that the name went away.
  auto* iface = QDBusConnection::systemBus().interface();
  waitFor([iface] { return !iface || !iface->isServiceRegistered(kService).value(); });
}

QString FakeBlueZ::devicePath(const QString& address, const QString& adapter) {
  // "aa:bb:cc:dd:ee:ff" on hci0 becomes /org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF. The address is
  // copied first because replace() changes its string in place.
  return QStringLiteral("/org/bluez/%1/dev_%2").arg(adapter, QString(address).replace(QLatin1Char(':'), QLatin1Char('_')).toUpper());
}

// Waits for the reply, so the mock has carried out the change when this returns true. The argument
// types go on the wire as they are in the variants, which is why callers convert to uint or uchar
// where the property needs it.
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

// The adapter is fixed to hci0 here and in the calls below, whatever name addAdapter was given.
bool FakeBlueZ::addDevice(const QString& address, const QString& alias) {
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("AddDevice"), {QStringLiteral("hci0"), address, alias});
}

bool FakeBlueZ::pair(const QString& address, quint32 deviceClass) {
  // The class is written second, over what PairDevice left; a failed pairing skips it. It goes as
  // an unsigned integer, the type BlueZ gives the Class property.
  return mockCall(QStringLiteral("/"), kBlueZMock, QStringLiteral("PairDevice"),
                  {QStringLiteral("hci0"), address, int(deviceClass)}) &&
         setDeviceProperties(address, {{QStringLiteral("Class"), QVariant::fromValue(uint(deviceClass))}});
}

bool FakeBlueZ::setDeviceProperties(const QString& address, const QVariantMap& properties) {
  return mockCall(devicePath(address), kMock, QStringLiteral("UpdateProperties"),
                  {QStringLiteral("org.bluez.Device1"), properties});
}

bool FakeBlueZ::forgetName(const QString& address, const QString& alias) {
  // Without an alias "aa:bb:cc:dd:ee:ff" is shown as "AA-BB-CC-DD-EE-FF". The text is pasted into
  // a single-quoted Python literal, so an alias has to be one that can stand there.
  const QString shown = alias.isEmpty() ? address.toUpper().replace(QLatin1Char(':'), QLatin1Char('-')) : alias;
  // Edits the property table directly: UpdateProperties would send a change signal, and it has no
  // way to remove Name.
  return runOnDevice(address, QStringLiteral("props = self.props['org.bluez.Device1']\n"
                                             "props.pop('Name', None)\n"
                                             "props['Alias'] = dbus.String('%1', variant_level=1)\n"
                                             "ret = 0\n")
                                  .arg(shown)) == 0;
}

bool FakeBlueZ::addBattery(const QString& address, int percentage) {
  // uchar becomes a D-Bus byte, the type of Percentage. The second call sets the same level again,
  // for the sake of its change signal.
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
  // Goes to the mock's control interface, not to the device's Connect method, so holdConnects does
  // not hold it.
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
  // The two empty strings are the signatures: the method takes no arguments and returns none.
  return mockCall(devicePath(address), kMock, QStringLiteral("AddMethod"),
                  {QStringLiteral("org.bluez.Device1"), name, QString(), QString(), code});
}

// Two round trips: AddMethod puts `code` in place of the previous Run, then Run is called and its
// one integer, signature "i", comes back. As -1 stands for an error, code whose result matters has
// to set `ret` to zero or more.
int FakeBlueZ::runOnDevice(const QString& address, const QString& code) {
  if (!mockCall(devicePath(address), kMock, QStringLiteral("AddMethod"),
                {kTestInterface, QStringLiteral("Run"), QString(), QStringLiteral("i"), code}))
    return -1;
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, devicePath(address), kTestInterface, QStringLiteral("Run"));
  const QDBusMessage reply = QDBusConnection::systemBus().call(msg, QDBus::Block, tvtest::kPatienceMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
    qWarning("fake BlueZ: %s", qPrintable(reply.errorMessage()));
    return -1;
  }
  return reply.arguments().constFirst().toInt();
}

// The held Connect answers through dbus-python's reply callbacks, kept on the
// device until the test (or a Disconnect) uses them.
bool FakeBlueZ::holdConnects(const QString& address, bool linkFirst) {
  // A method added through AddMethod answers as soon as its code ends, so Connect is built by hand
  // with async_callbacks, which leaves the reply to whoever calls ok or err later. It is put
  // straight into the mock's method table under the name Connect. The attributes are reset here,
  // so a second call starts with no held Connect and a count of zero.
  const QString install = QStringLiteral(
                              "import dbus.service\n"
                              "def held_connect(device, ok, err):\n"
                              "    device.held_connect = (ok, err)\n"
                              "    device.dropped = False\n"
                              "    if device.link_first:\n"
                              "        device.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True)})\n"
                              "method = dbus.service.method('org.bluez.Device1', in_signature='', out_signature='',\n"
                              "                             async_callbacks=('ok', 'err'))(held_connect)\n"
                              "method.__name__ = 'Connect'\n"
                              "self.methods.setdefault('org.bluez.Device1', {})['Connect'] = ('', '', '', method)\n"
                              "self.link_first = %1\n"
                              "self.held_connect = None\n"
                              "self.dropped = False\n"
                              "self.disconnects = 0\n"
                              "ret = 0\n")
                              .arg(linkFirst ? QStringLiteral("True") : QStringLiteral("False"));
  // Disconnect is replaced only once Connect is in place. It takes the held callbacks off the
  // device before it uses them, so that a later answerConnect finds none and the call is not
  // answered twice. `dropped` stays set until the next Connect arrives.
  return runOnDevice(address, install) == 0 &&
         addDeviceMethod(address, QStringLiteral("Disconnect"),
                         QStringLiteral("self.disconnects += 1\n"
                                        "self.dropped = True\n"
                                        "held = self.held_connect\n"
                                        "self.held_connect = None\n"
                                        "self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(False), "
                                        "'ServicesResolved': dbus.Boolean(False)})\n"
                                        "if held:\n"
                                        "    held[1](dbus.exceptions.DBusException('Connection aborted', "
                                        "name='org.bluez.Error.Failed'))\n"));
}

bool FakeBlueZ::connectHeld(const QString& address) {
  // The default in getattr makes this false, not an error, on a device without holdConnects.
  return runOnDevice(address, QStringLiteral("ret = int(getattr(self, 'held_connect', None) is not None)")) == 1;
}

bool FakeBlueZ::answerConnect(const QString& address, const QString& code) {
  QString body;
  // The code goes inside the Python `if held:` block, so each line gets four more spaces: "a\nb"
  // becomes "    a\n    b\n". Empty code gives one blank line, which Python ignores.
  for (const QString& line : code.split(QLatin1Char('\n'))) body += QStringLiteral("    ") + line + QLatin1Char('\n');
  // The code runs before held[0]() answers, so its property changes go out ahead of the Connect
  // reply. `ret` is set before it, so the code must leave `ret` alone.
  return runOnDevice(address, QStringLiteral("held = getattr(self, 'held_connect', None)\n"
                                             "ret = int(held is not None)\n"
                                             "if held:\n"
                                             "    self.held_connect = None\n"
                                             "%1"
                                             "    held[0]()\n")
                                  .arg(body)) == 1;
}

bool FakeBlueZ::showLink(const QString& address) {
  // True means that the call went through, not that the link shows: after a Disconnect `ret` is 0,
  // which still passes. Without holdConnects `dropped` does not exist, and the call fails.
  return runOnDevice(address, QStringLiteral("ret = int(not self.dropped)\n"
                                             "if ret:\n"
                                             "    self.UpdateProperties('org.bluez.Device1', "
                                             "{'Connected': dbus.Boolean(True)})\n")) >= 0;
}

int FakeBlueZ::disconnects(const QString& address) {
  return runOnDevice(address, QStringLiteral("ret = getattr(self, 'disconnects', 0)"));
}

}  // namespace tvtest
