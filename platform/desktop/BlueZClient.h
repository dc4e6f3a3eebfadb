#pragma once
// The Bluetooth stack as BlueZ shows it on the system D-Bus: the devices
// (org.bluez.Device1 with its Battery1), the first adapter's power, and
// connecting and disconnecting. The state is loaded by one GetManagedObjects
// sent at creation without waiting (empty, power 0, until it ends: see
// isLoaded and whenLoaded), and kept current by the ObjectManager and
// PropertiesChanged signals. Snapshot reads are thread-safe and never touch
// the bus. Without a bus, BlueZ or an adapter the snapshot is empty and the
// power 0.
#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QDBusMessage;

namespace tv {

namespace dbus {
class NameOwner;
}

struct BlueZDevice {
  QString path;
  QString address;  // "aa-bb-cc-dd-ee-ff"
  QString name;     // Name: what the device calls itself; empty where it says nothing
  // Alias: the name the user gave it, else Name, else (BlueZ's stand-in for
  // a device without a name) its address, "AA-BB-CC-DD-EE-FF".
  QString alias;
  bool paired = false;
  bool connected = false;
  bool servicesResolved = false;
  bool hasClass = false;
  quint32 deviceClass = 0;
  QStringList uuids;  // lower case
  int battery = -1;   // Battery1 Percentage; -1 without a Battery1

  int majorClass() const { return int((deviceClass >> 8) & 0x1f); }
  int minorClass() const { return int((deviceClass >> 2) & 0x3f); }
  int serviceClass() const { return int((deviceClass >> 13) & 0x7ff); }
  // A low-energy device: BlueZ knows no class of device for it.
  bool isLowEnergy() const { return !hasClass || deviceClass == 0; }
  // Offers the Battery Service (0x180F), by its UUID or a Battery1 already there.
  bool offersBatteryService() const;
  bool hasBattery() const { return battery >= 0; }
  // The device's name: the user's alias or its own name; empty where it has
  // neither, never its address.
  QString displayName() const;
};

class BlueZClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int kLoadTimeoutMs = 1000;
  static constexpr int kConnectTimeoutMs = 30000;
  static const QString kBatteryServiceUUID;  // "0000180f-0000-1000-8000-00805f9b34fb"

  // The process's client on the system bus, created on first use (on the main thread).
  static BlueZClient* shared();
  // A client on `bus` (tests).
  explicit BlueZClient(const QDBusConnection& bus, QObject* parent = nullptr);
  ~BlueZClient() override;

  QList<BlueZDevice> devices() const;
  std::optional<BlueZDevice> device(const QString& address) const;
  // Powered of the first adapter: 1 on, 0 off or no adapter.
  int powered() const;
  bool hasAdapter() const;
  // Writes the first adapter's Powered without waiting; the snapshot follows
  // BlueZ's change signal. False without an adapter.
  bool setPowered(bool on);

  // Device1.Connect / Disconnect without waiting; `done` gets 0 on success or a
  // non-zero code, on the main thread: at the latest after kConnectTimeoutMs,
  // at once when the bus goes away. Asked before the first load has ended, it
  // waits for it; then an unknown address answers at once.
  void connectDevice(const QString& address, std::function<void(int)> done = {});
  void disconnectDevice(const QString& address, std::function<void(int)> done = {});

  // Whether the first load has ended: answered, refused, out of time, BlueZ or
  // the bus gone. Any thread.
  bool isLoaded() const { return loaded_.load(); }
  // Runs `fn` once the first load has ended: at once where it has, else on the
  // client's thread after `loaded`; never once `context` is gone.
  void whenLoaded(const QObject* context, std::function<void()> fn);

  // Loads the whole state again without waiting (BlueZ restarted, tests); of
  // loads that overlap only the last asked is applied.
  void reload();

 signals:
  void deviceConnected(const QString& address);
  void deviceDisconnected(const QString& address);
  void pairingChanged(const QString& address);
  void poweredChanged(bool on);
  // Anything in the snapshot changed.
  void changed();
  // The first load ended (after its changes were announced); once.
  void loaded();

 private slots:
  void onInterfacesAdded(const QDBusMessage& message);
  void onInterfacesRemoved(const QDBusMessage& message);
  void onPropertiesChanged(const QDBusMessage& message);
  void onServiceRegistered();
  void onServiceUnregistered();

 private:
  struct Adapter {
    bool powered = false;
  };
  struct Events {
    QStringList connected, disconnected, pairing;
    std::optional<bool> powered;
    bool changed = false;
  };
  struct Waiter {
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  void call(const QString& address, const QString& method, std::function<void(int)> done);
  void applyLoad(quint64 serial, const QDBusMessage& reply);
  void markLoaded();
  void applyInterfaces(const QString& path, const QVariantMap& interfaces, Events& events);
  void applyDeviceProperties(BlueZDevice& device, const QVariantMap& props, Events& events);
  int poweredLocked() const;
  void emitEvents(const Events& events);

  QDBusConnection bus_;
  dbus::NameOwner* service_ = nullptr;  // who owns BlueZ's name
  mutable QMutex mutex_;
  QMap<QString, BlueZDevice> devices_;  // by object path
  QMap<QString, Adapter> adapters_;     // by object path; the first by path is the one
  // Client's thread only: the serial of the last load asked; an answer to an
  // older one is dropped.
  quint64 loadSerial_ = 0;
  std::atomic<bool> loaded_{false};
  std::vector<Waiter> waiters_;
};

}  // namespace tv
