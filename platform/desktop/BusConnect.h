#pragma once
// Connections to the session and system buses, made where a bus daemon that
// does not answer cannot hold the thread that asks. Qt makes a connection in
// its one D-Bus thread, which every connection of the process shares, and
// waits for the daemon without a deadline (libdbus's authentication and
// Hello poll with none); while it waits, the thread that asked waits too, and
// so does any thread that then asks for a bus, subscribes to a signal, or
// opens or closes a connection, on any bus; and the process cannot exit, as
// Qt joins its D-Bus thread then. So every connection is made on a thread of
// ours, one per kind of bus: first a connection of libdbus's own is opened
// and authenticated there (it takes no lock Qt needs and never registers on
// the bus, so nobody sees it), which shows that the daemon answers; only then
// is Qt asked. A daemon frozen before that holds our thread alone; one frozen
// in the moment between the two (Qt's own handshake, a few milliseconds)
// still holds Qt's thread until it goes on.
//
// Nothing in the program asks Qt for a bus directly: QDBusConnection's
// sessionBus(), systemBus(), connectToBus() and disconnectFromBus() are
// called here alone.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace tv::dbus {

enum class BusType { Session, System };

// How long a thread waits for a bus's first connection: a daemon answers a
// connection at once while it runs, in a few milliseconds, on a busy machine
// well under a second.
inline constexpr int kConnectLimitMs = 5000;

// The process's connection to the session (system) bus. The first ask, from
// any thread, starts it; each ask waits for it until kConnectLimitMs after the
// first ask at most, and no longer once a termination signal came. Without it
// by then (a daemon that does not answer), or where it could not be made (no
// daemon), it is a connection that is not connected, and the caller goes on
// without the bus; one made later is given to those who ask then (and to
// `whenConnected`).
QDBusConnection sessionBus();
QDBusConnection systemBus();
QDBusConnection bus(BusType type);

// Without waiting: `done` runs once, on the context's thread through its
// event loop, with the process's connection once it is made (connected or
// not); never where the daemon never answers, and never after the context
// is gone. Starts the connection where nobody asked yet.
void whenConnected(BusType type, const QObject* context, std::function<void(const QDBusConnection&)> done);

// A connection of its own named `name` (a status item's), made the same way,
// after those asked for before it: `done` as above, connected or not.
void connectToBus(BusType type, const QString& name, const QObject* context,
                  std::function<void(const QDBusConnection&)> done);
// Closes the connection named `name` without waiting: on the thread that
// makes them, after it was made; one not yet begun is never made. Its last
// reference going closes it.
void disconnectFromBus(BusType type, const QString& name);

// Before a program's first widget. Qt's accessibility bridge (made as the
// first widget changes, on X11 and Wayland) asks Qt for the session bus on
// the main thread, where a daemon that does not answer would hold it without
// a deadline. Asked here first, with its bound: the bridge then finds the
// connection made (or none, at once, where there is no daemon); where the
// daemon did not answer in time, the bridge is made at once with no
// accessibility bus (AT_SPI_BUS_ADDRESS, unless set already, then unset
// again) and asks the session bus nothing: no screen reader reaches the
// program that run, as none could through that daemon.
void prepareForWindows();

// Whether a connection is being made now, or waits to be (tests).
bool isConnecting(BusType type);

}  // namespace tv::dbus
