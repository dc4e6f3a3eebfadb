#include "platform/desktop/BusConnect.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace tv::dbus {
namespace {

using Clock = std::chrono::steady_clock;

// The few calls of libdbus the look at a daemon needs, from the library
// QtDBus has loaded already.
struct LibDBus {
  struct Connection;
  using Bool = quint32;
  Connection* (*openPrivate)(const char* address, void* error) = nullptr;
  Bool (*readWrite)(Connection*, int timeoutMs) = nullptr;
  Bool (*isConnected)(Connection*) = nullptr;
  Bool (*isAuthenticated)(Connection*) = nullptr;
  void (*close)(Connection*) = nullptr;
  void (*unref)(Connection*) = nullptr;
  bool loaded = false;

  static const LibDBus& get() {
    static const LibDBus lib = [] {
      LibDBus l;
      void* handle = dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_LOCAL);
      if (!handle) return l;
      const auto find = [handle](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        return fn != nullptr;
      };
      l.loaded = find(l.openPrivate, "dbus_connection_open_private") &&
                 find(l.readWrite, "dbus_connection_read_write") &&
                 find(l.isConnected, "dbus_connection_get_is_connected") &&
                 find(l.isAuthenticated, "dbus_connection_get_is_authenticated") &&
                 find(l.close, "dbus_connection_close") && find(l.unref, "dbus_connection_unref");
      return l;
    }();
    return lib;
  }
};

// Where libdbus, and so Qt, finds the bus: the environment's address, else
// the system's socket; for the session, the login session's socket, else
// the X session's bus (autolaunch).
QByteArray addressOf(BusType type) {
  if (type == BusType::System) {
    const QByteArray set = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return set.isEmpty() ? QByteArrayLiteral("unix:path=/var/run/dbus/system_bus_socket") : set;
  }
  const QByteArray set = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!set.isEmpty()) return set;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) {
    const QByteArray path = runtime + "/bus";
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && info.st_uid == ::getuid() && S_ISSOCK(info.st_mode))
      // A value of an address: all but [-0-9A-Za-z_/.*] escaped.
      return "unix:path=" + path.toPercentEncoding("/*", "~");
  }
  return QByteArrayLiteral("autolaunch:");
}

// Returns once the daemon at `address` has answered a connection of
// libdbus's own (it authenticated it, refused it, or it is not there);
// never while it does not answer. The connection never says Hello: the
// daemon gives it no name, and nobody on the bus sees it.
void waitForAnswer(const QByteArray& address) {
  const LibDBus& lib = LibDBus::get();
  if (!lib.loaded) return;
  LibDBus::Connection* c = lib.openPrivate(address.constData(), nullptr);
  if (!c) return;
  while (lib.isConnected(c) && !lib.isAuthenticated(c)) lib.readWrite(c, 1000);
  lib.close(c);
  lib.unref(c);
}

// Tells, through their event loops, those waiting for a connection.
class Notifier : public QObject {
  Q_OBJECT
 signals:
  void made();
};

struct Task {
  enum class Kind { Default, Named, Close } kind;
  QString name;
  // With the connection made, or nothing where it was not (given up).
  std::function<void(std::optional<QDBusConnection>)> done;
};

// One kind of bus: its thread, what waits for it, and the process's connection.
struct Bus {
  BusType type;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  QSet<QString> closedBeforeMade;
  bool running = false;  // the thread has begun
  bool busy = false;     // a task is under way
  bool inQt = false;     // ... and inside a call of Qt's
  // The application is being torn down: Qt's D-Bus is asked nothing more
  // from this thread.
  bool closing = false;
  bool asked = false;    // the process's connection was asked for
  Clock::time_point deadline;
  std::optional<QDBusConnection> connection;  // once made
  bool toldLate = false;
  Notifier* notifier = nullptr;
};

QDBusConnection::BusType qtType(BusType type) {
  return type == BusType::Session ? QDBusConnection::SessionBus : QDBusConnection::SystemBus;
}

QString nameOf(BusType type) {
  return type == BusType::Session ? QStringLiteral("session") : QStringLiteral("system");
}

// Runs `call` as a call of Qt's, unless the application is being torn down.
void intoQt(Bus& b, const std::function<void()>& call) {
  {
    std::lock_guard lock(b.mutex);
    if (b.closing) return;
    b.inQt = true;
  }
  call();
  std::lock_guard lock(b.mutex);
  b.inQt = false;
  b.changed.notify_all();
}

void perform(Bus& b, Task& task) {
  waitForAnswer(addressOf(b.type));
  std::optional<QDBusConnection> made;
  intoQt(b, [&] {
    if (task.kind == Task::Kind::Named)
      made = QDBusConnection::connectToBus(qtType(b.type), task.name);
    else
      made = b.type == BusType::Session ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
  });
  if (task.kind == Task::Kind::Named) return task.done(made);
  if (!made) return;
  std::lock_guard lock(b.mutex);
  b.connection = made;
  // Queued to each waiter's thread.
  emit b.notifier->made();
  b.changed.notify_all();
}

void run(Bus* b) {
  std::unique_lock lock(b->mutex);
  for (;;) {
    b->changed.wait(lock, [b] { return !b->tasks.empty(); });
    Task task = std::move(b->tasks.front());
    b->tasks.pop_front();
    if (task.kind == Task::Kind::Named && b->closedBeforeMade.remove(task.name)) {
      lock.unlock();
      task.done(std::nullopt);
      lock.lock();
      continue;
    }
    if (task.kind == Task::Kind::Close) {
      // Taken as it is taken off the line: closing down waits for it.
      if (b->closing) continue;
      b->inQt = true;
      lock.unlock();
      QDBusConnection::disconnectFromBus(task.name);
      lock.lock();
      b->inQt = false;
      b->changed.notify_all();
      continue;
    }
    b->busy = true;
    lock.unlock();
    perform(*b, task);
    lock.lock();
    b->busy = false;
    b->changed.notify_all();
  }
}

Bus* gBuses = nullptr;

// As the application is torn down (before Qt's D-Bus goes): nothing more is
// asked of Qt from our threads, and the connections still to close are
// closed here, unless one of our threads is inside a call of Qt's that a
// daemon holds (then they close with the process).
void closeDown() {
  QStringList toClose;
  bool qtFree = true;
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  for (int i = 0; i < 2; ++i) {
    Bus& b = gBuses[i];
    std::unique_lock lock(b.mutex);
    b.closing = true;
    qtFree = b.changed.wait_until(lock, until, [&b] { return !b.inQt; }) && qtFree;
    for (auto it = b.tasks.begin(); it != b.tasks.end();) {
      if (it->kind != Task::Kind::Close) {
        ++it;
        continue;
      }
      toClose << it->name;
      it = b.tasks.erase(it);
    }
  }
  if (qtFree)
    for (const QString& name : std::as_const(toClose)) QDBusConnection::disconnectFromBus(name);
}

// The state of each kind of bus lives as long as the process: its thread
// may still wait for a daemon as the process ends.
Bus& stateOf(BusType type) {
  static Bus* buses = [] {
    auto* all = new Bus[2];
    all[0].type = BusType::Session;
    all[1].type = BusType::System;
    for (int i = 0; i < 2; ++i) all[i].notifier = new Notifier;
    gBuses = all;
    qAddPostRoutine(closeDown);
    return all;
  }();
  return buses[type == BusType::Session ? 0 : 1];
}

// With the bus's mutex held.
void enqueue(Bus& b, Task task) {
  b.tasks.push_back(std::move(task));
  if (!std::exchange(b.running, true)) std::thread(run, &b).detach();
  b.changed.notify_all();
}

// With the bus's mutex held: the process's connection is on its way.
void askOnce(Bus& b) {
  if (std::exchange(b.asked, true)) return;
  b.deadline = Clock::now() + std::chrono::milliseconds(kConnectLimitMs);
  enqueue(b, Task{Task::Kind::Default, {}, {}});
}

}  // namespace

QDBusConnection bus(BusType type) {
  Bus& b = stateOf(type);
  std::unique_lock lock(b.mutex);
  askOnce(b);
  while (!b.connection && !process::terminationRequested()) {
    const Clock::time_point now = Clock::now();
    if (now >= b.deadline) break;
    // In slices: a termination signal ends the wait.
    b.changed.wait_until(lock, std::min(b.deadline, now + std::chrono::milliseconds(50)));
  }
  if (b.connection) return *b.connection;
  const bool tell = !std::exchange(b.toldLate, true);
  lock.unlock();
  if (tell && !process::terminationRequested()) {
    log(QStringLiteral("The %1 bus's daemon did not answer within %2 s; going on without it")
            .arg(nameOf(type))
            .arg(kConnectLimitMs / 1000));
  }
  return QDBusConnection(QString());
}

QDBusConnection sessionBus() { return bus(BusType::Session); }

QDBusConnection systemBus() { return bus(BusType::System); }

void whenConnected(BusType type, const QObject* context, std::function<void(const QDBusConnection&)> done) {
  if (!context) return;
  Bus& b = stateOf(type);
  std::unique_lock lock(b.mutex);
  askOnce(b);
  if (b.connection) {
    const QDBusConnection made = *b.connection;
    lock.unlock();
    QMetaObject::invokeMethod(
        const_cast<QObject*>(context), [made, done = std::move(done)] { done(made); }, Qt::QueuedConnection);
    return;
  }
  QObject::connect(
      b.notifier, &Notifier::made, context, [type, done = std::move(done)] { done(bus(type)); },
      Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void connectToBus(BusType type, const QString& name, const QObject* context,
                  std::function<void(const QDBusConnection&)> done) {
  // Made on the asking thread, told from ours: the answer reaches the
  // context through its event loop, and nobody once it is gone.
  auto* relay = new Notifier;
  auto made = std::make_shared<std::optional<QDBusConnection>>();
  if (context) {
    QObject::connect(
        relay, &Notifier::made, context, [made, done = std::move(done)] { done(**made); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
  }
  Bus& b = stateOf(type);
  std::lock_guard lock(b.mutex);
  b.closedBeforeMade.remove(name);
  enqueue(b, Task{Task::Kind::Named, name, [relay, made](std::optional<QDBusConnection> connection) {
                    if (connection) {
                      *made = *connection;
                      emit relay->made();
                    }
                    relay->deleteLater();
                  }});
}

void disconnectFromBus(BusType type, const QString& name) {
  Bus& b = stateOf(type);
  std::lock_guard lock(b.mutex);
  const bool waiting = std::any_of(b.tasks.cbegin(), b.tasks.cend(), [&name](const Task& t) {
    return t.kind == Task::Kind::Named && t.name == name;
  });
  if (waiting) b.closedBeforeMade.insert(name);
  enqueue(b, Task{Task::Kind::Close, name, {}});
}

void prepareForWindows() {
  bus(BusType::Session);
  Bus& b = stateOf(BusType::Session);
  {
    std::lock_guard lock(b.mutex);
    if (b.connection) return;
  }
  if (qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS") || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return;
  // The bridge reads it as it is made: made now, and the variable gone
  // again, so that no program started later inherits it.
  qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/tallyvane-no-accessibility-bus");
  QAccessible::isActive();
  qunsetenv("AT_SPI_BUS_ADDRESS");
}

bool isConnecting(BusType type) {
  Bus& b = stateOf(type);
  std::lock_guard lock(b.mutex);
  return b.busy || !b.tasks.empty();
}

}  // namespace tv::dbus

#include "BusConnect.moc"
