#pragma once
// A small StatusNotifierWatcher and tray host on the test's private bus, each on
// a connection of its own as a real tray would be.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "platform/status/StatusDBusTypes.h"
#include "platform/status/TrayHost.h"

namespace tvtest {

// A tray host that keeps wide pixmaps: the fake watcher runs in the test's own
// process, whose name no row of the hosts' table knows.
inline tv::TrayHost wideTray() { return tv::TrayHost{QStringLiteral("wide-tray"), true, false}; }

class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  // The items it holds: registered, neither dropped nor gone.
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
 public:
  // `waitsInLine`: while another watcher holds the name, it waits for it, as
  // a tray started with --replace does, and takes it when that one goes.
  explicit FakeWatcher(bool waitsInLine = false);
  ~FakeWatcher() override;
  bool isRunning() const { return running_; }
  bool ownsName() const;
  // Its connection's unique name.
  QString uniqueName() const { return connection_.baseService(); }
  // Waits until the application's watch of the tray (TrayHostWatch) has
  // heard of this watcher as the name's owner: whatever it had to tell of
  // watchers before is told.
  bool heardOf() const;
  void stop();
  // Drops an item as a host does that failed to take it in: the item's bus
  // name stays, the watcher tells StatusNotifierItemUnregistered.
  void drop(const QString& service);
  // Lets an item whose bus name went go (StatusNotifierItemUnregistered).
  void letGo(const QString& service);
  // Takes in every item it finds on the bus and does not hold yet, as GNOME's
  // host does when it starts, whether or not the item registered, in no order
  // of the items': those named in `order` first, in that order, then the rest.
  void takeInWhatIsOnTheBus(const QStringList& order = {});
  int foundAnswered = 0;  // of the reads of what it found

  // The items a tray shows, in its order, by how they came and went: a tray
  // places each item as it registers or is found, GNOME's at the left end
  // (`newFirst`), others at the right; registered again, an item stays where
  // it is; a dropped item, or one whose bus name went, leaves.
  QStringList shown(bool newFirst) const;

  QStringList registeredItems() const;

  QStringList registered;  // services as the items gave them
  QStringList senders;     // unique names of the connections that called
  // As a tray does, the watcher reads an item's Id when it registers (not
  // when `readsItems` is off, nor the first `unreadRegistrations` times).
  bool readsItems = true;
  int unreadRegistrations = 0;
  // As GNOME's tray does, it asks each item it takes in to prepare its
  // menu (AboutToShow on the root), shown or not; "prepare" in `events`.
  bool preparesMenus = false;
  // Whether RegisteredStatusNotifierItems lists what it holds (else nothing).
  bool listsItems = true;
  // Lets an item go (StatusNotifierItemUnregistered) this long after its bus
  // name went, as GNOME's host does; -1: never tells.
  int letGoAfterMs = -1;
  // What happened, in order, with the time on `clock` (for how long things
  // took: two events can fall in one millisecond, so their order is their
  // place in the list).
  struct Event {
    qint64 ms;
    // "register", "found", "read", "drop", "gone" (its bus name or, under the
    // name of the service, its connection went: "connection gone"), "let go"
    QString what;
    QString service;
  };
  QList<Event> events;
  QElapsedTimer clock;
  // The place in `events` of the first such event, -1 when none came.
  qsizetype sequenceOf(const QString& what, const QString& service) const;
  // Its time on `clock`, -1 when none came.
  qint64 msOf(const QString& what, const QString& service) const;

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);

 private:
  // Records `what` and tells StatusNotifierItemUnregistered.
  void unregister(const QString& what, const QString& service);
  // Watches the item's bus name and its connection.
  void watch(const QString& service, const QString& connection);

  QString name_;
  QDBusConnection connection_;
  QDBusServiceWatcher* owners_ = nullptr;
  QHash<QString, QString> connectionOf_;  // unique name -> service
  bool running_ = false;
};

// Takes an item in as GNOME's host does when it hears of the item's bus name
// only after it read the item: it reads every property (GetAll), then forgets
// Id and Menu and reads each back alone; its copy takes a value read back only
// where it still holds one (it fails on the rest, keeping nothing), while a
// PropertiesChanged signal sets any. Such an item shows but never answers a
// click until its copy holds Id and Menu.
class ForgetfulHost : public QObject {
  Q_OBJECT
 public:
  explicit ForgetfulHost(const QDBusConnection& connection) : connection_(connection) {}
  void takeIn(const QString& service);
  bool isReady() const { return copy.contains(QStringLiteral("Id")) && copy.contains(QStringLiteral("Menu")); }
  QVariantMap copy;
  int answered = 0;  // of the two reads back
  int failed = 0;

 private slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void readBack(const QString& service, const QString& name);
  QDBusConnection connection_;
};

class FakeHost : public QObject {
  Q_OBJECT
 public:
  FakeHost();
  ~FakeHost() override;

  QDBusConnection connection() const { return connection_; }
  // org.freedesktop.DBus.Properties on an item's object.
  QVariant property(const QString& service, const QString& name);
  QVariantMap allProperties(const QString& service);
  tv::SniPixmapList iconPixmap(const QString& service);
  // A method call on the item (or its menu); the reply, waiting with the event loop running.
  QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                    const QVariantList& args = {});
  bool hasOwner(const QString& service);

  // Counts the item's signals by name, from every signal sent after it returns.
  void listen(const QString& service);
  int count(const QString& signal) const { return counts_.value(signal); }
  QList<QVariantList> menuSignals;  // LayoutUpdated / ItemsPropertiesUpdated arguments
  QStringList labels;               // XAyatanaNewLabel texts, in order

 private slots:
  void newTitle() { ++counts_["NewTitle"]; }
  void newIcon() { ++counts_["NewIcon"]; }
  void newToolTip() { ++counts_["NewToolTip"]; }
  void newStatus(const QString&) { ++counts_["NewStatus"]; }
  void propertiesChanged() { ++counts_["PropertiesChanged"]; }
  void newLabel(const QString& label, const QString&) {
    ++counts_["XAyatanaNewLabel"];
    labels.append(label);
  }
  void layoutUpdated(uint revision, int parent);
  void itemsPropertiesUpdated(const QDBusMessage& message);

 private:
  QString name_;
  QDBusConnection connection_;
  QHash<QString, int> counts_;
};

}  // namespace tvtest
