#pragma once
// Time and timers go through one clock, so tests can drive them. Timer callbacks
// always run on the main thread.
#include <functional>
#include <map>
#include <mutex>

namespace tv {

class Clock {
 public:
  using TimerId = long long;
  virtual ~Clock() = default;
  virtual double now() const = 0;  // seconds since 1970
  // Fires `fn` on the main thread after `seconds`, and again every `seconds` when
  // `repeats`. May be called from any thread.
  virtual TimerId startTimer(double seconds, bool repeats, std::function<void()> fn) = 0;
  virtual void cancelTimer(TimerId id) = 0;

  static Clock& current();
  // Installs a clock for the process (tests); nullptr restores the system clock.
  static void setCurrent(Clock* clock);
};

// A clock that moves only when told to. Its timers fire inside advance(), on the
// calling thread, in due order.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
  double now() const override;
  TimerId startTimer(double seconds, bool repeats, std::function<void()> fn) override;
  void cancelTimer(TimerId id) override;
  void advance(double seconds);
  int pendingTimers() const;

 private:
  struct Timer {
    double due;
    double interval;
    bool repeats;
    std::function<void()> fn;
  };
  mutable std::mutex mutex_;
  double now_;
  TimerId next_ = 1;
  std::map<TimerId, Timer> timers_;
};

}  // namespace tv
