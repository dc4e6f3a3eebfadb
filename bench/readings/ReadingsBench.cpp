// The sampling path on this machine's real /proc: the CPU sample, the memory
// sample, and the user's process tree with the CPU times a top-five ranking
// needs, beside `ps` doing comparable work. scripts/bench-readings runs it at
// the machine's own process count and again with idle children added.
#include "common/services/YRProcessInfo.h"
#include "common/services/YRSystemInfo.h"

#include "bench/support/BenchMain.h"
#include "modules/battery/VKMBatteryIcon.h"
#include "modules/battery/VKMModuleModelBATTERY.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// cpuData with no listing to reuse: the task count lists /proc itself. Runs
// first, before any listing exists.
void BM_cpuDataCountingTasks(benchmark::State& state) {
  YRSystemInfo info;
  for (auto _ : state) {
    QVariantMap m = info.cpuData();
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_cpuDataCountingTasks)->Unit(benchmark::kMicrosecond);

// cpuData as the CPU module calls it: after a process listing, whose count it
// reuses for "tasksCount".
void BM_cpuData(benchmark::State& state) {
  YRSystemInfo info;
  auto listed = std::chrono::steady_clock::now();
  YRProcessInfo::runningProcesses();
  for (auto _ : state) {
    if (std::chrono::steady_clock::now() - listed > std::chrono::seconds(2)) {
      state.PauseTiming();
      YRProcessInfo::runningProcesses();
      listed = std::chrono::steady_clock::now();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(info.cpuData());
  }
  state.counters["processors"] = info.numLogCPU();
}
BENCHMARK(BM_cpuData)->Unit(benchmark::kMicrosecond);

void BM_memoryData(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(YRSystemInfo::memoryData());
}
BENCHMARK(BM_memoryData)->Unit(benchmark::kMicrosecond);

// The user's process tree and the CPU time of every process in it.
void BM_userProcessTreeWithCpuTimes(benchmark::State& state) {
  qsizetype listed = 0;
  for (auto _ : state) {
    const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
    double total = 0;
    listed = 0;
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
      total += YRProcessInfo::processTotalTimeForPid(it.key());
      for (int child : it.value()) total += YRProcessInfo::processTotalTimeForPid(child);
      listed += 1 + it.value().size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["processes"] = tvbench::processCount();
  state.counters["in_tree"] = static_cast<double>(listed);
}
BENCHMARK(BM_userProcessTreeWithCpuTimes)->Unit(benchmark::kMillisecond);

// One battery model update on the fixture battery with its adapter (the
// registry-named properties and the power-source summary from one reading).
void BM_batteryModelUpdate(benchmark::State& state) {
  const QByteArray previous = qgetenv("TALLYVANE_SYS_ROOT");
  qputenv("TALLYVANE_SYS_ROOT", QByteArrayLiteral(TV_SOURCE_DIR "/tests/fixtures/readings/sys-battery"));
  VKMModuleModelBATTERY model;
  model.init();
  model.updateModel();
  for (auto _ : state) model.updateModel();
  state.counters["keys"] = static_cast<double>(model.modelData().size());
  qputenv("TALLYVANE_SYS_ROOT", previous);
}
BENCHMARK(BM_batteryModelUpdate)->Unit(benchmark::kMicrosecond);

// The battery's top-energy sample (only while a panel shows it).
void BM_batteryTopEnergy(benchmark::State& state) {
  VKMModuleModelBATTERY model;
  model.init();
  model.updateTopProcess();
  for (auto _ : state) model.updateTopProcess();
  state.counters["processes"] = tvbench::processCount();
}
BENCHMARK(BM_batteryTopEnergy)->Unit(benchmark::kMillisecond);

// The menu-bar glyph: a refresh with unchanged data answers the kept image;
// a change of length step rebuilds it (tint and compose at 2x).
void BM_batteryGlyphUnchanged(benchmark::State& state) {
  VKMBatteryIcon icon;
  icon.setModelData({{QStringLiteral("ExternalConnected"), false}, {QStringLiteral("CurrentCapacity2"), 50}});
  icon.image();
  for (auto _ : state) benchmark::DoNotOptimize(icon.image().dichange);
}
BENCHMARK(BM_batteryGlyphUnchanged)->Unit(benchmark::kMicrosecond);

void BM_batteryGlyphRebuild(benchmark::State& state) {
  VKMBatteryIcon icon;
  const QVariantMap a{{QStringLiteral("ExternalConnected"), false}, {QStringLiteral("CurrentCapacity2"), 50}};
  const QVariantMap b{{QStringLiteral("ExternalConnected"), false}, {QStringLiteral("CurrentCapacity2"), 60}};
  bool flip = false;
  for (auto _ : state) {
    icon.setModelData((flip = !flip) ? a : b);
    benchmark::DoNotOptimize(icon.image().dichange);
  }
}
BENCHMARK(BM_batteryGlyphRebuild)->Unit(benchmark::kMicrosecond);

// ps doing comparable work (all processes, parent, time, size, name).
void BM_ps(benchmark::State& state) {
  tvbench::spawnEach(state, {"ps", "-e", "-o", "pid,ppid,time,rss,comm"});
  state.counters["processes"] = tvbench::processCount();
}
BENCHMARK(BM_ps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tvbench::run(argc, argv, tvbench::Process().noGui()); }
