// A stand-in tray for measuring: owns org.kde.StatusNotifierWatcher on the
// session bus, takes items in as a tray does (it reads each one's Id when it
// registers) and otherwise reads nothing of them, so what the application
// spends on its items is its own. Prints "ready" once it owns the name and a
// line per registered item.
//
//   tvtraywatcher
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <cstdio>

namespace {

class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
 public:
  explicit Watcher(QDBusConnection bus) : bus_(std::move(bus)) {}
  QStringList items() const { return items_; }
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    // An item gives its bus name or its path; the sender is the item's connection.
    const QString owner = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    items_ << owner;
    std::printf("registered %s\n", qPrintable(owner));
    std::fflush(stdout);
    QDBusMessage get = QDBusMessage::createMethodCall(owner, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    bus_.asyncCall(get);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 private:
  QDBusConnection bus_;
  QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher(bus);
  if (!bus.isConnected() ||
      !bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
    std::fprintf(stderr, "tvtraywatcher: cannot own org.kde.StatusNotifierWatcher\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "TrayWatcher.moc"
