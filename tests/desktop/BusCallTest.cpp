// Calls through tv::dbus end whatever the bus does: a service that never
// answers, and the bus daemon killed while the call is out.
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/desktop/UDisksClient.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>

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

// Counts the pings it hears, and those the followed name's owner sent.
class PingListener : public QObject {
  Q_OBJECT
 public:
  explicit PingListener(const tv::dbus::NameOwner& owner) : owner_(owner) {}
  QStringList heard, fromOwner;
 public slots:
  void ping(const QString& who, const QDBusMessage& message) {
    heard << who;
    if (owner_.sentByOwner(message)) fromOwner << who;
  }

 private:
  const tv::dbus::NameOwner& owner_;
};

// Keeps the last ping it heard, as the bus handed it over.
class PingKeeper : public QObject {
  Q_OBJECT
 public:
  QDBusMessage last;
 public slots:
  void ping(const QString&, const QDBusMessage& message) { last = message; }
};

namespace {

// Qt sends a subscription's match rule without waiting for the daemon: a
// call on the same connection after it is answered only once the rule is
// in place, so a signal sent from elsewhere after that is heard.
void waitForTheMatchRules(QDBusConnection& bus) {
  ASSERT_TRUE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
}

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
      tvtest::spin(50);
      EXPECT_EQ(goneCalls, 1) << "told once";
    } else {
      EXPECT_EQ(goneCalls, 0);
    }
    QDBusConnection::disconnectFromBus(client);
    QDBusConnection::disconnectFromBus(server);
  }
}

// Who owns a name, as the bus daemon tells it: the owner there before, one
// that takes it straight from another, none; and only the owner's signals
// count as its.
TEST(BusCall, ANameOwnerFollowsTheNameAsTheDaemonTellsIt) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  const QString name = QStringLiteral("org.tallyvane.test.Followed");
  QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("follower"));
  QDBusConnection first = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("follower-first"));
  QDBusConnection second = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("follower-second"));
  ASSERT_TRUE(bus.isConnected() && first.isConnected() && second.isConnected());
  // The first owns it before anyone follows it, and lets another take it.
  ASSERT_EQ(first.interface()
                ->registerService(name, QDBusConnectionInterface::ReplaceExistingService,
                                  QDBusConnectionInterface::AllowReplacement)
                .value(),
            QDBusConnectionInterface::ServiceRegistered);
  const auto who = [&](const QString& owner) {
    return owner == first.baseService()    ? QStringLiteral("first")
           : owner == second.baseService() ? QStringLiteral("second")
           : owner.isEmpty()               ? QStringLiteral("none")
                                           : owner;
  };
  QStringList told;
  tv::dbus::NameOwner owner(bus, name);
  QObject::connect(&owner, &tv::dbus::NameOwner::known, [&](const QString& o) { told << "known " + who(o); });
  QObject::connect(&owner, &tv::dbus::NameOwner::ownerChanged,
                   [&](const QString& before, const QString& now) { told << who(before) + " -> " + who(now); });
  EXPECT_FALSE(owner.isKnown()) << "told from the constructor, where nobody listens yet";
  ASSERT_TRUE(tvtest::waitFor([&] { return owner.isKnown(); }));
  EXPECT_EQ(owner.owner(), first.baseService());

  ASSERT_EQ(second.interface()
                ->registerService(name, QDBusConnectionInterface::ReplaceExistingService,
                                  QDBusConnectionInterface::DontAllowReplacement)
                .value(),
            QDBusConnectionInterface::ServiceRegistered);
  ASSERT_TRUE(tvtest::waitFor([&] { return owner.owner() == second.baseService(); }));
  // Signals subscribed to with no service named: only the owner's are its.
  PingListener listener(owner);
  ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/ping"), QStringLiteral("org.tallyvane.test.Ping"),
                          QStringLiteral("Ping"), &listener, SLOT(ping(QString, QDBusMessage))));
  waitForTheMatchRules(bus);
  for (QDBusConnection* sender : {&first, &second}) {
    QDBusMessage ping = QDBusMessage::createSignal(QStringLiteral("/ping"), QStringLiteral("org.tallyvane.test.Ping"),
                                                   QStringLiteral("Ping"));
    ping << who(sender->baseService());
    ASSERT_TRUE(sender->send(ping));
  }
  ASSERT_TRUE(tvtest::waitFor([&] { return listener.heard.size() == 2; }));
  EXPECT_EQ(listener.fromOwner, QStringList{QStringLiteral("second")});

  ASSERT_TRUE(second.interface()->unregisterService(name).value());
  ASSERT_TRUE(tvtest::waitFor([&] { return owner.owner().isEmpty(); }));
  EXPECT_EQ(told.join(QStringLiteral(", ")), QStringLiteral("known first, first -> second, second -> none"));
  for (const char* connection : {"follower", "follower-first", "follower-second"})
    QDBusConnection::disconnectFromBus(QString::fromLatin1(connection));
}

// The daemon's answer and the owner's signals come by different ways: a
// message refused before the answer is told once the owner is known, and
// only where it may have been the owner's.
TEST(BusCall, AMessageRefusedBeforeTheOwnerIsKnownIsToldOnceItIs) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  const QString name = QStringLiteral("org.tallyvane.test.Asked");
  QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("asker"));
  QDBusConnection service = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("asked"));
  ASSERT_TRUE(bus.isConnected() && service.isConnected());
  PingKeeper keeper;
  ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/ping"), QStringLiteral("org.tallyvane.test.Ping"),
                          QStringLiteral("Ping"), &keeper, SLOT(ping(QString, QDBusMessage))));
  waitForTheMatchRules(bus);
  QDBusMessage ping =
      QDBusMessage::createSignal(QStringLiteral("/ping"), QStringLiteral("org.tallyvane.test.Ping"), QStringLiteral("Ping"));
  ping << QString();
  ASSERT_TRUE(service.send(ping));
  ASSERT_TRUE(tvtest::waitFor([&] { return keeper.last.type() == QDBusMessage::SignalMessage; }));

  struct Case {
    const char* what;
    bool owned, refusedBefore;
    int told;
  };
  for (const Case& c : {Case{"owned, a message refused while asking", true, true, 1},
                        Case{"owned, nothing refused", true, false, 0},
                        Case{"nobody owns it, a message refused", false, true, 0}}) {
    SCOPED_TRACE(c.what);
    if (c.owned) {
      ASSERT_TRUE(service.registerService(name));
    }
    tv::dbus::NameOwner owner(bus, name);
    int told = 0;
    QObject::connect(&owner, &tv::dbus::NameOwner::missedWhileAsking, [&] { ++told; });
    if (c.refusedBefore) {
      EXPECT_FALSE(owner.sentByOwner(keeper.last));
    }
    ASSERT_TRUE(tvtest::waitFor([&] { return owner.isKnown(); }));
    tvtest::settle();
    EXPECT_EQ(told, c.told);
    if (c.owned) {
      EXPECT_TRUE(owner.sentByOwner(keeper.last));
      ASSERT_TRUE(service.unregisterService(name));
      ASSERT_TRUE(tvtest::waitFor([&] { return owner.owner().isEmpty(); }));
    }
  }
  for (const char* connection : {"asker", "asked"}) QDBusConnection::disconnectFromBus(QString::fromLatin1(connection));
}

// Following a name, and every client of a service, is made at once whatever
// the bus daemon does: frozen, they learn the owner once it answers again;
// gone, they learn there is none. Qt's own following (a subscription naming
// the service) waits up to 25 s on a frozen daemon, and aborts the process
// on a connection that has just closed.
TEST(BusCall, FollowingANameNeverWaitsForTheBus) {
  struct Case {
    const char* what;
    bool freeze;
  };
  const Case cases[] = {{"a frozen daemon", true}, {"a daemon that went", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::OwnBus daemon;
    if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    const QString client = QStringLiteral("frozen-client-%1").arg(c.freeze);
    const QString server = QStringLiteral("frozen-server-%1").arg(c.freeze);
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), client);
    QDBusConnection serving = QDBusConnection::connectToBus(daemon.address(), server);
    ASSERT_TRUE(bus.isConnected() && serving.isConnected());
    const QString name = QStringLiteral("org.tallyvane.test.Followed");
    for (const QString& owned : {name, QStringLiteral("org.bluez"), QStringLiteral("org.freedesktop.UDisks2")})
      ASSERT_TRUE(serving.registerService(owned));

    // Freezing: a watchdog thaws the daemon once all is made, or after long
    // enough that only a wait of Qt's own can have held it; whichever comes
    // first is recorded.
    std::mutex mutex;
    std::condition_variable madeOrLate;
    bool made = false;
    std::atomic<int> order{0};
    int madeAt = 0, thawedAt = 0;
    std::thread watchdog;
    if (c.freeze) {
      ASSERT_EQ(::kill(pid_t(daemon.pid()), SIGSTOP), 0);
      watchdog = std::thread([&] {
        std::unique_lock lock(mutex);
        madeOrLate.wait_for(lock, std::chrono::seconds(20), [&] { return made; });
        thawedAt = ++order;
        ::kill(pid_t(daemon.pid()), SIGCONT);
      });
    } else {
      daemon.kill();
      ASSERT_TRUE(tvtest::waitFor([&] { return !bus.isConnected(); }));
    }
    {
      tv::dbus::NameOwner owner(bus, name);
      tv::BlueZClient bluez(bus);
      tv::UDisksClient disks(bus);
      {
        std::lock_guard lock(mutex);
        made = true;
        madeAt = ++order;
      }
      madeOrLate.notify_all();
      if (watchdog.joinable()) watchdog.join();
      if (c.freeze) {
        EXPECT_LT(madeAt, thawedAt) << "held until the daemon was thawed";
      }
      ASSERT_TRUE(tvtest::waitFor([&] { return owner.isKnown(); }));
      if (c.freeze) {
        EXPECT_TRUE(tvtest::waitFor([&] { return owner.owner() == serving.baseService(); }));
      } else {
        EXPECT_EQ(owner.owner(), QString());
      }
    }
    QDBusConnection::disconnectFromBus(client);
    QDBusConnection::disconnectFromBus(server);
  }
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
