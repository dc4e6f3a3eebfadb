#pragma once
// Ejecting volumes through UDisks2 on the system D-Bus. The client keeps a
// cache of UDisks2's objects (block devices with their file systems, mount
// points, partition tables and loop devices, and drives), loaded by one
// asynchronous GetManagedObjects and kept current by InterfacesAdded,
// InterfacesRemoved and PropertiesChanged. Every call is asynchronous: an
// answer arrives on the main thread as an empty string (done) or UDisks2's
// error message. Nothing goes through a shell or a umount command.
//
// Main thread only. Holders share one client (`acquire`); it goes with the
// last holder, and an operation under way keeps it alive until it answers.
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QDBusMessage;

namespace tv {

namespace dbus {
class NameOwner;
}

class UDisksClient : public QObject, public std::enable_shared_from_this<UDisksClient> {
  Q_OBJECT
 public:
  // Unmounting, powering off or detaching waits as long as a password prompt
  // of the authorisation agent may take, and flushing a slow stick.
  static constexpr int kCallTimeoutMs = 5 * 60 * 1000;
  // Listing what UDisks2 knows: D-Bus's usual call deadline.
  static constexpr int kLoadTimeoutMs = 25000;
  static const QString kService;  // "org.freedesktop.UDisks2"

  using Done = std::function<void(const QString& error)>;

  // The process's client on the system bus: the one that holders share, or a
  // new one when nobody holds it.
  static std::shared_ptr<UDisksClient> acquire();
  // A client on `bus` (tests); make it with std::make_shared.
  explicit UDisksClient(const QDBusConnection& bus, QObject* parent = nullptr);
  ~UDisksClient() override;

  // The file system mounted at `mountPoint`: Filesystem.Unmount.
  void unmount(const QString& mountPoint, Done done);
  // Every mounted file system of the device holding `mountPoint` (its drive's
  // blocks; of a loop device, the device and its partitions) is unmounted,
  // then the drive is powered off where it can be, else ejected where it is
  // ejectable; a loop device is detached. Stops at the first failure.
  void ejectDevice(const QString& mountPoint, Done done);

  // The cache has been loaded (false without UDisks2).
  bool isLoaded() const { return loaded_; }
  // The block object whose file system is mounted at `mountPoint`; "" if none.
  QString blockForMountPoint(const QString& mountPoint) const;

 signals:
  void loadedChanged();

 private slots:
  void onInterfacesAdded(const QDBusMessage& message);
  void onInterfacesRemoved(const QDBusMessage& message);
  void onPropertiesChanged(const QDBusMessage& message);

 private:
  struct Object {
    bool isBlock = false, hasFilesystem = false, isLoop = false, isPartition = false, isDrive = false;
    QString drive;  // Block.Drive; "" for "/"
    QString table;  // Partition.Table
    QStringList mountPoints;
    bool canPowerOff = false, ejectable = false;
  };
  struct Call {
    QString path, interface, method;
  };

  void load();
  // A load whose answer is newer than anything said so far.
  void loadAfresh();
  void whenLoaded(std::function<void(const QString& error)> fn);
  void applyInterfaces(const QString& path, const QVariantMap& interfaces);
  static void applyProperties(Object& object, const QString& interface, const QVariantMap& props);
  void run(std::shared_ptr<std::vector<Call>> calls, size_t next, Done done);
  std::vector<Call> ejectCalls(const QString& block, QString* error) const;

  QDBusConnection bus_;
  dbus::NameOwner* service_ = nullptr;  // who owns UDisks2's name
  QHash<QString, Object> objects_;
  bool loaded_ = false;
  bool loading_ = false;
  bool loadAgain_ = false;
  QString loadError_;
  std::vector<std::function<void(const QString&)>> waiting_;
};

}  // namespace tv
