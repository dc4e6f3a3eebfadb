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
  // Seconds on a clock that only moves forward, from an arbitrary start (always
  // positive). Elapsed time (throttles, spacings, rates) is measured on it, so a
  // change of the wall clock moves none of them.
  virtual double monotonic() const = 0;
  // Fires `fn` on the main thread after `seconds`, and again every `seconds` when
  // `repeats`. May be called from any thread.
  virtual TimerId startTimer(double seconds, bool repeats, std::function<void()> fn) = 0;
  virtual void cancelTimer(TimerId id) = 0;

  static Clock& current();
  // Installs a clock for the process (tests); nullptr restores the system clock.
  // Returns the clock installed before (nullptr: none).
  static Clock* setCurrent(Clock* clock);
};

// A clock that moves only when told to. advance() moves the wall clock and the
// monotonic clock together; its timers run on monotonic time and fire inside
// advance(), on the calling thread, in due order. setNow() sets the wall clock
// alone, as a user or a time server does.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'700'000'000.0) : now_(start), wallAhead_(start - 1000.0) {}
  double now() const override;
  double monotonic() const override;
  TimerId startTimer(double seconds, bool repeats, std::function<void()> fn) override;
  void cancelTimer(TimerId id) override;
  void advance(double seconds);
  void setNow(double secondsSince1970);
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
  double wallAhead_;  // now() - monotonic(); timers are kept on wall time and move with it
  TimerId next_ = 1;
  std::map<TimerId, Timer> timers_;
};

}  // namespace tv
