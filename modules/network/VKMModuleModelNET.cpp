/*
 * Publishes one record per refresh for a single network interface. updateModel lets one refresh
 * in, and updateNetwork picks the device, reads its IPv4 state, starts a public-address lookup
 * when one is due and hands the record to setModelData. A lookup's answer usually lands after that
 * record, so a later refresh shows it. Mutexes guard the address and choice texts shared between
 * threads, a generation number tells the current lookup from an abandoned one, and a detached
 * thread writes the widgets' file. init comes before the first refresh: it creates the store, the
 * lookup and the localised texts.
 */
#include "modules/network/VKMModuleModelNET.h"

#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "modules/network/VKMNETKeys.h"
#include "modules/network/VKMPublicIPLookup.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/menu/Menu.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <thread>
#include <utility>

TV_REGISTER_CLASS(VKMModuleModelNET)

namespace {

// The marker of a lookup still pending, as stored (never translated).
const QString kPending = QStringLiteral("N/A");
const QString kGlobalIPv4 = QStringLiteral("State:/Network/Global/IPv4");
const QString kSetupIPv4 = QStringLiteral("Setup:/Network/Global/IPv4");
const QString kGlobalDNS = QStringLiteral("State:/Network/Global/DNS");

// Elapsed-time rules follow the clock's steady reading, never the calendar.
double steadyNow() { return tv::Clock::current().monotonic(); }

QString interfaceKey(const QString& device) {
  return QStringLiteral("State:/Network/Interface/") + device + QStringLiteral("/IPv4");
}

QString firstString(const QVariantMap& dict, const QString& key) {
  const QVariantList list = dict.value(key).toList();
  return list.isEmpty() ? QString() : list.first().toString();
}

// The rate of one direction: 0 without a previous total or when the counter
// did not grow (a reset); else the growth per second, truncated.
double rate(uint64_t now, uint64_t previous, float elapsed) {
  // The first reading of an interface thus shows 0 instead of its whole counter as one burst. A
  // total going from 3000 to 4000 in 3 s grows by 333.33 a second and returns 333.0.
  if (previous == 0 || now <= previous || !(elapsed > 0.0f)) return 0.0;
  const double perSecond = static_cast<double>(now - previous) / static_cast<double>(elapsed);
  return static_cast<double>(static_cast<uint64_t>(perSecond));
}

}  // namespace

VKMModuleModelNET::VKMModuleModelNET() = default;

VKMModuleModelNET::~VKMModuleModelNET() {
  ++lookupGeneration_;
  if (interfaceMenu_) delete interfaceMenu_.data();
  // What was handed over reaches the file before the model goes, unless the
  // disk does not answer: a quit never waits on a write that cannot end. The
  // write goes on alone (a kill at any step leaves the file whole, with the
  // address before it), and the next start looks the address up again.
  QMutexLocker lock(&ipFile_->mutex);
  // One deadline serves the whole loop, so repeated wake-ups share the same wait instead of
  // restarting it.
  QDeadlineTimer deadline(kIPFileWaitMs);
  while (ipFile_->writing) {
    if (!ipFile_->idle.wait(&ipFile_->mutex, deadline)) {
      tv::log(QStringLiteral("Network: the widgets' file was not written within %1 s; not waiting for it")
                  .arg(kIPFileWaitMs / 1000.0));
      break;
    }
  }
}

void VKMModuleModelNET::init() {
  VKMGenericModuleModel::init();
  // The texts come before initStore, which already puts automatic_ into the interface menu.
  automatic_ = VKMLoc(QStringLiteral("Automatic"));
  notAvailable_ = VKMLoc(QStringLiteral("N/A"));
  error_ = VKMLoc(QStringLiteral("Error!"));
  lookup_ = std::make_unique<VKMPublicIPLookup>();
  // A QObject can be moved only from the thread it lives in, which holds here because the lookup
  // was just created. Its start and abort are later posted to the main thread.
  if (QCoreApplication* app = QCoreApplication::instance(); app && lookup_->thread() != app->thread())
    lookup_->moveToThread(app->thread());
  initStore();
  widgetSpe();
}

void VKMModuleModelNET::initStore(std::unique_ptr<tv::net::DynamicStore> store) {
  store_ = store ? std::move(store) : std::make_unique<tv::net::DynamicStore>();
  // Refreshes read this table for names, routers and DNS servers but do not rebuild it.
  interfaceNameDescription_ = interfacesStatus();
}

void VKMModuleModelNET::widgetSpe() {
  setIsWidgetBS(tv::process::isWidgetExtension());
}

QVariantMap VKMModuleModelNET::sysconfigValueForKey(const QString& key) const {
  return store_ ? store_->valueForKey(key) : QVariantMap();
}

// Walks the services in their configured order, which becomes the menu's order. The table is keyed
// by device, so when two services share a device the later one replaces the earlier, while both
// names enter the menu.
QVariantMap VKMModuleModelNET::interfacesStatus() {
  if (interfaceMenu_) delete interfaceMenu_.data();
  auto* menu = new tv::Menu;
  if (QCoreApplication* app = QCoreApplication::instance(); app && menu->thread() != app->thread())
    menu->moveToThread(app->thread());
  menu->addItem(automatic_, nullptr, QByteArray());
  menu->addSeparator();
  interfaceMenu_ = menu;

  QVariantMap table;
  const QVariantList order = sysconfigValueForKey(kSetupIPv4).value(QStringLiteral("ServiceOrder")).toList();
  const QVariantMap global = sysconfigValueForKey(kGlobalIPv4);
  const QString primaryService = global.value(QStringLiteral("PrimaryService")).toString();
  const QVariant globalDNS = sysconfigValueForKey(kGlobalDNS).value(QStringLiteral("ServerAddresses"));
  for (const QVariant& idValue : order) {
    const QString id = idValue.toString();
    QVariantMap description =
        sysconfigValueForKey(QStringLiteral("Setup:/Network/Service/") + id + QStringLiteral("/Interface"));
    const QVariant dns = sysconfigValueForKey(QStringLiteral("State:/Network/Service/") + id + QStringLiteral("/DNS"))
                             .value(QStringLiteral("ServerAddresses"));
    // The service's own DNS servers win; the global ones only fill the gap when it has none.
    if (dns.isValid())
      description.insert(QStringLiteral("DNS"), dns);
    else if (globalDNS.isValid())
      description.insert(QStringLiteral("DNS"), globalDNS);
    // The global state describes the primary service alone, so its router must not be given to the
    // others.
    if (id == primaryService && global.contains(QStringLiteral("Router")))
      description.insert(QStringLiteral("Router"), global.value(QStringLiteral("Router")));
    const QString device = description.value(QStringLiteral("DeviceName")).toString();
    if (!device.isEmpty()) table.insert(device, description);
    const QString name = description.value(QStringLiteral("UserDefinedName")).toString();
    if (!name.isEmpty()) menu->addItem(name, nullptr, QByteArray());
  }
  return table;
}

// Without a primary interface the localised "N/A" text comes back, and updateNetwork then uses it
// as the device name.
QString VKMModuleModelNET::primaryInterface() const {
  const QString primary = sysconfigValueForKey(kGlobalIPv4).value(QStringLiteral("PrimaryInterface")).toString();
  return primary.isEmpty() ? notAvailable_ : primary;
}

QString VKMModuleModelNET::first(const QVariantMap& ipv4, const QString& key) const {
  const QString s = firstString(ipv4, key);
  return s.isEmpty() ? notAvailable_ : s;
}

QString VKMModuleModelNET::getIPAddressForInterface(const QString& device) const {
  return first(sysconfigValueForKey(interfaceKey(device)), QStringLiteral("Addresses"));
}

QString VKMModuleModelNET::getSubnetMasksForInterface(const QString& device) const {
  return first(sysconfigValueForKey(interfaceKey(device)), QStringLiteral("SubnetMasks"));
}

QString VKMModuleModelNET::getMACAddressActiveInterface(const QString& device) const {
  return store_ ? files_.hardwareAddress(store_->roots().sys, device) : QString();
}

// Only a null string becomes the error text; an empty but non-null one passes unchanged.
QVariant VKMModuleModelNET::clearNullValue(const QString& value) const { return value.isNull() ? error_ : value; }

// Scans the table in device order, so of two services with the same name the one on the lower
// device wins, en0 before en5. An unknown name gives an empty, non-null string.
QString VKMModuleModelNET::keyForValue(const QString& userDefinedName) const {
  for (auto it = interfaceNameDescription_.cbegin(); it != interfaceNameDescription_.cend(); ++it)
    if (it.value().toMap().value(QStringLiteral("UserDefinedName")).toString() == userDefinedName)
      return it.value().toMap().value(QStringLiteral("DeviceName")).toString();
  return QString(QLatin1String(""));
}

QVariantMap VKMModuleModelNET::networkStatisticsForInterfaceName(const QString& device) {
  return statistics(device, sysconfigValueForKey(interfaceKey(device)));
}

// Returns an empty map when the counters cannot be read, which updateNetwork takes as the sign to
// publish a placeholder. The clock reading is stored before that, so the next interval starts from
// this attempt either way.
QVariantMap VKMModuleModelNET::statistics(const QString& device, const QVariantMap& ipv4) {
  const double now = steadyNow();
  const float elapsed = hasChecked_ ? static_cast<float>(now - lastTimeChecked_) : 1.0f;
  lastTimeChecked_ = now;
  hasChecked_ = true;

  uint64_t received = 0, sent = 0;
  if (!store_ || !files_.counters(store_->roots().sys, device, &received, &sent)) return {};
  // lastData_ holds only the device of the last refresh. After a switch from en0 to en1 nothing is
  // found for en1, the previous totals read 0 and both rates are 0 until the next refresh.
  const QVariantMap previous = lastData_.value(device).toMap();
  const uint64_t previousIn = previous.value(net::kTotalIn).toULongLong();
  const uint64_t previousOut = previous.value(net::kTotalOut).toULongLong();

  const QVariantMap description = interfaceNameDescription_.value(device).toMap();
  QString name = description.value(QStringLiteral("UserDefinedName")).toString();
  if (name.isEmpty()) name = device;
  const QVariant router = description.value(QStringLiteral("Router"));
  const QVariantList dns = description.value(QStringLiteral("DNS")).toList();
  const QString dash = QStringLiteral("-");
  auto dnsAt = [&](qsizetype i) {
    const QString s = i < dns.size() ? dns.at(i).toString() : QString();
    return s.isEmpty() ? dash : s;
  };

  const QString address = first(ipv4, QStringLiteral("Addresses"));
  const QString mask = first(ipv4, QStringLiteral("SubnetMasks"));

  QVariantMap record;
  record.insert(net::kTotalIn, static_cast<qint64>(received));
  record.insert(net::kTotalOut, static_cast<qint64>(sent));
  record.insert(net::kDeltaIn, rate(received, previousIn, elapsed));
  record.insert(net::kDeltaOut, rate(sent, previousOut, elapsed));
  record.insert(net::kLocalIP, clearNullValue(address));
  record.insert(net::kPublicIP, clearNullValue(publicIP()));
  record.insert(net::kDeviceName, clearNullValue(name));
  record.insert(net::kInterfaceMenu, QVariant::fromValue<QObject*>(interfaceMenu_.data()));
  record.insert(net::kSubnetMasks, clearNullValue(mask));
  record.insert(net::kMACAddress, clearNullValue(getMACAddressActiveInterface(device)));
  record.insert(net::kRouter, router.isValid() ? clearNullValue(router.toString()) : QVariant(dash));
  record.insert(net::kDNS1, dns.isEmpty() ? dash : dnsAt(0));
  record.insert(net::kDNS2, dns.size() >= 2 ? dnsAt(1) : dash);
  return {{device, record}};
}

// Stands in for a record when the interface has no counters. Its zero totals also count as no
// previous total, so the first real reading after it shows rates of 0. The mask, hardware address,
// router and DNS keys are left out.
QVariantMap VKMModuleModelNET::placeholder(const QString& selected) const {
  const QString dash = QStringLiteral("-");
  return {
      {net::kTotalOut, qint64(0)},
      {net::kTotalIn, qint64(0)},
      {net::kDeltaOut, 0.0},
      {net::kDeltaIn, 0.0},
      {net::kLocalIP, dash},
      {net::kPublicIP, dash},
      {net::kDeviceName, selected.isNull() ? QString(QLatin1String("")) : selected},
      {net::kInterfaceMenu, QVariant::fromValue<QObject*>(interfaceMenu_.data())},
  };
}

void VKMModuleModelNET::updateModel() {
  bool idle = false;
  // Test and set are one atomic step, so two threads cannot both find the flag free. The loser
  // returns at once and its refresh is not made up for.
  if (!isDataUpdating_.compare_exchange_strong(idle, true)) return;
  updateNetwork();
  isDataUpdating_.store(false);
}

void VKMModuleModelNET::updateNetwork() {
  const QString selected = selectedInterface();
  // A name picked in the menu has to be turned into a device first; an empty or "Automatic" choice
  // follows the primary interface.
  const QString device = (!selected.isEmpty() && selected != automatic_) ? keyForValue(selected) : primaryInterface();

  // The interface's addresses are read once for the lookup rule and the record.
  const QVariantMap ipv4 = sysconfigValueForKey(interfaceKey(device));
  const QString address = first(ipv4, QStringLiteral("Addresses"));
  bool ask = false, changed = false;
  {
    QMutexLocker lock(&ipMutex_);
    // Going from address A to B sets changed, marks the public address pending and asks for B.
    // While it stays pending, later refreshes ask again, but retreivePublicIP ignores them as long
    // as a lookup runs. A failed lookup stores the error text, not the marker, so nothing is asked
    // again until the address changes.
    if (address != currentLocalIP_ || publicIP_ == kPending) {
      changed = address != currentLocalIP_;
      currentLocalIP_ = address;
      publicIP_ = kPending;
      ask = address != notAvailable_;
    }
  }
  // An answer for the old address must never be stored: drop its lookup.
  if (changed && isFindingPublicIP_.load()) abandonLookup();
  // ipMutex_ must be released by now: in a widget, or without a service, the completion runs
  // inside this call and locks it again, which would deadlock. In those cases the record built
  // below already carries the answer.
  if (ask)
    retreivePublicIP(address, [this, address](const QString& text) {
      QMutexLocker lock(&ipMutex_);
      if (currentLocalIP_ == address) publicIP_ = text;
    });

  QVariantMap stats = statistics(device, ipv4);
  if (stats.isEmpty()) {
    if (selected.isNull()) setSelectedInterface(QString(QLatin1String("")));
    stats.insert(device, placeholder(selectedInterface()));
  }
  // The panels show nothing of a record read for a choice they no longer hold.
  QVariantMap record = stats.value(device).toMap();
  // This is the choice read at the start, not the current one. If the user picks "Wi-Fi" during a
  // refresh begun with an empty choice, the record still says empty and isRecordFor rejects it for
  // "Wi-Fi".
  record.insert(net::kChosenInterface, selected.isNull() ? QString(QLatin1String("")) : selected);
  stats.insert(device, record);
  lastData_ = stats;
  setModelData(record);
}

void VKMModuleModelNET::abandonLookup() {
  // The number moves before the flag is freed, so the next lookup captures the new one. If lookup
  // 4 is abandoned, the next runs as 5, and a late answer to 4 fails the comparison and can
  // neither store its text nor clear the flag of 5.
  ++lookupGeneration_;
  isFindingPublicIP_.store(false);
  VKMPublicIPLookup* lookup = lookup_.get();
  // Posted before the start that the same refresh may post next; run in the other order, this
  // abort would cancel the new lookup.
  tv::dispatch::mainAsync(this, [lookup] { lookup->abort(); });
}

// Ends in one of three ways: a widget reads the host's file, a missing or refused service address
// gives a fixed text, and otherwise the request is posted to the main thread. A call made while a
// lookup runs is dropped and its completion never called.
void VKMModuleModelNET::retreivePublicIP(const QString& address, std::function<void(const QString&)> completion) {
  Q_UNUSED(address);
  bool idle = false;
  if (!isFindingPublicIP_.compare_exchange_strong(idle, true)) return;
  if (isWidgetBS()) {
    completion(getIPFromMain());
    isFindingPublicIP_.store(false);
    return;
  }
  const QVariant setting =
      VKMPreferencesForModules::standardUserDefaults()->objectForKey(net::kPrefPublicIPServiceURL, net::kModuleId);
  const QString base = setting.typeId() == QMetaType::QString ? setting.toString().trimmed() : QString();
  // Stays null only when a request has to be sent; a non-null text is already the final answer.
  QString immediate;
  QUrl request;
  if (base.isEmpty()) {
    // No lookup service set: nothing leaves the machine.
    immediate = QStringLiteral("-");
  } else {
    request = VKMPublicIPLookup::requestURL(base);
    if (request.isEmpty()) {
      tv::log(QStringLiteral("Network: %1 is not an https address; no public-address lookup")
                  .arg(net::kPrefPublicIPServiceURL));
      immediate = error_;
    }
  }
  if (!immediate.isNull()) {
    // Never written here: the refresh, and its record, would wait for the
    // disk (a synced write, long on a machine busy after a start).
    keepIPForWidgets(immediate);
    completion(immediate);
    isFindingPublicIP_.store(false);
    return;
  }
  const unsigned generation = lookupGeneration_.load();
  const QString failure = error_;
  tv::dispatch::mainAsync(this, [this, generation, request, failure, completion] {
    if (generation != lookupGeneration_.load()) return;  // abandoned before it started
    lookup_->start(request, failure, [this, generation, completion](const QString& text) {
      if (generation != lookupGeneration_.load()) return;
      keepIPForWidgets(text);
      completion(text);
      // Freed only after the answer is stored. In the other order a refresh could find the address
      // still pending with no lookup running, and start a second one.
      isFindingPublicIP_.store(false);
    });
  });
}

QString VKMModuleModelNET::urlPathToPreferencesNET() {
  const QString group = VKMUserDefaults::preferencesGroupFilePath();
  if (group.isEmpty()) return {};
  return QFileInfo(group).path() + u'/' + vkm::kAppGroupId + QStringLiteral(".net.plist");
}

// A missing path, an unreadable file and a value that is not a string all give the error text, so
// the caller needs no check of its own.
QString VKMModuleModelNET::getIPFromMain() const {
  const QString path = urlPathToPreferencesNET();
  const QString& error = error_;
  if (path.isEmpty()) return error;
  const tv::plist::ReadResult r = tv::plist::readFile(path);
  if (r.status != tv::plist::ReadStatus::Ok) return error;
  const QVariant ip = r.value.toMap().value(QStringLiteral("public_ip"));
  return ip.typeId() == QMetaType::QString ? ip.toString() : error;
}

void VKMModuleModelNET::setIPFromMain(const QString& text) const { writeIPFile(text); }

void VKMModuleModelNET::keepIPForWidgets(const QString& text) {
  // A null pending text means there is nothing to write, so a null text cannot be handed over.
  if (text.isNull()) return;
  {
    QMutexLocker lock(&ipFile_->mutex);
    // Replaces a text not yet taken. If B and then C arrive while A is being written, the file
    // gets A and then C, and B is skipped.
    ipFile_->pending = text;
    if (ipFile_->writing) return;  // the write under way takes it next
    ipFile_->writing = true;
  }
  // On a thread of its own that nobody joins (the application's end waits
  // for Qt's pool): the thread holds the state, not the model.
  std::thread([file = ipFile_] {
    QMutexLocker lock(&file->mutex);
    while (!file->pending.isNull()) {
      // Takes the text and empties the slot under the lock, which is then dropped during the write
      // so that callers do not wait for the disk.
      const QString text = std::exchange(file->pending, QString());
      lock.unlock();
      writeIPFile(text);
      lock.relock();
    }
    // Cleared under the same lock that saw the slot empty. A text handed over later finds the flag
    // down and starts a new thread, so none is left behind.
    file->writing = false;
    file->idle.wakeAll();
  }).detach();
}

namespace {
QMutex gTestWriterMutex;
std::function<void(const QString&)>& testWriter() {
  static std::function<void(const QString&)> write;
  return write;
}
}  // namespace

void VKMModuleModelNET::setIPFileWriterForTesting(std::function<void(const QString& text)> write) {
  QMutexLocker lock(&gTestWriterMutex);
  testWriter() = std::move(write);
}

bool VKMModuleModelNET::isWritingIPFile() const {
  QMutexLocker lock(&ipFile_->mutex);
  return ipFile_->writing;
}

void VKMModuleModelNET::writeIPFile(const QString& text) {
  if (text.isNull()) return;
  std::function<void(const QString&)> write;
  {
    QMutexLocker lock(&gTestWriterMutex);
    // Copied under the lock and called outside it, so a slow test writer does not block a change
    // of writer.
    write = testWriter();
  }
  if (write) return write(text);
  const QString path = urlPathToPreferencesNET();
  if (path.isEmpty()) return;
  QDir().mkpath(QFileInfo(path).path());
  QString error;
  if (!tv::plist::writeFile(path, QVariantMap{{QStringLiteral("public_ip"), text}}, &error))
    // The layer's words name the file already, but for a value it refused.
    tv::log(error.contains(path) ? QStringLiteral("Network: %1").arg(error)
                                 : QStringLiteral("Network: cannot write %1: %2").arg(path, error));
}

QString VKMModuleModelNET::selectedInterface() const {
  QMutexLocker lock(&selectedMutex_);
  return selectedInterface_;
}

// A refresh under way keeps the choice it read at its start; the next one sees this name.
void VKMModuleModelNET::setSelectedInterface(const QString& name) {
  QMutexLocker lock(&selectedMutex_);
  selectedInterface_ = name;
}

QString VKMModuleModelNET::publicIP() const {
  QMutexLocker lock(&ipMutex_);
  return publicIP_;
}
