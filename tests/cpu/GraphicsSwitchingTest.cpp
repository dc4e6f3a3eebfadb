// Graphics switching against a recording port: the driver calls of each
// switching mode, the reports after display changes, and the Linux back-end,
// which has no switchable pair.
#include "modules/cpu/GFXObject.h"
#include "modules/cpu/GSGPU.h"
#include "modules/cpu/GSGraphicsControlLinux.h"
#include "modules/cpu/GSGraphicsControlPort.h"
#include "modules/cpu/GSMux.h"
#include "tests/cpu/CpuSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

class RecordingPort : public GSGraphicsControlPort {
 public:
  bool dual = true;
  // Holds each wait until `release`, noting that one is under way; one still
  // held after the test's patience ends on its own and says so in `overdue`.
  bool holds = false;
  std::atomic<bool> waiting{false}, release{false}, overdue{false};
  quint64 features[8] = {0, 0, 0, 0, 0, 0, 0, 1};  // the integrated card is active
  QStringList models;

  quint32 openConnection() override { return dual ? 7 : 0; }
  void closeConnection(quint32) override {}
  bool callScalarMethod(quint32, quint32 selector, const QList<quint64>& in, quint64* out) override {
    std::lock_guard lock(mutex);
    if (selector == 2 && in.size() == 3) {
      calls << QStringLiteral("set %1=%2").arg(in[1]).arg(in[2]);
      if (in[1] == 2) features[7] = features[7] ? 0 : 1;  // switch now
      else if (in[1] < 8) features[in[1]] = in[2];
    } else if (selector == 3 && in.size() == 2) {
      if (out) *out = in[1] < 8 ? features[in[1]] : 0;
      if (in[1] != 7) calls << QStringLiteral("get %1").arg(in[1]);
    }
    return true;
  }
  QList<QVariantMap> pciDevices() override {
    std::lock_guard lock(mutex);
    QList<QVariantMap> out;
    for (const QString& m : models) out << QVariantMap{{"IOName", "display"}, {"model", m.toLatin1()}};
    out << QVariantMap{{"IOName", "ethernet"}, {"model", QByteArray("Intel NIC")}};
    return out;
  }
  void setReconfigurationCallback(ReconfigurationCallback c) override {
    std::lock_guard lock(mutex);
    callback = std::move(c);
  }
  void waitSeconds(double seconds) override {
    {
      std::lock_guard lock(mutex);
      calls << QStringLiteral("wait %1").arg(seconds);
    }
    if (!holds) return;
    waiting = true;
    QElapsedTimer held;
    held.start();
    while (!release) {
      if (held.elapsed() > tvtest::kPatienceMs) {
        overdue = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void displayChanged(quint32 flags) {
    ReconfigurationCallback c;
    {
      std::lock_guard lock(mutex);
      c = callback;
    }
    if (c) c(0, flags);
  }
  QStringList takeCalls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }

  std::mutex mutex;
  QStringList calls;
  ReconfigurationCallback callback;
};

// The view controller's side: the reports it hears.
class Delegate : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void GPUCardTypeIs(const QVariant& type) {
    std::lock_guard lock(mutex);
    reports << type.toInt();
  }
  QList<int> take() {
    std::lock_guard lock(mutex);
    return std::exchange(reports, {});
  }
  std::mutex mutex;
  QList<int> reports;
};

// A delegate whose report runs until the test lets it end.
class SlowDelegate : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void GPUCardTypeIs(const QVariant&) {
    ++calls;
    entered = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  }
  std::atomic<int> calls{0};
  std::atomic<bool> entered{false}, release{false}, finished{false};
};

class GraphicsSwitching : public ::testing::Test {
 protected:
  cputest::FakeMachine machine;
  std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
  Delegate delegate;

  void SetUp() override {
    GSMux::switcherClose();
    GSGraphicsControlPort::setShared(port);
    GFXObject::setArguments({});
  }
  void TearDown() override {
    GSGPU::unRegisterForGPUChangeNotifications();
    GSMux::switcherClose();
    GSGraphicsControlPort::setShared(nullptr);
    GFXObject::setArguments(QCoreApplication::arguments());
  }
  std::unique_ptr<GFXObject> monitor() {
    auto gfx = std::make_unique<GFXObject>();
    gfx->setDelegate(&delegate);
    return gfx;
  }
  QList<int> reports(int count) {
    QList<int> out;
    tvtest::waitFor([&] {
      out << delegate.take();
      return out.size() >= count;
    });
    return out;
  }
};

TEST_F(GraphicsSwitching, ChoosesTheModeFromTheArguments) {
  const struct {
    QStringList args;
    QStringList models;
    quint64 integratedActive;
    QStringList calls;
    int report;
  } cases[] = {
      {{}, {"Intel HD Graphics 630", "AMD Radeon Pro 560"}, 1, {"set 1=1", "set 5=0", "set 4=1"}, 0},
      // A legacy pair keeps its mode.
      {{}, {"NVIDIA GeForce 9400M", "NVIDIA GeForce 9600M GT"}, 0, {}, 1},
      {{"--dynamic"}, {"NVIDIA GeForce 9400M", "NVIDIA GeForce 9600M GT"}, 0, {"set 1=1", "set 5=0", "set 4=1"}, 1},
      // Forcing the integrated card switches only when the other one is active.
      {{"--integrated"}, {}, 0, {"set 4=0", "set 0=1", "set 5=2", "wait 1", "set 2=0"}, 0},
      {{"--integrated"}, {}, 1, {"set 4=0", "set 0=1", "set 5=2", "wait 1"}, 0},
      {{"--discrete", "--integrated"}, {}, 1, {"set 4=0", "set 0=1", "set 5=2", "wait 1", "set 2=0"}, 1},
      // A 2010 laptop skips the policy change.
      {{"--discrete"}, {"NVIDIA GeForce GT 330M"}, 1, {"set 4=0", "wait 1", "set 2=0"}, 1},
  };
  for (const auto& c : cases) {
    auto fresh = std::make_shared<RecordingPort>();
    fresh->models = c.models;
    fresh->features[7] = c.integratedActive;
    GSMux::switcherClose();
    GSGraphicsControlPort::setShared(fresh);
    GFXObject::setArguments(c.args);
    auto gfx = monitor();
    ASSERT_TRUE(gfx->isDualGPUCard());
    gfx->activateGPUMonitoring();
    EXPECT_EQ(reports(1), QList<int>{c.report}) << c.args.join(' ').toStdString();
    EXPECT_EQ(fresh->takeCalls(), c.calls) << c.args.join(' ').toStdString();
    gfx->deActivateGPUMonitoring();
  }
}

TEST_F(GraphicsSwitching, ReportsHalfASecondAfterEachModeChange) {
  auto gfx = monitor();
  gfx->activateGPUMonitoring();
  EXPECT_EQ(reports(1), QList<int>{0});
  port->displayChanged(8);
  machine.clock().advance(0.2);
  port->displayChanged(8 | 1);
  port->displayChanged(1);  // no mode set: ignored
  {
    std::lock_guard lock(port->mutex);
    port->features[7] = 0;
  }
  machine.clock().advance(0.29);
  tvtest::spin(50);
  EXPECT_TRUE(delegate.take().isEmpty());
  machine.clock().advance(0.01);  // 0.5 s after the first change
  EXPECT_EQ(reports(1), QList<int>{1});
  machine.clock().advance(0.2);  // 0.5 s after the second
  EXPECT_EQ(reports(1), QList<int>{1});
  machine.clock().advance(5);
  tvtest::spin(50);
  EXPECT_TRUE(delegate.take().isEmpty());

  // Off: changes go unreported. On again: the card is reported again.
  gfx->deActivateGPUMonitoring();
  port->displayChanged(8);
  machine.clock().advance(1);
  tvtest::spin(50);
  EXPECT_TRUE(delegate.take().isEmpty());
  gfx->activateGPUMonitoring();
  EXPECT_EQ(reports(1), QList<int>{1});
}

TEST_F(GraphicsSwitching, TeardownWaitsForAReportUnderWayAndStopsTheNext) {
  // Both reports from the graphics queue: the one after switching on, and the
  // one after a display change.
  for (const bool afterDisplayChange : {false, true}) {
    SlowDelegate slow;
    auto gfx = std::make_unique<GFXObject>();
    if (afterDisplayChange) {
      gfx->activateGPUMonitoring();  // reports to nobody
      tvtest::spin(50);
      gfx->setDelegate(&slow);
      port->displayChanged(8);
      machine.clock().advance(0.5);
    } else {
      gfx->setDelegate(&slow);
      gfx->activateGPUMonitoring();
    }
    ASSERT_TRUE(tvtest::waitFor([&] { return slow.entered.load(); })) << afterDisplayChange;
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      slow.release = true;
    });
    gfx.reset();  // on the main thread, while the report runs
    EXPECT_TRUE(slow.finished) << "the report ended before its object went, " << afterDisplayChange;
    releaser.join();
    // Nothing reaches the delegate once its object is gone.
    port->displayChanged(8);
    machine.clock().advance(1);
    tvtest::spin(50);
    EXPECT_EQ(slow.calls, 1) << afterDisplayChange;
  }
}

// Forcing a card waits a second for the switch; the caller goes on meanwhile,
// and the card is reported once the wait is over.
TEST_F(GraphicsSwitching, ForcingACardNeverHoldsTheCaller) {
  port->holds = true;
  GFXObject::setArguments({"--discrete"});
  auto gfx = monitor();
  gfx->activateGPUMonitoring();
  EXPECT_FALSE(port->overdue) << "the caller waited for the switch";
  ASSERT_TRUE(tvtest::waitFor([&] { return port->waiting.load(); }));
  EXPECT_TRUE(delegate.take().isEmpty()) << "reported before the switch was done";
  port->release = true;
  EXPECT_EQ(reports(1), QList<int>{1});
  EXPECT_FALSE(port->overdue);
}

TEST_F(GraphicsSwitching, LinuxHasNoSwitchablePair) {
  GSGraphicsControlPort::setShared(std::make_shared<GSGraphicsControlLinux>());
  auto gfx = monitor();
  EXPECT_FALSE(gfx->isDualGPUCard());
  EXPECT_FALSE(GSMux::setMode(GSMux::ModeDiscrete));
  EXPECT_FALSE(GSMux::isUsingIntegratedGPU());
  EXPECT_TRUE(GSMux::isUsingDiscreteGPU());
  EXPECT_FALSE(GSMux::isUsingDynamicSwitching());
}

TEST_F(GraphicsSwitching, NamesTheDisplayDevicesOnly) {
  port->models = {"Intel Iris Plus", "AMD Radeon Pro 5500M"};
  EXPECT_EQ(GSGPU::getGPUNames(), QStringList({"Intel Iris Plus", "AMD Radeon Pro 5500M"}));
  EXPECT_EQ(GSGPU::integratedGPUName(), "Intel Iris Plus");
  EXPECT_EQ(GSGPU::discreteGPUName(), "AMD Radeon Pro 5500M");
  EXPECT_FALSE(GSGPU::isLegacyMachine());
}

}  // namespace

#include "GraphicsSwitchingTest.moc"
