// One refresh of the CPU module as the refresh timer runs it: updateModel,
// then updateViews and its main-queue block, on this machine's /proc; with
// every panel closed, and with the module's own panel open (the top five
// ranked by current use every cycle). The "processes" counter is the number
// of process folders in /proc.
#include "bench/support/BenchMain.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMModuleModel.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QWidget>

namespace {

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
  state.counters["processes"] = tvbench::processCount();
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
  state.counters["processes"] = tvbench::processCount();
  state.counters["listed"] = module->model()->modelData().value(cpu::kTopMemProcess).toList().size();
}
BENCHMARK(BM_RefreshExpandedPanelOpen)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return tvbench::run(argc, argv, tvbench::Process().privateHome().kind(tv::process::Kind::Application));
}
