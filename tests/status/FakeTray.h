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
 public:
  FakeWatcher();
  ~FakeWatcher() override;
  bool isRunning() const { return running_; }
  void stop();
  // Drops an item as a host does that failed to take it in: the item's bus
  // name stays, the watcher tells StatusNotifierItemUnregistered.
  void drop(const QString& service);

  // The items a tray shows, in its order, by how they came and went: a tray
  // places each item as it registers, GNOME's at the left end (`newFirst`),
  // others at the right; a dropped item, or one whose bus name went, leaves.
  QStringList shown(bool newFirst) const;

  QStringList registered;  // services as the items gave them
  QStringList senders;     // unique names of the connections that called
  // As a tray does, the watcher reads an item's Id when it registers (not
  // when `readsItems` is off). What happened, with the time on `clock`.
  bool readsItems = true;
  struct Event {
    qint64 ms;
    QString what;  // "register", "read", "drop" or "gone" (its bus name went)
    QString service;
  };
  QList<Event> events;
  QElapsedTimer clock;

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);

 private:
  QString name_;
  QDBusConnection connection_;
  QDBusServiceWatcher* owners_ = nullptr;
  bool running_ = false;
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
