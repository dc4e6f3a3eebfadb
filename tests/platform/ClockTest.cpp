#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <memory>

namespace {
struct ClockGuard {
  tv::ManualClock clock;
  ClockGuard() { tv::Clock::setCurrent(&clock); }
  ~ClockGuard() { tv::Clock::setCurrent(nullptr); }
};
}  // namespace

TEST(ManualClock, FiresDueTimersInOrderAndRepeats) {
  ClockGuard g;
  QStringList fired;
  g.clock.startTimer(2.0, true, [&] { fired << QString("r%1").arg(g.clock.now() - 1'700'000'000.0); });
  const auto once = g.clock.startTimer(3.0, false, [&] { fired << "once"; });
  const auto cancelled = g.clock.startTimer(1.0, false, [&] { fired << "cancelled"; });
  g.clock.cancelTimer(cancelled);
  g.clock.advance(4.5);
  EXPECT_EQ(fired, (QStringList{"r2", "once", "r4"}));
  EXPECT_EQ(g.clock.pendingTimers(), 1);
  (void)once;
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
  tvtest::spin(80);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(cancelledShots, 0);
}

TEST(Dispatch, AQueuedCallIsDroppedWhenItsContextIsGone) {
  int ran = 0;
  auto kept = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  tv::dispatch::mainAsync(kept.get(), [&] { ++ran; });
  tv::dispatch::mainAsync(gone.get(), [&] { ran += 10; });
  gone.reset();
  tvtest::spin(20);
  EXPECT_EQ(ran, 1);
}
