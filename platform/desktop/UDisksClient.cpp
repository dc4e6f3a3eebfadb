/*
 * Answers unmount and eject requests from a local picture of what UDisks2 publishes on the bus.
 * The first load and each signal from the service's owner feed the same two apply functions, which
 * merge interfaces and properties into one hash keyed by object path. A request passes through
 * whenLoaded, so that it looks at the hash only after a load has succeeded, then finds the block
 * behind the mount point and turns it into a list of D-Bus calls. That list runs one call at a
 * time, each started by the answer to the one before. When the service's owner goes, the hash is
 * emptied, and requests wait for a new load.
 */
#include "platform/desktop/UDisksClient.h"

#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/desktop/DBusObjects.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <algorithm>
#include <utility>

namespace tv {

namespace {
// Used twice: as the object that is asked for the list of all others, and as the path prefix by
// which onPropertiesChanged picks out UDisks2's objects.
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The five interfaces the cache tracks; applyProperties passes over any other.
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString kLoop = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// An object path property; "/" (none) reads as "".
QString objectPath(const QVariant& value) {
  const QString path = value.value<QDBusObjectPath>().path();
  return path == QLatin1String("/") ? QString() : path;
}

// MountPoints: an array of NUL-terminated byte strings.
QStringList mountPoints(const QVariant& value) {
  QStringList out;
  // Cuts at the first NUL, so the seven bytes of "/mnt/a" with its terminator become the six of
  // the path; an entry that is empty after that is left out.
  auto add = [&out](QByteArray bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    if (!bytes.isEmpty()) out << QFile::decodeName(bytes);
  };
  // The value may still be in D-Bus's marshalled form, which has to be read element by element, or
  // already be a list of byte arrays.
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QByteArray bytes;
      arg >> bytes;
      add(bytes);
    }
    arg.endArray();
  } else {
    for (const QByteArray& bytes : value.value<QByteArrayList>()) add(bytes);
  }
  return out;
}

// An error without text gives its name instead, because an empty string means success to the
// callbacks that receive this.
QString errorText(const QDBusError& error) { return error.message().isEmpty() ? error.name() : error.message(); }
}  // namespace

const QString UDisksClient::kService = QStringLiteral("org.freedesktop.UDisks2");

std::shared_ptr<UDisksClient> UDisksClient::acquire() {
  // Only a weak reference, so this variable does not keep the client alive: once the last holder
  // lets go, lock() gives null and the next caller makes a new one.
  static std::weak_ptr<UDisksClient> shared;
  std::shared_ptr<UDisksClient> client = shared.lock();
  if (!client) {
    client = std::make_shared<UDisksClient>(tv::dbus::systemBus());
    shared = client;
  }
  return client;
}

UDisksClient::UDisksClient(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  // UDisks2 coming and going; first, so that its owner is asked for before
  // anything of UDisks2's. What it signals before the answer is handed over
  // cannot be told apart: it is read again once the owner is known.
  service_ = new dbus::NameOwner(bus_, kService, this);
  // A handover straight from one owner to another has both names set: the old owner's objects are
  // dropped first, then the new owner's are loaded.
  connect(service_, &dbus::NameOwner::ownerChanged, this, [this](const QString& before, const QString& now) {
    if (!before.isEmpty()) {
      objects_.clear();
      loaded_ = false;
      emit loadedChanged();
    }
    if (!now.isEmpty()) loadAfresh();
  });
  connect(service_, &dbus::NameOwner::missedWhileAsking, this, &UDisksClient::loadAfresh);
  // Any sender, told apart in the slots: naming UDisks2 here would make Qt
  // wait for its owner.
  bus_.connect(QString(), kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
               SLOT(onInterfacesAdded(QDBusMessage)));
  bus_.connect(QString(), kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
               SLOT(onInterfacesRemoved(QDBusMessage)));
  // Mount points come and go as property changes of blocks that stay.
  bus_.connect(QString(), QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(onPropertiesChanged(QDBusMessage)));
  load();
}

UDisksClient::~UDisksClient() = default;

// Asks for all objects at once and replaces the cache with the answer. One load runs at a time: a
// caller that comes during it returns here, and its function in waiting_ is served by the load
// already out.
void UDisksClient::load() {
  if (loading_) return;
  // loading_ stays false on this path, which is how whenLoaded sees that no answer will come and
  // that it must report loadError_ itself.
  if (!bus_.isConnected()) {
    loadError_ = QStringLiteral("The system bus is not available.");
    return;
  }
  loading_ = true;
  const QDBusMessage msg =
      QDBusMessage::createMethodCall(kService, kRoot, kObjectManager, QStringLiteral("GetManagedObjects"));
  dbus::call(bus_, msg, kLoadTimeoutMs, this, [this](const QDBusMessage& reply) {
    // Reset before the signal and the callbacks below, since either may ask for another load.
    loading_ = false;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      // Emptied only now that a good answer is here; merging into the old entries would keep
      // objects that no longer exist.
      objects_.clear();
      const QMap<QString, QVariantMap> objects = dbus::managedObjects(reply.arguments().at(0));
      for (auto object = objects.cbegin(); object != objects.cend(); ++object)
        applyInterfaces(object.key(), object.value());
      loaded_ = true;
      loadError_.clear();
    } else {
      loaded_ = false;
      loadError_ = errorText(QDBusError(reply));
    }
    emit loadedChanged();
    // The list is moved out before it is walked: a callback may make a new request, and whenLoaded
    // would then append to waiting_ in the middle of the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : waiting) fn(loaded_ ? QString() : loadError_);
    // The flag is cleared as it is read, so several requests for a fresh load during this one lead
    // to a single further load.
    if (std::exchange(loadAgain_, false)) load();
  });
}

void UDisksClient::loadAfresh() {
  // A load out was asked before what made this one needed.
  if (loading_)
    loadAgain_ = true;
  else
    load();
}

// Runs fn at once, before returning, when the cache is loaded; otherwise queues it until the load
// ends, with an empty string or the load's error. Callers must be ready for both orders.
void UDisksClient::whenLoaded(std::function<void(const QString&)> fn) {
  if (loaded_) {
    fn(QString());
    return;
  }
  waiting_.push_back(std::move(fn));
  // UDisks2 may have started since the last try.
  load();
  if (!loading_) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& f : waiting) f(loadError_);
  }
}

// Merges rather than replaces: a property missing from props keeps its old value. This lets one
// function serve both the full sets of a load and the partial ones of PropertiesChanged, where a
// new MountPoints must not wipe Drive.
void UDisksClient::applyProperties(Object& o, const QString& interface, const QVariantMap& props) {
  if (interface == kBlock) {
    o.isBlock = true;
    if (props.contains(QStringLiteral("Drive"))) o.drive = objectPath(props.value(QStringLiteral("Drive")));
  } else if (interface == kFilesystem) {
    o.hasFilesystem = true;
    if (props.contains(QStringLiteral("MountPoints")))
      o.mountPoints = mountPoints(props.value(QStringLiteral("MountPoints")));
  } else if (interface == kPartition) {
    o.isPartition = true;
    if (props.contains(QStringLiteral("Table"))) o.table = objectPath(props.value(QStringLiteral("Table")));
  } else if (interface == kLoop) {
    o.isLoop = true;
  } else if (interface == kDrive) {
    o.isDrive = true;
    if (props.contains(QStringLiteral("CanPowerOff")))
      o.canPowerOff = props.value(QStringLiteral("CanPowerOff")).toBool();
    if (props.contains(QStringLiteral("Ejectable"))) o.ejectable = props.value(QStringLiteral("Ejectable")).toBool();
  }
}

void UDisksClient::applyInterfaces(const QString& path, const QVariantMap& interfaces) {
  // Makes the entry when there is none. An object with none of the tracked interfaces gets one
  // with all flags false, which the lookups pass over.
  Object& o = objects_[path];
  for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it) applyProperties(o, it.key(), it.value().toMap());
}

void UDisksClient::onInterfacesAdded(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || !service_->sentByOwner(message)) return;
  applyInterfaces(args.at(0).value<QDBusObjectPath>().path(), dbus::interfaces(args.at(1)));
}

void UDisksClient::onInterfacesRemoved(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || !service_->sentByOwner(message)) return;
  const QString path = args.at(0).value<QDBusObjectPath>().path();
  auto it = objects_.find(path);
  if (it == objects_.end()) return;
  // The signal names the interfaces that go, not necessarily the whole object: a partition that
  // loses its file system stays as a block and a partition, with its mount points cleared so that
  // no lookup finds it by them.
  for (const QString& iface : args.at(1).toStringList()) {
    if (iface == kBlock) it->isBlock = false;
    if (iface == kFilesystem) it->hasFilesystem = false, it->mountPoints.clear();
    if (iface == kPartition) it->isPartition = false, it->table.clear();
    if (iface == kLoop) it->isLoop = false;
    if (iface == kDrive) it->isDrive = false;
  }
  // The entry goes with its last tracked interface. The iterator is still valid here because
  // nothing was added to the hash since find().
  if (!it->isBlock && !it->hasFilesystem && !it->isPartition && !it->isLoop && !it->isDrive) objects_.erase(it);
}

void UDisksClient::onPropertiesChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // This signal is subscribed to for every path on the bus. The slash added to the prefix keeps
  // out the root itself and any path that merely begins with the same letters.
  if (args.size() < 2 || !message.path().startsWith(kRoot + QLatin1Char('/')) || !service_->sentByOwner(message))
    return;
  const QString iface = args.at(0).toString();
  if (iface != kBlock && iface != kFilesystem && iface != kPartition && iface != kLoop && iface != kDrive) return;
  auto it = objects_.find(message.path());
  // An object the cache does not know yet arrives with InterfacesAdded.
  if (it == objects_.end()) return;
  applyProperties(*it, iface, dbus::properties(args.at(1)));
}

// Compares the whole string, so "/mnt/a/" does not find a volume mounted at "/mnt/a". The caller
// must pass the path as UDisks2 reports it.
QString UDisksClient::blockForMountPoint(const QString& mountPoint) const {
  if (mountPoint.isEmpty()) return {};
  // In path order, so the answer is the same whatever the hash's order.
  QStringList paths = objects_.keys();
  std::sort(paths.begin(), paths.end());
  for (const QString& path : paths) {
    const Object& o = objects_[path];
    if (o.isBlock && o.hasFilesystem && o.mountPoints.contains(mountPoint)) return path;
  }
  return {};
}

// Only plans, sending nothing: the unmounts in path order, then at most one call that removes the
// device. For a drive that can power off, with blocks sdb, sdb1 (mounted) and sdb2 (not mounted),
// the result is Unmount on sdb1, then PowerOff on the drive.
std::vector<UDisksClient::Call> UDisksClient::ejectCalls(const QString& block, QString* error) const {
  // On a const hash this gives a copy, or a default object for an unknown path, and inserts
  // nothing; the reference keeps the copy alive.
  const Object& b = objects_[block];
  QStringList members;  // the blocks whose file systems go
  Call last;
  QStringList paths = objects_.keys();
  std::sort(paths.begin(), paths.end());
  // A loop device: the device itself and its partitions, then detached.
  QString loop;
  // The block may be the loop device or a partition on it. For loop0p1 the table is loop0, so both
  // paths lead to loop0, and the members are loop0 and loop0p1.
  if (b.isLoop)
    loop = block;
  else if (b.isPartition && objects_.value(b.table).isLoop)
    loop = b.table;
  if (!loop.isEmpty()) {
    for (const QString& path : paths) {
      const Object& o = objects_[path];
      if (path == loop || (o.isPartition && o.table == loop)) members << path;
    }
    last = {loop, kLoop, QStringLiteral("Delete")};
  } else if (!b.drive.isEmpty()) {
    for (const QString& path : paths)
      if (objects_[path].isBlock && objects_[path].drive == b.drive) members << path;
    // A drive the cache does not know reads as a default object with both flags false; last then
    // stays empty and only the unmounts are planned.
    const Object drive = objects_.value(b.drive);
    if (drive.canPowerOff)
      last = {b.drive, kDrive, QStringLiteral("PowerOff")};
    else if (drive.ejectable)
      last = {b.drive, kDrive, QStringLiteral("Eject")};
  } else {
    members << block;
  }
  std::vector<Call> calls;
  for (const QString& path : members) {
    const Object& o = objects_[path];
    if (o.hasFilesystem && !o.mountPoints.isEmpty()) calls.push_back({path, kFilesystem, QStringLiteral("Unmount")});
  }
  if (!last.path.isEmpty()) calls.push_back(last);
  if (calls.empty() && error) *error = QStringLiteral("Nothing to eject.");
  return calls;
}

void UDisksClient::unmount(const QString& mountPoint, Done done) {
  // Held by the queued function, so the client outlives a caller that drops its own reference
  // while the load is still out.
  std::shared_ptr<UDisksClient> self = shared_from_this();
  whenLoaded([self, mountPoint, done = std::move(done)](const QString& error) {
    if (!error.isEmpty()) return done(error);
    const QString block = self->blockForMountPoint(mountPoint);
    if (block.isEmpty())
      return done(QStringLiteral("The disk service does not know a volume mounted at %1.").arg(mountPoint));
    self->run(std::make_shared<std::vector<Call>>(std::vector<Call>{{block, kFilesystem, QStringLiteral("Unmount")}}),
              0, done);
  });
}

void UDisksClient::ejectDevice(const QString& mountPoint, Done done) {
  std::shared_ptr<UDisksClient> self = shared_from_this();
  whenLoaded([self, mountPoint, done = std::move(done)](const QString& error) {
    if (!error.isEmpty()) return done(error);
    const QString block = self->blockForMountPoint(mountPoint);
    if (block.isEmpty())
      return done(QStringLiteral("The disk service does not know a volume mounted at %1.").arg(mountPoint));
    QString why;
    auto calls = std::make_shared<std::vector<Call>>(self->ejectCalls(block, &why));
    if (calls->empty()) return done(why);
    self->run(calls, 0, done);
  });
}

// Sends call number next and continues from its answer. With two calls it runs with 0, 1 and 2,
// and the last finds the list at its end and reports success.
void UDisksClient::run(std::shared_ptr<std::vector<Call>> calls, size_t next, Done done) {
  if (next >= calls->size()) return done(QString());
  const Call& call = (*calls)[next];
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, call.path, call.interface, call.method);
  msg << QVariantMap();  // options a{sv}: none
  // The operation holds the client until it has answered.
  std::shared_ptr<UDisksClient> self = shared_from_this();
  dbus::call(bus_, msg, kCallTimeoutMs, this, [self, calls, next, done = std::move(done)](const QDBusMessage& reply) {
    // The first error ends the chain, so a device is not powered off or detached after a failed
    // unmount. File systems already unmounted stay so.
    if (reply.type() != QDBusMessage::ReplyMessage) return done(errorText(QDBusError(reply)));
    self->run(calls, next + 1, done);
  });
}

}  // namespace tv
