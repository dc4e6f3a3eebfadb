// One scan of the disk model as a refresh runs it, on this machine's mount
// table with three listed volumes ("/", "/mnt", "/media", each on a device
// this machine has) among this machine's other mounts, with the real statvfs
// and sysfs; beside `df -P` doing comparable work.
#include "bench/support/BenchMain.h"
#include "modules/disk/VKMDiscActivity.h"
#include "modules/disk/VKMModuleModelDISK.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The real table without its listed lines, then three listed volumes on the
// first three block devices sysfs shows.
QByteArray tableWithThreeVolumes() {
  QFile real(QStringLiteral("/proc/self/mountinfo"));
  real.open(QIODevice::ReadOnly);
  QByteArray out;
  for (const QByteArray& line : real.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (dash > 0 && dash + 1 < fields.size() &&
        VKMModuleModelDISK::isListedType(std::string_view(fields[dash + 1].constData(), fields[dash + 1].size())))
      continue;
    out += line + '\n';
  }
  const QStringList numbers = QDir(QStringLiteral("/sys/dev/block")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const char* points[] = {"/", "/mnt", "/media"};
  for (int i = 0; i < 3 && i < numbers.size(); ++i)
    out += QStringLiteral("%1 1 %2 / %3 rw,relatime - ext4 /dev/bench%1 rw\n")
               .arg(900 + i)
               .arg(numbers[i], QLatin1String(points[i]))
               .toUtf8();
  return out;
}

void BM_DiskScanThreeVolumes(benchmark::State& state) {
  QTemporaryDir proc;
  QDir().mkpath(proc.path() + QStringLiteral("/self"));
  QFile table(proc.path() + QStringLiteral("/self/mountinfo"));
  table.open(QIODevice::WriteOnly);
  table.write(tableWithThreeVolumes());
  table.close();
  qputenv("TALLYVANE_PROC_ROOT", proc.path().toUtf8());
  VKMModuleModelDISK model;
  model.init();
  model.updateDisk();  // the first scan looks each mount up
  for (auto _ : state) model.updateDisk();
  state.counters["volumes"] = double(model.modelData().value(QStringLiteral("disks")).toList().size());
  qunsetenv("TALLYVANE_PROC_ROOT");
}
BENCHMARK(BM_DiskScanThreeVolumes)->Unit(benchmark::kMicrosecond);

// One activity pass on this machine's /proc/diskstats (what the sampler does
// every 0.3 seconds), the dictionary for the panels not asked for.
void BM_DiskActivityPass(benchmark::State& state) {
  auto monitor = VKMDiscActivity::create();
  if (!monitor) {
    state.SkipWithError("/proc/diskstats cannot be read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(monitor->diskIOActivity());
  state.counters["devices"] = double(monitor->activityDisks().size() - 1);
}
BENCHMARK(BM_DiskActivityPass)->Unit(benchmark::kMicrosecond);

// The same pass on a /proc/diskstats of N devices (loop devices, as a
// container host or a snap-heavy machine lists them), over an empty /sys.
void BM_DiskActivityPassDevices(benchmark::State& state) {
  QTemporaryDir proc, sys;
  QByteArray stats;
  for (int i = 0; i < state.range(0); ++i)
    stats += QStringLiteral("   7 %1 loop%1 %2 0 %3 10 50 0 400 5 0 10 15 0 0 0 0\n").arg(i).arg(100 + i).arg(800 + i).toUtf8();
  QFile file(proc.path() + QStringLiteral("/diskstats"));
  file.open(QIODevice::WriteOnly);
  file.write(stats);
  file.close();
  qputenv("TALLYVANE_PROC_ROOT", proc.path().toUtf8());
  qputenv("TALLYVANE_SYS_ROOT", sys.path().toUtf8());
  auto monitor = VKMDiscActivity::create();
  qunsetenv("TALLYVANE_PROC_ROOT");
  qunsetenv("TALLYVANE_SYS_ROOT");
  if (!monitor) {
    state.SkipWithError("the made-up diskstats cannot be read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(monitor->diskIOActivity());
  state.counters["devices"] = double(monitor->activityDisks().size() - 1);
}
BENCHMARK(BM_DiskActivityPassDevices)->Arg(10)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_dfP(benchmark::State& state) { tvbench::spawnEach(state, {"df", "-P"}); }
BENCHMARK(BM_dfP)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tvbench::run(argc, argv, tvbench::Process().noGui()); }
