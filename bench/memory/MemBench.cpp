// One refresh of the memory module as the refresh timer runs it: updateModel,
// then updateViews and its main-queue block, on this machine's /proc; with
// both panels closed, and with the module's own panel open (the top five
// built every cycle). Counters: the process folders in /proc and the trees
// the top five was chosen from.
#include "bench/support/BenchMain.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/YRProcessInfo.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "platform/bundle/Bundle.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QWidget>

namespace {

struct Module {
  std::unique_ptr<VKMModuleControllerMEM> controller;

  Module() {
    tv::Bundle::bundleWithPath(QStringLiteral(TV_MEM_BUNDLE))->load();
    controller = std::make_unique<VKMModuleControllerMEM>();
    controller->init();
    controller->initMainApp();
    controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    QCoreApplication::processEvents();
  }
  void refresh() {
    controller->updateModel();
    controller->updateViews();
    QCoreApplication::processEvents();
  }
};

void count(benchmark::State& state) {
  state.counters["processes"] = double(tvbench::processCount());
  state.counters["trees"] = double(YRProcessInfo::runningUserParentProcesses().size());
}

void BM_MemRefreshPanelsClosed(benchmark::State& state) {
  Module m;
  m.refresh();
  for (auto _ : state) m.refresh();
  count(state);
}
BENCHMARK(BM_MemRefreshPanelsClosed)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_MemRefreshExpandedPanelOpen(benchmark::State& state) {
  Module m;
  QWidget window;
  m.controller->statusbarStandAloneView()->setParent(&window);
  window.resize(270, 320);
  window.show();
  m.refresh();
  m.refresh();
  for (auto _ : state) m.refresh();
  count(state);
  state.counters["listed"] = double(m.controller->model()->modelData().value(mem::kTopMemProcess).toList().size());
}
BENCHMARK(BM_MemRefreshExpandedPanelOpen)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return tvbench::run(argc, argv, tvbench::Process().privateHome().kind(tv::process::Kind::Application));
}
