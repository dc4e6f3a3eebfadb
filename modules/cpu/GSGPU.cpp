/*
 * Reads the display cards' model names from the graphics-control port and relays display changes
 * to one registered delegate. The name list is cached for as long as the same port is in use, and
 * the legacy, integrated and discrete answers are derived from it. A change travels from the
 * port's callback through a timer to the registration's serial queue, where GSMux is asked for the
 * active card and the delegate is called. The steps share one registration under a mutex, and a
 * generation number taken when the change arrives lets the later steps drop work that outlived its
 * registration.
 */
#include "modules/cpu/GSGPU.h"

#include "modules/cpu/GSGraphicsControlPort.h"
#include "modules/cpu/GSMux.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Perform.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SerialQueue.h"

#include <QPointer>
#include <memory>
#include <mutex>

namespace {

const QString kLegacyIntegrated = QStringLiteral("NVIDIA GeForce 9400M");
const QString kLegacyDiscrete = QStringLiteral("NVIDIA GeForce 9600M GT");
const QString kMacBookPro2010 = QStringLiteral("NVIDIA GeForce GT 330M");

struct Names {
  std::mutex mutex;
  std::weak_ptr<GSGraphicsControlPort> port;  // whose names these are
  QStringList names;
  QString integrated, discrete;
};

Names& names() {
  static Names n;
  return n;
}

struct Registration {
  std::mutex mutex;
  QPointer<QObject> delegate;
  std::shared_ptr<tv::SerialQueue> queue;
  // Raised by registering and by unregistering alike. A timer started under generation 3 finds 5
  // after an unregister and a new register, and so reports nothing to the new delegate.
  quint64 generation = 0;
  std::shared_ptr<GSGraphicsControlPort> port;
};

Registration& registration() {
  static Registration r;
  return r;
}

// Keeps the port's order. A device counts only if its IOName is "display" in any letter case and
// its model is raw data; a model stored as a string is passed over.
QStringList readNames(GSGraphicsControlPort& port) {
  QStringList out;
  for (const QVariantMap& device : port.pciDevices()) {
    const QVariant ioName = device.value(QStringLiteral("IOName"));
    if (tv::plist::kindOf(ioName) != tv::plist::Kind::String) continue;
    if (ioName.toString().compare(QStringLiteral("display"), Qt::CaseInsensitive) != 0) continue;
    const QVariant model = device.value(QStringLiteral("model"));
    if (tv::plist::kindOf(model) != tv::plist::Kind::Data) continue;
    QByteArray bytes = model.toByteArray();
    // The data can hold a terminating zero and padding, so the name ends at the first zero byte:
    // "Intel", 0, 0 gives "Intel".
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    out.append(QString::fromLatin1(bytes));
  }
  return out;
}

}  // namespace

QStringList GSGPU::getGPUNames() {
  std::shared_ptr<GSGraphicsControlPort> port = GSGraphicsControlPort::shared();
  Names& n = names();
  std::lock_guard lock(n.mutex);
  // A dead weak pointer locks to null and would compare equal to a null port, so expiry is tested
  // on its own; otherwise the names of a vanished port would be kept.
  if (n.port.expired() || n.port.lock() != port) {
    n.port = port;
    n.names = port ? readNames(*port) : QStringList();
    n.integrated.clear();
    n.discrete.clear();
  }
  return n.names;
}

bool GSGPU::isLegacyMachine() {
  const QStringList list = getGPUNames();
  return list.contains(kLegacyIntegrated) && list.contains(kLegacyDiscrete);
}

bool GSGPU::is2010MacBookPro() { return getGPUNames().contains(kMacBookPro2010); }

QString GSGPU::integratedGPUName() {
  const QStringList list = getGPUNames();
  // Must come before the lock below: it goes through getGPUNames, which takes the same
  // non-recursive mutex.
  if (isLegacyMachine()) return kLegacyIntegrated;
  Names& n = names();
  std::lock_guard lock(n.mutex);
  if (n.integrated.isEmpty())
    for (const QString& name : list)
      if (name.startsWith(QStringLiteral("Intel"))) {
        n.integrated = name;
        break;
      }
  return n.integrated;
}

QString GSGPU::discreteGPUName() {
  const QStringList list = getGPUNames();
  if (isLegacyMachine()) return kLegacyDiscrete;
  Names& n = names();
  std::lock_guard lock(n.mutex);
  // The first name without the "Intel" prefix wins and is remembered. If there is none the field
  // stays empty, and the next call searches again.
  if (n.discrete.isEmpty())
    for (const QString& name : list)
      if (!name.startsWith(QStringLiteral("Intel"))) {
        n.discrete = name;
        break;
      }
  return n.discrete;
}

void GSGPU::registerForGPUChangeNotifications(QObject* delegate) {
  std::shared_ptr<GSGraphicsControlPort> port = GSGraphicsControlPort::shared();
  {
    Registration& r = registration();
    std::lock_guard lock(r.mutex);
    r.delegate = delegate;
    r.queue = std::make_shared<tv::SerialQueue>(QStringLiteral("com.brantholm.tallyvane.GPUChangeNotificationQueue"));
    ++r.generation;
    r.port = port;
  }
  // Called with the mutex released. The Linux back-end runs this on the main thread and waits for
  // it, while displayReconfigured may be waiting there for the same mutex.
  if (port) port->setReconfigurationCallback(&GSGPU::displayReconfigured);
}

void GSGPU::unRegisterForGPUChangeNotifications() {
  std::shared_ptr<GSGraphicsControlPort> port;
  {
    Registration& r = registration();
    std::lock_guard lock(r.mutex);
    // The callback is removed from the port that received it, even if another shared port has been
    // installed since.
    port = std::exchange(r.port, nullptr);
    r.delegate = nullptr;
    r.queue.reset();  // blocks already queued still run, and find no delegate
    ++r.generation;
  }
  if (port) port->setReconfigurationCallback({});
}

bool GSGPU::isRegistered() {
  Registration& r = registration();
  std::lock_guard lock(r.mutex);
  return r.queue != nullptr;
}

tv::SerialQueue* GSGPU::queue() {
  Registration& r = registration();
  std::lock_guard lock(r.mutex);
  return r.queue.get();
}

void GSGPU::displayReconfigured(quint32, quint32 flags) {
  if (!(flags & GSGraphicsControlPort::kSetModeFlag)) return;
  quint64 generation = 0;
  {
    Registration& r = registration();
    std::lock_guard lock(r.mutex);
    if (!r.queue) return;
    generation = r.generation;
  }
  // Each change is reported 0.5 seconds after it, however close the next one
  // follows: a timer per change, then the query on the serial queue.
  tv::dispatch::after(0.5, [generation] {
    std::shared_ptr<tv::SerialQueue> queue;
    {
      Registration& r = registration();
      std::lock_guard lock(r.mutex);
      if (r.generation != generation || !r.queue) return;
      queue = r.queue;
    }
    queue->async([generation] {
      const int card = GSMux::isUsingIntegratedGPU() ? 0 : 1;
      // The call is made under the lock that unregistering takes, so a
      // delegate that unregisters before it goes is never called after.
      Registration& r = registration();
      std::lock_guard lock(r.mutex);
      if (r.generation != generation) return;
      if (QObject* delegate = r.delegate.data()) tv::perform(delegate, "GPUDidChangeTo:", {card});
    });
  });
}
