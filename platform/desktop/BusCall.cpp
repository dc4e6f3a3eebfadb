#include "platform/desktop/BusCall.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace tv::dbus {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// RequestName's flag and its answer for a name now ours.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
// How long an answer about a name's owner is still taken after the name was
// told known without it: D-Bus's usual deadline.
constexpr int kLateAnswerMs = 25000;

// One per connection: tells when it closed. libdbus queues a local
// Disconnected signal as the connection drops; a connection found closed
// counts too, in case the signal came before anyone listened.
class BusWatch : public QObject {
  Q_OBJECT
 public:
  static BusWatch* of(const QDBusConnection& bus) {
    static QMutex mutex;
    static QHash<QString, BusWatch*> watches;  // live as long as the process
    QMutexLocker lock(&mutex);
    BusWatch*& watch = watches[bus.name()];
    if (!watch) {
      watch = new BusWatch;
      if (QCoreApplication* app = QCoreApplication::instance()) watch->moveToThread(app->thread());
      if (bus.isConnected()) {
        QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                     QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"),
                                     watch, SLOT(disconnected()));
      }
    }
    return watch;
  }

 signals:
  void gone();

 public slots:
  void disconnected() { emit gone(); }
};

class PendingCall : public QObject {
 public:
  PendingCall(const QObject* context, std::function<void(const QDBusMessage&)> done)
      : context_(const_cast<QObject*>(context)), done_(std::move(done)) {
    if (context) connect(context, &QObject::destroyed, this, [this] { finish({}); });
  }

  void start(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs) {
    if (!bus.isConnected()) {
      QTimer::singleShot(0, this, [this] { finishDisconnected(); });
      return;
    }
    connect(BusWatch::of(bus), &BusWatch::gone, this, &PendingCall::finishDisconnected);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timeoutMs] {
      finish(QDBusMessage::createError(QDBusError::NoReply,
                                       QStringLiteral("No answer within %1 ms").arg(timeoutMs)));
    });
    timer->start(std::max(0, timeoutMs));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] { finish(watcher->reply()); });
  }

 private:
  void finishDisconnected() {
    finish(QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("The bus went away")));
  }

  void finish(const QDBusMessage& reply) {
    if (finished_) return;
    finished_ = true;
    deleteLater();
    auto done = std::move(done_);
    // Gone with its context: nobody is told.
    if (context_ && done) done(reply);
  }

  QPointer<QObject> context_;
  std::function<void(const QDBusMessage&)> done_;
  bool finished_ = false;
};

QDBusMessage busCall(const QString& method, const QString& name) {
  QDBusMessage message = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
  message << name;
  return message;
}

}  // namespace

void call(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs, const QObject* context,
          std::function<void(const QDBusMessage& reply)> done) {
  auto* pending = new PendingCall(context, std::move(done));
  pending->start(bus, message, timeoutMs);
}

QVariant firstArgument(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst();
}

void nameHasOwner(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                  std::function<void(bool)> done) {
  call(bus, busCall(QStringLiteral("NameHasOwner"), name), timeoutMs, context,
       [done = std::move(done)](const QDBusMessage& reply) { done(firstArgument(reply).toBool()); });
}

void processOwning(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                   std::function<void(quint32)> done) {
  call(bus, busCall(QStringLiteral("GetConnectionUnixProcessID"), name), timeoutMs, context,
       [done = std::move(done)](const QDBusMessage& reply) { done(firstArgument(reply).toUInt()); });
}

void requestName(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                 std::function<void(bool owned)> done) {
  QDBusMessage request = busCall(QStringLiteral("RequestName"), name);
  request << kDoNotQueue;
  call(bus, request, timeoutMs, context, [done = std::move(done)](const QDBusMessage& reply) {
    done(firstArgument(reply).toUInt() == kPrimaryOwner);
  });
}

void releaseName(const QDBusConnection& bus, const QString& name) {
  QDBusConnection(bus).send(busCall(QStringLiteral("ReleaseName"), name));
}

bool onGone(const QDBusConnection& bus, const QObject* context, std::function<void()> gone) {
  // Open once, it had its name from the daemon, and keeps it once closed:
  // closed before anyone asked, it is gone all the same.
  if (bus.baseService().isEmpty()) return false;
  BusWatch* watch = BusWatch::of(bus);
  auto once = std::make_shared<bool>(false);
  auto tell = [gone = std::move(gone), once] {
    if (std::exchange(*once, true)) return;
    gone();
  };
  QObject::connect(watch, &BusWatch::gone, context, tell, Qt::QueuedConnection);
  // It may have closed before the watch listened.
  if (!bus.isConnected()) QMetaObject::invokeMethod(const_cast<QObject*>(context), tell, Qt::QueuedConnection);
  return true;
}

NameOwner::NameOwner(const QDBusConnection& bus, const QString& name, QObject* parent, int answerLimitMs)
    : QObject(parent), bus_(bus), name_(name), answerLimitMs_(answerLimitMs) {
  // The subscription goes out first: an owner that comes after the answer
  // below is heard.
  if (bus_.isConnected()) {
    bus_.connect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"), {name_}, QString(), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
  }
  // The answer comes through the event loop of the thread that asks: on
  // the main thread at once, else once this has reached the thread it lives on.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread() && thread() == app->thread())
    ask();
  else
    QMetaObject::invokeMethod(this, &NameOwner::ask, Qt::QueuedConnection);
}

void NameOwner::ask() {
  // Told as known within the time given at most; an answer that comes
  // later still counts.
  QTimer::singleShot(answerLimitMs_, this, &NameOwner::settle);
  call(bus_, busCall(QStringLiteral("GetNameOwner"), name_), std::max(kLateAnswerMs, answerLimitMs_), this,
       [this](const QDBusMessage& reply) {
         // A change heard since the question says the owner after it: either
         // it came after the answer was given, or the answer says the same.
         // Only where none came does the answer tell (where it never comes, or
         // the bus went, nobody owns the name as far as is known).
         if (!heardChange_) {
           if (reply.type() == QDBusMessage::ReplyMessage)
             take(firstArgument(reply).toString());
           else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
             take({});
         }
         settle();
       });
}

void NameOwner::settle() {
  if (std::exchange(known_, true)) return;
  const bool missed = std::exchange(refusedWhileAsking_, false) && !owner_.isEmpty();
  emit known(owner_);
  // Where nobody owns the name yet, an owner that comes is told as a change.
  if (missed) emit missedWhileAsking();
}

void NameOwner::take(const QString& owner) {
  if (owner == owner_) return;
  const QString before = std::exchange(owner_, owner);
  if (known_) emit ownerChanged(before, owner_);
}

void NameOwner::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  if (name != name_) return;
  heardChange_ = true;
  take(newOwner);
}

bool NameOwner::sentByOwner(const QDBusMessage& message) const {
  const bool byOwner = !owner_.isEmpty() && message.service() == owner_;
  if (!byOwner && !known_) refusedWhileAsking_ = true;
  return byOwner;
}

}  // namespace tv::dbus

#include "BusCall.moc"
