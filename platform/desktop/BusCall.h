#pragma once
// D-Bus calls that end by their own deadline whatever the bus does. Qt's
// blocking call waits on a condition no deadline ends once the connection is
// gone (the bus daemon ended while the call was out: a log-out), and a
// pending call on such a connection may never finish either; so a call here
// is sent without waiting and given up by a timer of ours, or at once when
// the bus goes away. Main thread (or any thread with an event loop): the
// answer comes on the context's thread, through its event loop. Nothing here
// waits for an answer: a caller asks, and carries on when the answer comes.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>

namespace tv::dbus {

// Calls `message` on `bus` without waiting; `done` runs exactly once on the
// context's thread, with the reply or an error message: NoReply once
// `timeoutMs` passed, Disconnected when the bus is not there or went away
// first. Never after `context` is destroyed.
void call(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs, const QObject* context,
          std::function<void(const QDBusMessage& reply)> done);

// Whether `name` has an owner now (NameHasOwner): false without an answer.
void nameHasOwner(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                  std::function<void(bool)> done);
// The process owning `name` (GetConnectionUnixProcessID): 0 without one or
// without an answer.
void processOwning(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                   std::function<void(quint32)> done);

// How long the bus daemon itself gets to answer what it knows (names and
// their owners): at once while it runs.
inline constexpr int kBusAnswerMs = 1000;

// Asks for `name` for this connection (not queued, not taking it from
// another) without waiting; `done` tells whether it is ours now.
void requestName(const QDBusConnection& bus, const QString& name, int timeoutMs, const QObject* context,
                 std::function<void(bool owned)> done);
// Lets it go without waiting for the answer.
void releaseName(const QDBusConnection& bus, const QString& name);

// Calls `gone` once, on the context's thread, when the connection `bus`
// was open and closes: its daemon ended, as the session bus does at a
// log-out. One that closed before this was asked is gone too (told at once,
// through the event loop). False (and never called) where it was never
// open.
bool onGone(const QDBusConnection& bus, const QObject* context, std::function<void()> gone);

// The first argument of a reply, empty for an error.
QVariant firstArgument(const QDBusMessage& reply);

// Who owns a well-known name on a bus, followed without waiting. Qt follows
// the name of a subscription that names one (QDBusConnection::connect with a
// service that is not empty, a unique name too) by asking the bus daemon for
// its owner and blocking until it answers, up to libdbus's 25 s; on a
// connection that has just closed, libdbus aborts the process instead. So
// signals of a service are subscribed to with no service named, and told
// apart by their sender (sentByOwner); and the owner is followed here: the
// daemon's NameOwnerChanged matched on the name (sent by the daemon itself,
// whose name Qt never asks after), and GetNameOwner asked once, after the
// subscription, through call(). Each change carries the new owner, so the
// last change heard is the owner now; the answer tells only where no change
// came since the question (the daemon acts in order: a change it made before
// answering is in the answer). The name is told known within `answerLimitMs`
// (kBusAnswerMs unless given); a later answer (a daemon that was frozen a
// moment) is a change like any other.
// Made on a thread without an event loop (a worker), it asks once moved,
// with its parent, to a thread that has one.
class NameOwner : public QObject {
  Q_OBJECT
 public:
  NameOwner(const QDBusConnection& bus, const QString& name, QObject* parent = nullptr,
            int answerLimitMs = kBusAnswerMs);

  QString name() const { return name_; }
  // The owner's unique name; empty while nobody owns the name, and until
  // the first answer.
  QString owner() const { return owner_; }
  // Whether the first answer came, or its time passed (`answerLimitMs`),
  // or none will come (the bus is not there or went away).
  bool isKnown() const { return known_; }
  // Whether the name's owner, as now known, sent `message`. One refused
  // before the first answer may have been the owner's: `missedWhileAsking`
  // follows the answer.
  bool sentByOwner(const QDBusMessage& message) const;

 signals:
  // The first answer, once, never from the constructor: the owner, or empty.
  void known(const QString& owner);
  // After it, every change: a new owner, or none (empty). A name taken
  // straight from its owner is one change.
  void ownerChanged(const QString& oldOwner, const QString& newOwner);
  // Once, right after `known` with an owner, where a message was refused
  // before it: the daemon's answer and the owner's own messages come by
  // different ways, so the owner may have spoken first. What it keeps is
  // to be read again.
  void missedWhileAsking();

 private slots:
  void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  void ask();
  // The owner as last told, by the answer or a change.
  void take(const QString& owner);
  void settle();

  QDBusConnection bus_;
  QString name_;
  int answerLimitMs_;
  QString owner_;
  bool known_ = false;
  bool heardChange_ = false;  // a NameOwnerChanged came since the question
  mutable bool refusedWhileAsking_ = false;
};

}  // namespace tv::dbus
