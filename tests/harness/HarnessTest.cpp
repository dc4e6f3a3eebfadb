// What every test executable's main() promises: a bus that starts no program
// of the machine, and nothing started that outlives the executable. Each case
// runs this executable again with one of the "Child" tests below.
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

const char kChild[] = "TV_HARNESS_CHILD";

// The names a desktop's session and system buses start on demand, which the
// project's code calls.
const QStringList kDesktopNames = {
    "org.freedesktop.portal.Desktop", "org.freedesktop.Notifications", "org.bluez",
    "org.freedesktop.UPower",         "org.freedesktop.UDisks2",       "org.freedesktop.login1",
    "org.kde.StatusNotifierWatcher",  "ca.desrt.dconf",                "org.a11y.Bus"};

// Runs this executable's `test` with `env` added; its exit code (-1: crashed).
int runChild(const QString& test, const QProcessEnvironment& env = {}) {
  QProcess child;
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  all.insert(env);
  all.insert(QString::fromLatin1(kChild), test);
  child.setProcessEnvironment(all);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
  if (!child.waitForStarted(tvtest::kPatienceMs)) return -2;
  // Its own leftovers take their sweep's seconds, so twice the patience.
  if (!child.waitForFinished(2 * tvtest::kPatienceMs)) return -3;
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

bool inChild(const char* test) { return qgetenv(kChild) == test; }

// Gone, or ended and waiting for its parent to collect it.
bool ended(qint64 pid) {
  const QByteArray stat = tvtest::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.isEmpty()) return true;
  const int close = stat.lastIndexOf(')');
  return close > 0 && stat.mid(close + 2, 1) == "Z";
}

}  // namespace

// Every name the project calls stays unowned on the tests' bus, though the
// user's and the system's data folders offer programs for each.
TEST(TestBus, StartsNoProgramOfTheMachine) {
  QTemporaryDir dir;
  const QString log = dir.filePath("started");
  const QString standIn = dir.filePath("stand-in");
  tvtest::writeFile(standIn, "#!/bin/sh\necho \"$1\" >> '" + log.toUtf8() + "'\n");
  ASSERT_TRUE(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  for (const QString& folder : {QStringLiteral("user"), QStringLiteral("system")})
    for (const QString& name : kDesktopNames)
      tvtest::writeFile(dir.filePath(folder + "/dbus-1/services/" + name + ".service"),
                        ("[D-BUS Service]\nName=" + name + "\nExec=" + standIn + " " + name + "\n").toUtf8());
  QProcessEnvironment env;
  env.insert("XDG_DATA_HOME", dir.filePath("user"));
  env.insert("XDG_DATA_DIRS", dir.filePath("system"));
  EXPECT_EQ(runChild("TestBusChild.NothingToStart", env), 0);
  EXPECT_FALSE(QFile::exists(log)) << tvtest::readFile(log).constData();
}

TEST(TestBusChild, NothingToStart) {
  if (!inChild("TestBusChild.NothingToStart")) GTEST_SKIP() << "run by TestBus";
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  for (QDBusConnection bus : {QDBusConnection::sessionBus(), QDBusConnection::systemBus()}) {
    ASSERT_TRUE(bus.isConnected());
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames"));
    EXPECT_EQ(names.arguments().value(0).toStringList().join(' ').toStdString(), "org.freedesktop.DBus");
    for (const QString& name : kDesktopNames) {
      // A call starts a name's program where the bus knows one.
      const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
          name, "/", "org.freedesktop.DBus.Peer", "Ping"), QDBus::Block, tvtest::kPatienceMs);
      EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.ServiceUnknown") << qPrintable(name);
      EXPECT_FALSE(bus.interface()->isServiceRegistered(name).value()) << qPrintable(name);
    }
  }
}

// Whether the executable returns, aborts or is killed, what it started is
// ended: a child it forgot, and a program detached into a session of its own.
TEST(Leftovers, NothingStartedOutlivesTheExecutable) {
  for (const QString ending : {"return", "abort", "kill"}) {
    QTemporaryDir dir;
    QProcessEnvironment env;
    env.insert("TV_HARNESS_ENDING", ending);
    env.insert("TV_HARNESS_PIDS", dir.filePath("pids"));
    runChild("LeftoversChild.StartsAndEnds", env);
    const QList<QByteArray> pids = tvtest::readFile(dir.filePath("pids")).split(' ');
    ASSERT_EQ(pids.size(), 2) << qPrintable(ending);
    for (const QByteArray& pid : pids)
      EXPECT_TRUE(tvtest::waitFor([&] { return ended(pid.toLongLong()); })) << qPrintable(ending) << " " << pid.constData();
  }
}

TEST(LeftoversChild, StartsAndEnds) {
  if (!inChild("LeftoversChild.StartsAndEnds")) GTEST_SKIP() << "run by Leftovers";
  auto* forgotten = new QProcess;  // never ended nor deleted
  forgotten->start("sleep", {"300"});
  ASSERT_TRUE(forgotten->waitForStarted(tvtest::kPatienceMs));
  qint64 detached = 0;
  ASSERT_TRUE(QProcess::startDetached("setsid", {"sleep", "300"}, {}, &detached));
  tvtest::writeFile(qEnvironmentVariable("TV_HARNESS_PIDS"),
                    QByteArray::number(forgotten->processId()) + " " + QByteArray::number(detached));
  const QByteArray ending = qgetenv("TV_HARNESS_ENDING");
  if (ending == "abort") std::abort();
  if (ending == "kill") ::kill(::getpid(), SIGKILL);
}
