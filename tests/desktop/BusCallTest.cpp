// Calls through tv::dbus end whatever the bus does: a service that never
// answers, and the bus daemon killed while the call is out.
#include "platform/desktop/BusCall.h"
#include "platform/core/Process.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>
#include <optional>

// Takes every call and never answers it.
class SilentService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.tallyvane.test.Silent")
 public:
  int asked = 0;
 public slots:
  void Hang() {
    ++asked;
    setDelayedReply(true);
  }
};

namespace {

// Each way the bus can leave a call without an answer, and each call kind.
TEST(BusCall, EveryCallEndsWhetherNobodyAnswersOrTheBusGoesAway) {
  struct Case {
    const char* what;
    bool killBus;
    int deadlineMs;
    QString error;
  };
  const Case cases[] = {
      {"nobody answers: its own deadline", false, 300, QStringLiteral("org.freedesktop.DBus.Error.NoReply")},
      // A deadline no test waits for: only the bus going ends the call.
      {"the bus goes away", true, 3600 * 1000, QStringLiteral("org.freedesktop.DBus.Error.Disconnected")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::OwnBus daemon;
    if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    const QString client = QStringLiteral("bus-call-client-%1").arg(c.killBus);
    const QString server = QStringLiteral("bus-call-server-%1").arg(c.killBus);
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), client);
    QDBusConnection serving = QDBusConnection::connectToBus(daemon.address(), server);
    ASSERT_TRUE(bus.isConnected() && serving.isConnected());
    SilentService silent;
    ASSERT_TRUE(serving.registerObject(QStringLiteral("/"), &silent, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serving.registerService(QStringLiteral("org.tallyvane.test.Silent")));

    QObject context;
    int goneCalls = 0;
    ASSERT_TRUE(tv::dbus::onGone(bus, &context, [&] { ++goneCalls; }));
    std::optional<QDBusMessage> reply;
    const QDBusMessage hang = QDBusMessage::createMethodCall(QStringLiteral("org.tallyvane.test.Silent"), QStringLiteral("/"),
                                                             QStringLiteral("org.tallyvane.test.Silent"),
                                                             QStringLiteral("Hang"));
    tv::dbus::call(bus, hang, c.deadlineMs, &context, [&](const QDBusMessage& r) { reply = r; });
    std::optional<bool> owned;
    std::optional<quint32> pid;
    ASSERT_TRUE(tvtest::waitFor([&] { return silent.asked == 1; }));
    if (c.killBus) {
      daemon.kill();
      // Asked of a bus already gone: answered all the same.
      tv::dbus::nameHasOwner(bus, QStringLiteral("org.tallyvane.test.Silent"), c.deadlineMs, &context,
                             [&](bool o) { owned = o; });
      tv::dbus::processOwning(bus, QStringLiteral("org.tallyvane.test.Silent"), c.deadlineMs, &context,
                              [&](quint32 p) { pid = p; });
    }
    ASSERT_TRUE(tvtest::waitFor([&] { return reply.has_value(); })) << "the call never ended";
    EXPECT_EQ(reply->type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply->errorName(), c.error);
    if (c.killBus) {
      ASSERT_TRUE(tvtest::waitFor([&] { return owned.has_value() && pid.has_value() && goneCalls == 1; }));
      EXPECT_FALSE(*owned);
      EXPECT_EQ(*pid, 0u);
      // Waited for: over at once.
      EXPECT_EQ(tv::dbus::callAndWait(bus, hang, c.deadlineMs).errorName(), c.error);
      EXPECT_FALSE(tv::dbus::nameHasOwnerWaited(bus, QStringLiteral("org.tallyvane.test.Silent"), c.deadlineMs));
      tvtest::spin(50);
      EXPECT_EQ(goneCalls, 1) << "told once";
    } else {
      EXPECT_EQ(tv::dbus::callAndWait(bus, hang, c.deadlineMs).errorName(), c.error);
      EXPECT_TRUE(tv::dbus::nameHasOwnerWaited(bus, QStringLiteral("org.tallyvane.test.Silent"), 30000));
      EXPECT_EQ(goneCalls, 0);
    }
    QDBusConnection::disconnectFromBus(client);
    QDBusConnection::disconnectFromBus(server);
  }
}

// A termination signal (a logout) ends a waited call that nobody answers,
// however long its deadline.
TEST(BusCall, AWaitedCallEndsOnATerminationSignal) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("told-client"));
  QDBusConnection serving = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("told-server"));
  ASSERT_TRUE(bus.isConnected() && serving.isConnected());
  SilentService silent;
  ASSERT_TRUE(serving.registerObject(QStringLiteral("/"), &silent, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serving.registerService(QStringLiteral("org.tallyvane.test.Silent")));
  const QDBusMessage hang = QDBusMessage::createMethodCall(QStringLiteral("org.tallyvane.test.Silent"), QStringLiteral("/"),
                                                           QStringLiteral("org.tallyvane.test.Silent"),
                                                           QStringLiteral("Hang"));
  // The signal comes once the service holds the call.
  QTimer signal;
  QObject::connect(&signal, &QTimer::timeout, [&] {
    if (silent.asked == 1) tv::process::setTerminationRequested(true);
  });
  signal.start(10);
  const QDBusMessage reply = tv::dbus::callAndWait(bus, hang, 3600 * 1000);
  tv::process::setTerminationRequested(false);
  EXPECT_EQ(silent.asked, 1);
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
  QDBusConnection::disconnectFromBus(QStringLiteral("told-client"));
  QDBusConnection::disconnectFromBus(QStringLiteral("told-server"));
}

// A connection that closed before anyone asked about it went all the same:
// told at once. One that was never open never goes.
TEST(BusCall, ABusClosedBeforeAnyoneAskedIsGoneAndOneNeverOpenIsNot) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  QDBusConnection closed = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("closed-early"));
  ASSERT_TRUE(closed.isConnected());
  daemon.kill();
  ASSERT_TRUE(tvtest::waitFor([&] { return !closed.isConnected(); }));
  QDBusConnection never = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                        QStringLiteral("never-open"));
  ASSERT_FALSE(never.isConnected());

  QObject context;
  int closedCalls = 0, neverCalls = 0;
  EXPECT_TRUE(tv::dbus::onGone(closed, &context, [&] { ++closedCalls; }));
  EXPECT_FALSE(tv::dbus::onGone(never, &context, [&] { ++neverCalls; }));
  ASSERT_TRUE(tvtest::waitFor([&] { return closedCalls == 1; }));
  tvtest::spin(50);
  EXPECT_EQ(closedCalls, 1) << "told once";
  EXPECT_EQ(neverCalls, 0);
  QDBusConnection::disconnectFromBus(QStringLiteral("closed-early"));
  QDBusConnection::disconnectFromBus(QStringLiteral("never-open"));
}

// An answer for a context that went is given to nobody.
TEST(BusCall, NoAnswerReachesAContextThatWent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) GTEST_SKIP() << "no private bus";
  bool told = false;
  {
    QObject context;
    tv::dbus::nameHasOwner(bus, QStringLiteral("org.freedesktop.DBus"), 30000, &context, [&](bool) { told = true; });
  }
  bool later = false;
  QObject context;
  tv::dbus::nameHasOwner(bus, QStringLiteral("org.freedesktop.DBus"), 30000, &context, [&](bool o) { later = o; });
  ASSERT_TRUE(tvtest::waitFor([&] { return later; }));
  EXPECT_FALSE(told);
}

}  // namespace

#include "BusCallTest.moc"
