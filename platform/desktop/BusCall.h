#pragma once
// D-Bus calls that end by their own deadline whatever the bus does. Qt's
// blocking call waits on a condition no deadline ends once the connection is
// gone (the bus daemon ended while the call was out: a log-out), and a
// pending call on such a connection may never finish either; so a call here
// is sent without waiting and given up by a timer of ours, or at once when
// the bus goes away. Main thread (or any thread with an event loop): the
// answer comes on the context's thread, through its event loop.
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

// The same call waited for, in a local event loop that takes no user input,
// for at most `timeoutMs`, ending at once when the bus goes away or a
// termination signal came (a NoReply error then). Only for a
// value truly needed before going on (the quit's last calls, a small
// program's one question); the application's start never waits.
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs);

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

// The same two asked of the bus daemon itself and waited for (callAndWait):
// for the few answers the status items' code needs before it goes on. The
// daemon answers at once while it runs; gone, the wait ends at once.
bool nameHasOwnerWaited(const QDBusConnection& bus, const QString& name, int timeoutMs);
quint32 processOwningWaited(const QDBusConnection& bus, const QString& name, int timeoutMs);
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

}  // namespace tv::dbus
