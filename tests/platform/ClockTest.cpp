/*
 * Checks timers, clock readings and queued calls, mostly without real waiting. A ManualClock
 * installed through ScopedClock becomes the current clock, and its timers fire inside advance(),
 * so those tests step to just before and just after a due time. The system clock and the queues
 * need the event loop to run, which the spin, waitFor and settle helpers provide.
 */
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <memory>

namespace {
// Member order matters: the scope is destroyed before the clock it refers to, so the earlier clock
// is back in place first.
struct ClockGuard {
  tv::ManualClock clock;
  tvtest::ScopedClock scope{clock};
};
}  // namespace

TEST(ManualClock, FiresDueTimersInOrderAndRepeats) {
  ClockGuard g;
  QStringList fired;
  // The label is the seconds since the clock's starting reading, taken inside the callback: it
  // shows the due time (2, 4), not the 4.5 advanced to.
  g.clock.startTimer(2.0, true, [&] { fired << QString("r%1").arg(g.clock.now() - 1'700'000'000.0); });
  const auto once = g.clock.startTimer(3.0, false, [&] { fired << "once"; });
  const auto cancelled = g.clock.startTimer(1.0, false, [&] { fired << "cancelled"; });
  g.clock.cancelTimer(cancelled);
  g.clock.advance(4.5);
  EXPECT_EQ(fired, (QStringList{"r2", "once", "r4"}));
  // Only the repeating timer is left, next due at 6.
  EXPECT_EQ(g.clock.pendingTimers(), 1);
  (void)once;
}

TEST(ManualClock, AWallClockJumpMovesNeitherTheMonotonicReadingNorTimers) {
  ClockGuard g;
  const double start = g.clock.monotonic();
  EXPECT_GT(start, 0.0);
  int fired = 0;
  g.clock.startTimer(10.0, false, [&] { ++fired; });
  g.clock.advance(4.0);
  EXPECT_DOUBLE_EQ(g.clock.monotonic() - start, 4.0);
  // An hour forward would overrun the 10-second timer if timers followed the wall clock.
  for (const double jump : {3600.0, -86400.0}) {
    g.clock.setNow(g.clock.now() + jump);
    EXPECT_DOUBLE_EQ(g.clock.monotonic() - start, 4.0) << jump;
    EXPECT_EQ(fired, 0) << jump;
  }
  EXPECT_DOUBLE_EQ(g.clock.now(), 1'700'000'000.0 + 4.0 + 3600.0 - 86400.0);
  // 4.0 + 5.9 = 9.9 is short of the 10 seconds; 0.2 more passes it.
  g.clock.advance(5.9);
  EXPECT_EQ(fired, 0);
  g.clock.advance(0.2);
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(g.clock.monotonic() - start, 10.1, 1e-6);
}

TEST(SystemClock, MonotonicReadingMovesForward) {
  const double a = tv::Clock::current().monotonic();
  tvtest::spin(20);
  const double b = tv::Clock::current().monotonic();
  EXPECT_GT(a, 0.0);
  EXPECT_GE(b - a, 0.015);
}

// A guard inside a test whose fixture installed a clock hands the fixture's
// clock back, not the system's.
TEST(ScopedClock, PutsBackTheClockBeforeIt) {
  tv::Clock* const system = &tv::Clock::current();
  tv::ManualClock outer, inner;
  {
    tvtest::ScopedClock useOuter(outer);
    {
      tvtest::ScopedClock useInner(inner);
      EXPECT_EQ(&tv::Clock::current(), &inner);
    }
    EXPECT_EQ(&tv::Clock::current(), &outer);
  }
  EXPECT_EQ(&tv::Clock::current(), system);
}

TEST(Dispatch, AfterGoesThroughTheCurrentClock) {
  ClockGuard g;
  bool fired = false;
  tv::dispatch::after(5.0, [&] { fired = true; });
  g.clock.advance(4.9);
  EXPECT_FALSE(fired);
  g.clock.advance(0.2);
  EXPECT_TRUE(fired);
}

TEST(Dispatch, QueuesReachTheMainThread) {
  std::atomic<bool> onMain{false}, ran{false};
  tv::dispatch::globalAsync(
      [&] {
        EXPECT_FALSE(tv::dispatch::isMainThread());
        tv::dispatch::mainAsync([&] {
          // Set before ran, so that onMain is final once the wait below sees ran.
          onMain = tv::dispatch::isMainThread();
          ran = true;
        });
      },
      tv::dispatch::Priority::High);
  ASSERT_TRUE(tvtest::waitFor([&] { return ran.load(); }));
  EXPECT_TRUE(onMain);
}

TEST(SystemClock, OneShotAndCancelledTimers) {
  int shots = 0, cancelledShots = 0;
  tv::Clock::current().startTimer(0.01, false, [&] { ++shots; });
  const auto id = tv::Clock::current().startTimer(0.01, false, [&] { ++cancelledShots; });
  tv::Clock::current().cancelTimer(id);
  ASSERT_TRUE(tvtest::waitFor([&] { return shots > 0; }));
  // Leaves time for a wrongly repeated or uncancelled 10 ms timer to show.
  tvtest::spin(30);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(cancelledShots, 0);
}

TEST(Dispatch, AQueuedCallIsDroppedWhenItsContextIsGone) {
  int ran = 0;
  auto kept = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  tv::dispatch::mainAsync(kept.get(), [&] { ++ran; });
  // Adding 10 tells the calls apart: 11 would mean that both ran.
  tv::dispatch::mainAsync(gone.get(), [&] { ran += 10; });
  gone.reset();
  tvtest::settle();
  EXPECT_EQ(ran, 1);
}
