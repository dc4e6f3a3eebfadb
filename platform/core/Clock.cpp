/*
 * Provides the process's current clock: an installed override, or a system clock built on first
 * use. The system clock hands out ids on the calling thread but creates its QTimers in tasks on
 * the main thread, while the manual clock keeps a map of timers and fires them from advance().
 * Both release their mutex before running a callback, so callbacks may start or cancel timers.
 */
#include "platform/core/Clock.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace tv {
namespace {

class SystemClock : public Clock {
 public:
  double now() const override { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }
  // CLOCK_MONOTONIC: seconds since boot, untouched by settimeofday and NTP steps.
  double monotonic() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  TimerId startTimer(double seconds, bool repeats, std::function<void()> fn) override {
    const TimerId id = next_.fetch_add(1);
    const int ms = std::max(0, static_cast<int>(std::lround(seconds * 1000.0)));
    dispatch::mainAsync([this, id, ms, repeats, fn = std::move(fn)]() mutable {
      std::lock_guard lock(mutex_);
      if (cancelledEarly_.remove(id)) return;
      auto* timer = new QTimer(QCoreApplication::instance());
      timer->setTimerType(Qt::PreciseTimer);
      timer->setSingleShot(!repeats);
      timer->setInterval(ms);
      QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeats, fn] {
        // A one-shot leaves the table before its callback runs; deleteLater() keeps the QTimer,
        // and this lambda with it, alive during the call.
        if (!repeats) finish(id);
        fn();
      });
      timers_.insert(id, timer);
      timer->start();
    });
    return id;
  }

  void cancelTimer(TimerId id) override {
    dispatch::mainAsync([this, id] {
      std::lock_guard lock(mutex_);
      // An id not in the table is remembered, so a start task that runs later creates no timer.
      if (QTimer* t = timers_.take(id))
        t->deleteLater();
      else if (id < next_.load())
        cancelledEarly_.insert(id);
    });
  }

 private:
  void finish(TimerId id) {
    std::lock_guard lock(mutex_);
    if (QTimer* t = timers_.take(id)) t->deleteLater();
  }
  std::atomic<TimerId> next_{1};
  std::mutex mutex_;
  QHash<TimerId, QTimer*> timers_;
  QSet<TimerId> cancelledEarly_;
};

std::atomic<Clock*> gOverride{nullptr};

}  // namespace

Clock& Clock::current() {
  if (Clock* c = gOverride.load()) return *c;
  static SystemClock system;
  return system;
}

Clock* Clock::setCurrent(Clock* clock) { return gOverride.exchange(clock); }

double ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

double ManualClock::monotonic() const {
  std::lock_guard lock(mutex_);
  return now_ - wallAhead_;
}

void ManualClock::setNow(double secondsSince1970) {
  std::lock_guard lock(mutex_);
  // Shifting the offset and the due times alike keeps monotonic() and remaining delays unchanged:
  // at 1000 with a timer due at 1005, setNow(4600) makes it due at 4605.
  const double jump = secondsSince1970 - now_;
  now_ = secondsSince1970;
  wallAhead_ += jump;
  for (auto& [id, timer] : timers_) timer.due += jump;
}

Clock::TimerId ManualClock::startTimer(double seconds, bool repeats, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  const TimerId id = next_++;
  timers_[id] = Timer{now_ + seconds, seconds, repeats, std::move(fn)};
  return id;
}

void ManualClock::cancelTimer(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

int ManualClock::pendingTimers() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(timers_.size());
}

void ManualClock::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + seconds;
  }
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      auto due = timers_.end();
      // On equal due times the strict comparison keeps the lowest id, the timer started first.
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due <= target && (due == timers_.end() || it->second.due < due->second.due)) due = it;
      if (due == timers_.end()) {
        now_ = target;
        return;
      }
      now_ = std::max(now_, due->second.due);
      fn = due->second.fn;
      // Repeats step from the due time: from 0, advance(5) fires a 2-second timer at 2 and 4. A
      // zero interval would never pass the target, so that timer fires once.
      if (due->second.repeats && due->second.interval > 0)
        due->second.due += due->second.interval;
      else
        timers_.erase(due);
    }
    fn();
  }
}

}  // namespace tv
