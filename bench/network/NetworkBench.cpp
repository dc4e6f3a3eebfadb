// One refresh of the network model as the refresh timer runs it
// (`updateNetwork`), on this machine's primary interface: the default route,
// the interface's addresses, its two counters and its hardware address. No
// lookup service is set, so no request leaves the machine.
#include "bench/support/BenchMain.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/network/VKMModuleControllerNET.h"
#include "modules/network/VKMModuleModelNET.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/core/Paths.h"
#include "platform/net/NetworkStore.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

void BM_UpdateNetwork(benchmark::State& state) {
  VKMModuleModelNET model;
  model.init();
  model.updateNetwork();  // the first one writes the public-address file
  for (auto _ : state) model.updateNetwork();
  state.SetLabel(model.modelData().value(net::kDeviceName).toString().toStdString());
}
BENCHMARK(BM_UpdateNetwork)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The view step with both panels closed: the history feed, the menu-bar
// item's texts, gauge and indicators (coloured by activity), as the refresh's
// main-queue block runs it. Rendering the item's image is not part of it.
void BM_UpdateViewsPanelsClosed(benchmark::State& state) {
  VKMModuleControllerNET module;
  module.init();
  module.bundleIdentifier = net::kModuleId;
  module.initMainApp();
  VKMPreferencesForModules::standardUserDefaults()->setObject(qint64(2), net::kPrefShowDisplayColor, net::kModuleId);
  VKMPreferencesForModules::standardUserDefaults()->setObject(qint64(11), net::kPrefSubItems, net::kModuleId);
  module.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  QCoreApplication::processEvents();
  module.updateModel();
  qint64 i = 0;
  for (auto _ : state) {
    // Rates that move, so the texts and the powers change every time.
    QVariantMap record = module.model()->modelData();
    record.insert(net::kDeltaIn, double(1000 + (i % 7) * 1500));
    record.insert(net::kDeltaOut, double(200 + (i % 5) * 300));
    ++i;
    module.model()->setModelData(record);
    module.viewcontroller->updateViews();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_UpdateViewsPanelsClosed)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Its parts, to see where the time goes.
void BM_DefaultRoute(benchmark::State& state) {
  const QString proc = tv::paths::procRoot();
  for (auto _ : state) benchmark::DoNotOptimize(tv::net::primaryRoute(proc));
}
BENCHMARK(BM_DefaultRoute)->Unit(benchmark::kMicrosecond);

void BM_Addresses(benchmark::State& state) {
  const QString device = tv::net::primaryRoute(tv::paths::procRoot()).device;
  for (auto _ : state) benchmark::DoNotOptimize(tv::net::systemAddresses(device));
}
BENCHMARK(BM_Addresses)->Unit(benchmark::kMicrosecond);

void BM_CountersAndHardwareAddress(benchmark::State& state) {
  const QString sys = tv::paths::sysRoot();
  const QString device = tv::net::primaryRoute(tv::paths::procRoot()).device;
  uint64_t rx = 0, tx = 0;
  tv::net::InterfaceFiles files;  // kept open, as the model keeps them
  for (auto _ : state) {
    benchmark::DoNotOptimize(files.counters(sys, device, &rx, &tx));
    benchmark::DoNotOptimize(files.hardwareAddress(sys, device));
  }
}
BENCHMARK(BM_CountersAndHardwareAddress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return tvbench::run(argc, argv, tvbench::Process().privateHome().kind(tv::process::Kind::Application));
}
