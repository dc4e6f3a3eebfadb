#include "common/modules/VKMTimer.h"

#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

// The bound table. Refresh blocks hold it, not the timer, so a block still
// queued when the timer goes away reads a valid (possibly empty) table.
// The timer never owns a module: entries read as null once their object is gone.
// A model refresh runs off the main thread with the module's bare pointer, so
// the timer's owner may delete its modules only once none runs: the timer's
// destructor empties the table and waits for the refreshes under way.
struct VKMTimer::Table {
  mutable QMutex mutex;
  QWaitCondition idle;
  QHash<QString, QPointer<QObject>> map;
  int running = 0;

  QObject* lookup(const QString& id) const {
    QMutexLocker lock(&mutex);
    return map.value(id).data();
  }
  // The module, counted as running until done() when there is one.
  QObject* begin(const QString& id) {
    QMutexLocker lock(&mutex);
    QObject* module = map.value(id).data();
    if (module) ++running;
    return module;
  }
  void done() {
    QMutexLocker lock(&mutex);
    if (--running == 0) idle.wakeAll();
  }
  void clearAndWait() {
    QMutexLocker lock(&mutex);
    map.clear();
    while (running > 0) idle.wait(&mutex);
  }
};

namespace {

// Runs `fn` on the main thread: the id list and the clock are touched only there.
void onMain(QObject* guard, std::function<void()> fn) {
  if (tv::dispatch::isMainThread()) {
    fn();
    return;
  }
  QPointer<QObject> alive(guard);
  tv::dispatch::mainAsync([alive, fn = std::move(fn)] {
    if (alive) fn();
  });
}
}  // namespace

VKMTimer::VKMTimer() : modules_(std::make_shared<Table>()) {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, vkm::kUpdateTimerValue,
                     [this](const tv::Notification&) { onMain(this, [this] { timerChanged(); }); });
  center.addObserver(this, vkm::kWindowDidOpen,
                     [this](const tv::Notification&) { onMain(this, [this] { updateModuleFromTimer(); }); });
  timerChanged();
}

VKMTimer::~VKMTimer() {
  endTimer();
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  modules_->clearAndWait();
}

double vkm::refreshPeriod() {
  return valueInForce(kIntervalRange, VKMUserDefaults::appUserDefaults().object(kSlideIntervalKey));
}

void VKMTimer::timerChanged() {
  const QVariant stored = VKMUserDefaults::appUserDefaults().object(vkm::kSlideIntervalKey);
  const float wanted = float(vkm::valueInForce(vkm::kIntervalRange, stored));
  // The user's period, running already, keeps its phase. With nothing usable
  // stored each announcement starts the timer anew, refreshing at once, as
  // its creation does.
  if (vkmTimer_ && wanted == timerInterval_ && vkm::isUsableStoredValue(stored)) return;
  setTimerInterval(wanted);
}

void VKMTimer::setTimerInterval(float seconds) {
  timerInterval_ = float(vkm::valueInForce(vkm::kIntervalRange, double(seconds)));
  endTimer();
  startTimer();
}

void VKMTimer::startTimer() {
  if (vkmTimer_) return;
  updateModuleFromTimer();
  QPointer<VKMTimer> self(this);
  vkmTimer_ = tv::Clock::current().startTimer(timerInterval_, true, [self] {
    if (self) self->updateModuleFromTimer();
  });
}

void VKMTimer::endTimer() {
  if (!vkmTimer_) return;
  tv::Clock::current().cancelTimer(*vkmTimer_);
  vkmTimer_.reset();
}

void VKMTimer::updateModuleFromTimer() { refresh(timersArray_); }

void VKMTimer::updateModuleForBundleIdentifier(const QString& bundleIdentifier) { refresh({bundleIdentifier}); }

void VKMTimer::refresh(const QStringList& ids) {
  if (ids.isEmpty()) return;
  std::shared_ptr<Table> table = modules_;
  // A tick is one task on the pool for every model and one block on the main
  // queue for every view: a task each would wake a pool thread and the main
  // thread once per module, all within a few milliseconds.
  tv::dispatch::globalAsync(
      [table, ids] {
        for (const QString& id : ids) {
          if (QObject* module = table->begin(id)) {
            if (tv::responds(module, "updateModel")) tv::perform(module, "updateModel");
            table->done();
          }
        }
        tv::dispatch::mainAsync([table, ids] {
          for (const QString& id : ids) {
            QObject* m = table->lookup(id);
            if (!m || !tv::responds(m, "updateViews")) continue;
            tv::perform(m, "updateViews");
            tv::NotificationCenter::defaultCenter().post(vkm::kModuleViewsDidUpdate, id);
          }
        });
      },
      tv::dispatch::Priority::Default);
}

void VKMTimer::addModule(const QString& bundleIdentifier) {
  if (timersArray_.contains(bundleIdentifier)) return;
  updateModuleForBundleIdentifier(bundleIdentifier);
  timersArray_.append(bundleIdentifier);
}

void VKMTimer::removeModule(const QString& bundleIdentifier) { timersArray_.removeAll(bundleIdentifier); }

QVariantMap VKMTimer::modules() const {
  QVariantMap result;
  QMutexLocker lock(&modules_->mutex);
  for (auto it = modules_->map.cbegin(); it != modules_->map.cend(); ++it)
    result.insert(it.key(), QVariant::fromValue(it.value().data()));
  return result;
}

void VKMTimer::setModules(const QVariantMap& modules) {
  QHash<QString, QPointer<QObject>> map;
  for (auto it = modules.cbegin(); it != modules.cend(); ++it)
    if (QObject* o = it.value().value<QObject*>()) map.insert(it.key(), o);
  QMutexLocker lock(&modules_->mutex);
  modules_->map.swap(map);
}
