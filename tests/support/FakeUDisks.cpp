/*
 * Runs the UDisks2 template in a python3-dbusmock process and controls it through blocking calls
 * to the mock interface on the root object. The private call() carries each of them and turns
 * success into a valid QVariant, which the bool methods test. The drives, blocks, errors and
 * recorded calls live in the Python process and end with it.
 */
#include "tests/support/FakeUDisks.h"

#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace tvtest {

namespace {
const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kMockIface = QStringLiteral("org.freedesktop.UDisks2.Mock");
}  // namespace

FakeUDisks::FakeUDisks() {
  if (privateBusAddress().isEmpty()) return;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Drops the mock's standard output; its error output still reaches the test's own.
  process_.setStandardOutputFile(QProcess::nullDevice());
  // Debian's interpreter, which has the python3-dbusmock package.
  process_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("-t"),
                  fixture(QStringLiteral("dbusmock/udisks2.py"))});
  if (!process_.waitForStarted(tvtest::kPatienceMs)) return;
  auto* iface = QDBusConnection::systemBus().interface();
  // Ends early if the process dies, hence the second look at its state: a dead process is not ok
  // even though the wait succeeded.
  ok_ = waitFor([this, iface] {
    return process_.state() == QProcess::NotRunning || (iface && iface->isServiceRegistered(kService).value());
  }) && process_.state() != QProcess::NotRunning;
}

FakeUDisks::~FakeUDisks() { stop(); }

void FakeUDisks::stop() {
  // Skipped when the process has already ended, so the destructor can follow an explicit stop().
  // ok() keeps its value after that: it tells how the start went.
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(tvtest::kPatienceMs)) process_.kill();
  }
  auto* iface = QDBusConnection::systemBus().interface();
  waitFor([iface] { return !iface || !iface->isServiceRegistered(kService).value(); });
}

QVariant FakeUDisks::call(const QString& method, const QVariantList& args) {
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, QString::fromLatin1(kRoot), kMockIface, method);
  msg.setArguments(args);
  const QDBusMessage reply = QDBusConnection::systemBus().call(msg, QDBus::Block, tvtest::kPatienceMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    qWarning("fake UDisks2: %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    return {};
  }
  // A method that returns nothing yields true, so that an invalid QVariant means failure and
  // nothing else.
  return reply.arguments().value(0, QVariant(true));
}

bool FakeUDisks::addDrive(const QString& name, bool canPowerOff, bool ejectable) {
  return call(QStringLiteral("AddDrive"), {name, canPowerOff, ejectable}).isValid();
}

bool FakeUDisks::addBlock(const QString& name, const QVariantMap& props) {
  QVariantMap wire;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    // Object paths have their own D-Bus type, so these two strings are converted; sent as they
    // are, they would arrive as plain strings.
    if (it.key() == QLatin1String("Drive") || it.key() == QLatin1String("Table"))
      wire.insert(it.key(), QVariant::fromValue(QDBusObjectPath(it.value().toString())));
    else
      wire.insert(it.key(), it.value());
  }
  return call(QStringLiteral("AddBlock"), {name, wire}).isValid();
}

bool FakeUDisks::setMountPoints(const QString& blockName, const QStringList& points) {
  // Takes the short block name, as addBlock does, but sends the full object path.
  return call(QStringLiteral("SetMountPoints"), {blockPath(blockName), points}).isValid();
}

bool FakeUDisks::setError(const QString& method, const QString& name, const QString& message) {
  return call(QStringLiteral("SetError"), {method, name, message}).isValid();
}

// A failed call gives an empty list too, just like a fake that has recorded nothing; only the
// warning in the log tells them apart.
QStringList FakeUDisks::calls() { return call(QStringLiteral("GetRecordedCalls"), {}).toStringList(); }

bool FakeUDisks::clearCalls() { return call(QStringLiteral("ClearRecordedCalls"), {}).isValid(); }

}  // namespace tvtest
