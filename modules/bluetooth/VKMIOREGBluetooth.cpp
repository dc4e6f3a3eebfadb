/*
 * Construction first settles whether this is the widget, then reads the HID batteries once and
 * starts the repeating helper update. That order matters, because startTimer asks for an update at
 * once and the update picks its source by isWidgetBS_. Timer ticks, wakes and direct calls meet in
 * updateXPCSystemProfileBlueToothDictionary, which brings the work to the main thread. There the
 * host goes from the requester through integerLevels to helper_ and the shared file, while the
 * widget goes from the file to helper_. The HID dictionary is outside this cycle and changes when
 * updateData is called.
 */
#include "modules/bluetooth/VKMIOREGBluetooth.h"

#include "common/services/VKMXPCRequesterObject.h"
#include "common/services/YRBluetoothHIDBatteries.h"
#include "modules/bluetooth/VKMBTSharedFiles.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Numbers.h"
#include "platform/core/Process.h"
#include "platform/core/SleepMonitor.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>

namespace {

// The helper's numbers go to the file as integers; a number that makes no
// integer (NaN, an infinity, out of range) is no reading and is left out.
QVariantMap integerLevels(const QVariantMap& reply) {
  QVariantMap out;
  for (auto it = reply.cbegin(); it != reply.cend(); ++it) {
    if (it.value().typeId() != QMetaType::QVariantMap) {
      out.insert(it.key(), it.value());
      continue;
    }
    QVariantMap levels = it.value().toMap();
    // The loop header has no step because erase already returns the next iterator; stepping again
    // would skip an entry or run past the end.
    for (auto l = levels.begin(); l != levels.end();) {
      bool ok = false;
      const double d = l.value().toDouble(&ok);
      if (!ok || l.value().typeId() == QMetaType::Bool) {
        ++l;
        continue;
      }
      if (const auto n = tv::finiteInteger<qint64>(d)) {
        *l = *n;
        ++l;
      } else {
        l = levels.erase(l);
      }
    }
    out.insert(it.key(), levels);
  }
  return out;
}

}  // namespace

VKMIOREGBluetooth* VKMIOREGBluetooth::sharedInstance() {
  static VKMIOREGBluetooth* shared = [] {
    auto* r = new VKMIOREGBluetooth(VKMXPCRequesterObject::shared());
    // The first call may come from another thread. The move happens here because moveToThread has
    // to be called from the thread the object still belongs to.
    if (QCoreApplication::instance() && r->thread() != QCoreApplication::instance()->thread())
      r->moveToThread(QCoreApplication::instance()->thread());
    return r;
  }();
  return shared;
}

VKMIOREGBluetooth::VKMIOREGBluetooth(VKMXPCRequesterObject* requester, QObject* parent)
    : QObject(parent), requester_(requester) {
  widgetSpe();
  tv::startSleepMonitor();
  tv::NotificationCenter::workspaceCenter().addObserver(this, tv::kWorkspaceDidWake,
                                                        [this](const tv::Notification&) { workspaceDidWakeUp(); });
  updateData();
  startTimer();
}

VKMIOREGBluetooth::~VKMIOREGBluetooth() {
  if (reloadTimer_) tv::Clock::current().cancelTimer(reloadTimer_);
}

QString VKMIOREGBluetooth::urlPathToPreferencesBT2() { return bt::sharedFilePath(bt::kHelperFileBase); }

void VKMIOREGBluetooth::widgetSpe() { isWidgetBS_ = tv::process::isWidgetExtension(); }

// Every HID battery entry with an address, except the machine's own (scope
// System); levels clamped to 0..100, 0 without a capacity.
void VKMIOREGBluetooth::updateData() {
  QVariantMap fresh;
  for (const YRHIDBattery& b : YRBluetoothHIDBatteries::read()) {
    if (b.address.isEmpty() || b.scope == QLatin1String("System")) continue;
    // A capacity of -1 becomes 0 and 130 becomes 100. A later entry with the same address replaces
    // the earlier one.
    fresh.insert(b.address, qint64(std::clamp(b.capacity, 0, 100)));
  }
  QVariantMap old;  // released outside the lock
  QMutexLocker lock(&mutex_);
  old = std::exchange(registry_, std::move(fresh));
}

void VKMIOREGBluetooth::startTimer() {
  if (reloadTimer_) return;
  updateXPCSystemProfileBlueToothDictionary();
  QPointer<VKMIOREGBluetooth> self(this);
  reloadTimer_ = tv::Clock::current().startTimer(kReloadInterval, true, [self] {
    if (self) self->updateXPCSystemProfileBlueToothDictionary();
  });
}

void VKMIOREGBluetooth::updateXPCSystemProfileBlueToothDictionary() {
  if (tv::dispatch::isMainThread()) {
    helperUpdateOnMain();
    return;
  }
  QPointer<VKMIOREGBluetooth> self(this);
  tv::dispatch::mainAsync([self] {
    if (self) self->helperUpdateOnMain();
  });
}

void VKMIOREGBluetooth::helperUpdateOnMain() {
  if (isWidgetBS_) {
    getXPCSystemProfileBlueToothDictionaryFromMain();
    return;
  }
  if (!requester_) return;
  requester_->updateData();
  const QVariant answer = requester_->xpcSystemProfileBlueToothDictionary();
  // The last helper_ stays as well; a valid but empty answer would replace it.
  if (!answer.isValid()) return;  // no answer yet: nothing is written
  const QVariantMap levels = integerLevels(answer.toMap());
  {
    QMutexLocker lock(&mutex_);
    helper_ = levels;
  }
  // Written after the lock is released, so readers of the dictionaries do not wait for the file.
  bt::writeSharedFile(urlPathToPreferencesBT2(), levels);
}

void VKMIOREGBluetooth::getXPCSystemProfileBlueToothDictionaryFromMain() {
  const QString path = urlPathToPreferencesBT2();
  // Without a path the last helper_ stays.
  if (path.isEmpty()) return;
  const QVariantMap read = bt::readSharedFile(path);
  QMutexLocker lock(&mutex_);
  helper_ = read;
}

void VKMIOREGBluetooth::workspaceDidWakeUp() { updateXPCSystemProfileBlueToothDictionary(); }

QVariantMap VKMIOREGBluetooth::systemBlueToothDictionary() const {
  QMutexLocker lock(&mutex_);
  return registry_;
}

QVariant VKMIOREGBluetooth::xpcSystemProfileBlueToothDictionary() const {
  QMutexLocker lock(&mutex_);
  return helper_;
}
