// The refresh timer: the period rules, restarts, adding and removing modules,
// and the two-step refresh through the bound table.
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <limits>
#include <thread>

namespace {

class FakeModule : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void updateModel() {
    ++models;
    if (tv::dispatch::isMainThread()) modelOnMain = true;
  }
  Q_INVOKABLE void updateViews() {
    ++views;
    if (!tv::dispatch::isMainThread()) viewsOffMain = true;
  }
  std::atomic<int> models{0}, views{0};
  std::atomic<bool> modelOnMain{false}, viewsOffMain{false};
};

// Answers only the main-queue step.
class ViewsOnly : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void updateViews() { ++views; }
  std::atomic<int> views{0};
};

class TimerTest : public tvtest::HomeTest {
 protected:
  tv::ManualClock clock;
  FakeModule cpu, mem;

  void SetUp() override { tv::Clock::setCurrent(&clock); }
  void TearDown() override {
    tvtest::settle();  // queued refresh blocks finish before the modules go
    tv::Clock::setCurrent(nullptr);
  }

  static void setInterval(const QVariant& v) {
    if (v.isValid())
      VKMUserDefaults::updateThePrefDicoWithObject(v, vkm::kSlideIntervalKey);
    else
      VKMUserDefaults::appUserDefaults().removeObject(vkm::kSlideIntervalKey);
  }
  void bindTable(VKMTimer& timer) {
    timer.setModules({{"cpu", QVariant::fromValue<QObject*>(&cpu)}, {"mem", QVariant::fromValue<QObject*>(&mem)}});
  }
  // Waits until `module` has seen `n` complete refreshes.
  static bool refreshed(const FakeModule& module, int n) {
    return tvtest::waitFor([&] { return module.views == n; }) && module.models == n;
  }
};

TEST_F(TimerTest, PeriodFromTheSetting) {
  struct Case {
    const char* name;
    QVariant stored;
    float period;
  };
  // A value past an end of what the preferences offer (1 to 10 s) runs at that end.
  const Case cases[] = {
      {"missing", QVariant(), 2.0f},
      {"zero", QVariant(qint64(0)), 2.0f},
      {"negative", QVariant(qint64(-3)), 2.0f},
      {"half a second", QVariant(0.5), 1.0f},
      {"below the shortest offered", QVariant(1e-9), 1.0f},
      {"the shortest", QVariant(qint64(1)), 1.0f},
      {"whole seconds", QVariant(qint64(7)), 7.0f},
      {"a million", QVariant(qint64(1'000'000)), 10.0f},
      {"the largest unsigned 64-bit integer", QVariant(std::numeric_limits<quint64>::max()), 10.0f},
      {"the largest signed 64-bit integer", QVariant(std::numeric_limits<qint64>::max()), 10.0f},
      {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), 2.0f},
      {"endless", QVariant(std::numeric_limits<double>::infinity()), 2.0f},
      {"not a number, as text", QVariant(QStringLiteral("nan")), 2.0f},
      {"endless, as text", QVariant(QStringLiteral("inf")), 2.0f},
      {"text", QVariant(QStringLiteral("soon")), 2.0f},
  };
  for (const Case& c : cases) {
    setInterval(c.stored);
    VKMTimer timer;
    EXPECT_FLOAT_EQ(timer.timerInterval(), c.period) << c.name;
    EXPECT_DOUBLE_EQ(vkm::refreshPeriod(), c.period) << c.name;
    EXPECT_TRUE(timer.isRunning());
    bindTable(timer);
    timer.addModule("cpu");
    ASSERT_TRUE(refreshed(cpu, 1)) << c.name;
    clock.advance(c.period * 0.9);
    tvtest::spin(20);
    EXPECT_EQ(cpu.views, 1) << c.name;
    clock.advance(c.period * 0.2);
    ASSERT_TRUE(refreshed(cpu, 2)) << c.name << ": one tick per period";
    timer.removeModule("cpu");
    cpu.models = cpu.views = 0;
  }
}

TEST_F(TimerTest, RestartsForAChangedPeriodOrWithNoneStored) {
  setInterval(1.0);
  VKMTimer timer;
  bindTable(timer);
  timer.addModule("cpu");
  ASSERT_TRUE(refreshed(cpu, 1));

  // Unchanged: no restart, no refresh, and the period keeps its phase.
  clock.advance(0.6);
  tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
  tvtest::spin(30);
  EXPECT_EQ(cpu.views, 1);
  clock.advance(0.45);
  ASSERT_TRUE(refreshed(cpu, 2));

  // Changed: a restart refreshes at once and starts a new period.
  setInterval(3.0);
  tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
  EXPECT_FLOAT_EQ(timer.timerInterval(), 3.0f);
  ASSERT_TRUE(refreshed(cpu, 3));
  EXPECT_EQ(clock.pendingTimers(), 1);  // the old timer is gone
  clock.advance(3.01);
  ASSERT_TRUE(refreshed(cpu, 4));

  // Nothing usable stored: 2.0 seconds, and each announcement starts the
  // timer anew, refreshing at once, as its creation does. (It once found the
  // same period in force and did nothing.)
  int views = 4;
  const std::pair<const char*, QVariant> unusable[] = {
      {"missing", QVariant()}, {"zero", QVariant(qint64(0))}, {"negative", QVariant(qint64(-3))}};
  for (const auto& [name, stored] : unusable) {
    setInterval(stored);
    for (int i = 0; i < 2; ++i) {
      clock.advance(0.5);
      tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue);
      ASSERT_TRUE(refreshed(cpu, ++views)) << name << ", announcement " << i + 1;
      EXPECT_FLOAT_EQ(timer.timerInterval(), 2.0f);
      EXPECT_EQ(clock.pendingTimers(), 1);
    }
  }
  // The period begins anew at the last restart.
  clock.advance(1.99);
  tvtest::spin(30);
  EXPECT_EQ(cpu.views, views);
  clock.advance(0.02);
  ASSERT_TRUE(refreshed(cpu, views + 1));
}

TEST_F(TimerTest, AnnouncementsFromOtherThreadsAreHandledOnTheMainThread) {
  setInterval(1.0);
  VKMTimer timer;
  bindTable(timer);
  timer.addModule("cpu");
  ASSERT_TRUE(refreshed(cpu, 1));
  setInterval(3.0);
  std::thread poster([] { tv::NotificationCenter::defaultCenter().post(vkm::kUpdateTimerValue); });
  poster.join();
  ASSERT_TRUE(tvtest::waitFor([&] { return timer.timerInterval() == 3.0f; }));
  ASSERT_TRUE(refreshed(cpu, 2));
}

TEST_F(TimerTest, AddsOnceRemovesAndSkipsUnknownIds) {
  VKMTimer timer;
  bindTable(timer);
  timer.addModule("cpu");
  timer.addModule("cpu");
  timer.addModule("unknown");
  EXPECT_EQ(timer.timersArray(), QStringList({"cpu", "unknown"}));
  ASSERT_TRUE(refreshed(cpu, 1));
  tvtest::spin(20);
  EXPECT_EQ(cpu.views, 1);

  timer.addModule("mem");
  ASSERT_TRUE(refreshed(mem, 1));
  timer.removeModule("cpu");  // still in the table, no longer refreshed
  timer.removeModule("never added");
  clock.advance(2.05);
  ASSERT_TRUE(refreshed(mem, 2));
  EXPECT_EQ(cpu.views, 1);
  EXPECT_FALSE(cpu.modelOnMain);
  EXPECT_FALSE(cpu.viewsOffMain);
}

TEST_F(TimerTest, WindowOpeningRefreshesAtOnceWithoutRestart) {
  VKMTimer timer;
  bindTable(timer);
  timer.addModule("cpu");
  timer.addModule("mem");
  ASSERT_TRUE(refreshed(cpu, 1));
  clock.advance(1.5);
  tv::NotificationCenter::defaultCenter().post(vkm::kWindowDidOpen);
  ASSERT_TRUE(refreshed(cpu, 2));
  ASSERT_TRUE(refreshed(mem, 2));
  clock.advance(0.55);  // the period was not restarted
  ASSERT_TRUE(refreshed(cpu, 3));
}

// Each module's view step is announced once its views took the sample, so an
// image of them (the combined item's) is made of the same sample; a module
// without views announces nothing.
TEST_F(TimerTest, EachViewStepIsAnnouncedAfterTheViewsTookTheSample) {
  VKMTimer timer;
  bindTable(timer);
  QList<QPair<QString, int>> announced;
  QObject observer;
  tv::NotificationCenter::defaultCenter().addObserver(&observer, vkm::kModuleViewsDidUpdate, [&](const tv::Notification& n) {
    const QString id = n.object.toString();
    announced.append({id, id == "cpu" ? int(cpu.views) : id == "mem" ? int(mem.views) : -1});
  });
  timer.addModule("cpu");
  timer.addModule("unknown");
  ASSERT_TRUE(refreshed(cpu, 1));
  tvtest::spin(20);
  EXPECT_EQ(announced, (QList<QPair<QString, int>>{{"cpu", 1}}));
  timer.addModule("mem");
  clock.advance(2.05);
  ASSERT_TRUE(refreshed(cpu, 2) && refreshed(mem, 2));
  tvtest::spin(20);
  EXPECT_TRUE(announced.contains(QPair<QString, int>("cpu", 2)));
  EXPECT_TRUE(announced.contains(QPair<QString, int>("mem", 2)));
  EXPECT_EQ(announced.size(), 4);
  tv::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(TimerTest, AControllerWithOnlyViewsGetsOnlyTheMainStep) {
  VKMTimer timer;
  ViewsOnly viewsOnly;
  QObject neither;
  timer.setModules(
      {{"views", QVariant::fromValue<QObject*>(&viewsOnly)}, {"neither", QVariant::fromValue<QObject*>(&neither)}});
  timer.addModule("views");
  timer.addModule("neither");
  ASSERT_TRUE(tvtest::waitFor([&] { return viewsOnly.views == 1; }));
}

TEST_F(TimerTest, TableIsReadAsASnapshotWhileTheHostChangesIt) {
  VKMTimer timer;
  timer.addModule("cpu");
  timer.addModule("mem");
  for (int i = 0; i < 300; ++i) {
    // The host republishes its table on the main thread while refreshes read it.
    if (i % 2)
      bindTable(timer);
    else
      timer.setModules({});
    timer.updateModuleFromTimer();
  }
  bindTable(timer);
  tvtest::spin(50);
  const QVariantMap table = timer.modules();
  EXPECT_EQ(table.value("cpu").value<QObject*>(), &cpu);
  {
    auto gone = std::make_unique<FakeModule>();
    timer.setModules({{"gone", QVariant::fromValue<QObject*>(gone.get())}});
  }
  // The timer holds its modules weakly: a destroyed one reads as nothing.
  EXPECT_EQ(timer.modules().value("gone").value<QObject*>(), nullptr);
  timer.addModule("gone");
  tvtest::spin(30);
}

// Logs each step of its refreshes with the thread it ran on; a model step
// may wait (a while at most) for another module's model step to begin.
class LoggingModule : public QObject {
  Q_OBJECT
 public:
  struct Log {
    std::mutex mutex;
    std::condition_variable began;
    QStringList steps;
    std::set<std::thread::id> modelThreads;
    void add(const QString& step) {
      std::lock_guard lock(mutex);
      steps << step;
      if (step.endsWith(" model")) modelThreads.insert(std::this_thread::get_id());
      began.notify_all();
    }
  };
  LoggingModule(QString name, Log& log, QString waitFor = {})
      : name_(std::move(name)), log_(log), waitFor_(std::move(waitFor)) {}
  Q_INVOKABLE void updateModel() {
    log_.add(name_ + " model");
    if (waitFor_.isEmpty()) return;
    std::unique_lock lock(log_.mutex);
    log_.began.wait_for(lock, std::chrono::milliseconds(300),
                        [&] { return log_.steps.contains(waitFor_ + " model"); });
  }
  Q_INVOKABLE void updateViews() { log_.add(name_ + " views"); }

 private:
  QString name_;
  Log& log_;
  QString waitFor_;
};

// A tick wakes the pool once and the main thread once: the models refresh in
// turn in one task, then the views in one block, never interleaved, however
// long a model takes.
TEST_F(TimerTest, ATickRefreshesTheModelsInOneTaskThenTheViewsInOneBlock) {
  LoggingModule::Log log;
  LoggingModule first("first", log, "second"), second("second", log);
  VKMTimer timer;
  timer.setModules({{"first", QVariant::fromValue<QObject*>(&first)},
                    {"second", QVariant::fromValue<QObject*>(&second)}});
  timer.addModule("first");
  timer.addModule("second");
  auto steps = [&] {
    std::lock_guard lock(log.mutex);
    return log.steps;
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return steps().size() == 4; }));  // each added module's own refresh
  {
    std::lock_guard lock(log.mutex);
    log.steps.clear();
    log.modelThreads.clear();
  }
  clock.advance(2.05);
  ASSERT_TRUE(tvtest::waitFor([&] { return steps().size() == 4; }));
  tvtest::spin(20);
  EXPECT_EQ(steps(), QStringList({"first model", "second model", "first views", "second views"}));
  std::lock_guard lock(log.mutex);
  EXPECT_EQ(log.modelThreads.size(), size_t(1));
}

// A model refresh that runs until the test lets it end.
class SlowModule : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void updateModel() {
    entered = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  }
  std::atomic<bool> entered{false}, release{false}, finished{false};
};

TEST_F(TimerTest, GoingAwayWaitsForARunningModelRefresh) {
  auto module = std::make_unique<SlowModule>();
  auto timer = std::make_unique<VKMTimer>();
  timer->setModules({{"slow", QVariant::fromValue<QObject*>(module.get())}});
  timer->addModule("slow");
  ASSERT_TRUE(tvtest::waitFor([&] { return module->entered.load(); }));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    module->release = true;
  });
  // The owner deletes the timer and then its modules, as a host does.
  timer.reset();
  EXPECT_TRUE(module->finished) << "the refresh ended before the timer was gone";
  module.reset();
  releaser.join();
  tvtest::spin(20);
}

}  // namespace

#include "TimerTest.moc"
