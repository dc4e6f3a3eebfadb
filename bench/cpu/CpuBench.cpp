// One refresh of the CPU module as the refresh timer runs it: updateModel,
// then updateViews and its main-queue block, on this machine's /proc; with
// every panel closed, and with the module's own panel open (the top five
// ranked by current use every cycle). The "processes" counter is the number
// of process folders in /proc.
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMModuleModel.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Process.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <dirent.h>

namespace {

int processCount() {
  int n = 0;
  DIR* d = ::opendir("/proc");
  while (const dirent* e = d ? ::readdir(d) : nullptr)
    if (e->d_name[0] >= '1' && e->d_name[0] <= '9') ++n;
  if (d) ::closedir(d);
  return n;
}

std::unique_ptr<VKMModuleController> start() {
  tv::Bundle::bundleWithPath(QStringLiteral(TV_CPU_BUNDLE))->load();
  auto module = std::make_unique<VKMModuleController>();
  module->init();
  module->initMainApp();
  module->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  QCoreApplication::processEvents();
  return module;
}

void cycle(VKMModuleController& module) {
  module.updateModel();
  module.updateViews();
  QCoreApplication::processEvents();
}

void BM_RefreshPanelsClosed(benchmark::State& state) {
  auto module = start();
  cycle(*module);
  for (auto _ : state) cycle(*module);
  state.counters["processes"] = processCount();
}
BENCHMARK(BM_RefreshPanelsClosed)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RefreshExpandedPanelOpen(benchmark::State& state) {
  auto module = start();
  tv::NotificationCenter::defaultCenter().post(cpu::kTop5Type, QVariant(qint64(1)));
  QWidget window;
  module->statusbarStandAloneView()->setParent(&window);
  window.resize(270, 260);
  window.show();
  cycle(*module);
  cycle(*module);
  for (auto _ : state) cycle(*module);
  state.counters["processes"] = processCount();
  state.counters["listed"] = module->model()->modelData().value(cpu::kTopMemProcess).toList().size();
}
BENCHMARK(BM_RefreshExpandedPanelOpen)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("TALLYVANE_HOME", home.path().toUtf8());
  tv::process::setKind(tv::process::Kind::Application);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
