// The network and CPU widgets on the real modules of the build, in a widget
// process: a timeline request (the module's refresh and the model's fill) and
// the drawing of one entry at scale 2 (PNG encoding not counted).
#include "bench/support/BenchMain.h"
#include "bench/support/WidgetBench.h"
#include "widgets/cpu/YRWidgetCpuViews.h"
#include "widgets/network/YRWidgetNetViews.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <benchmark/benchmark.h>

namespace {

YRWidgetNetModel* netModel() {
  static YRWidgetNetModel* m = tvbench::loadedModel<YRWidgetNetModel>(QStringLiteral("vkmNET"));
  return m;
}
YRWidgetCpuModel* cpuModel() {
  static YRWidgetCpuModel* m = tvbench::loadedModel<YRWidgetCpuModel>(QStringLiteral("vkmCPU"));
  return m;
}

void BM_NetTimelineRequest(benchmark::State& state) { tvbench::timelineRequests(state, netModel()); }
void BM_CpuTimelineRequest(benchmark::State& state) { tvbench::timelineRequests(state, cpuModel()); }
BENCHMARK(BM_NetTimelineRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuTimelineRequest)->Unit(benchmark::kMillisecond);

void drawEntry(benchmark::State& state, const QString& word, YRCommonWidget* m, const YRWidgetViews& views,
               tv::WidgetFamily family) {
  VKM_Widget widget(*YRWidgetKindsFor(word), m, views);
  tvbench::drawEntries(state, widget, family);
}

YRWidgetViews netViews() {
  YRWidgetViews v;
  v.small = YRWidgetViews::of<network::YRWidgetViewSmall, YRWidgetNetModel>();
  v.medium = YRWidgetViews::of<network::YRWidgetViewMedium, YRWidgetNetModel>();
  return v;
}

YRWidgetViews cpuViews() {
  YRWidgetViews v;
  v.small = YRWidgetViews::of<cpu::YRWidgetViewSmall, YRWidgetCpuModel>();
  v.medium = YRWidgetViews::of<cpu::YRWidgetViewMedium, YRWidgetCpuModel>();
  return v;
}

void BM_NetDrawSmall(benchmark::State& s) { drawEntry(s, QStringLiteral("Network"), netModel(), netViews(), tv::WidgetFamily::Small); }
void BM_NetDrawMedium(benchmark::State& s) { drawEntry(s, QStringLiteral("Network"), netModel(), netViews(), tv::WidgetFamily::Medium); }
void BM_CpuDrawSmall(benchmark::State& s) { drawEntry(s, QStringLiteral("Cpu"), cpuModel(), cpuViews(), tv::WidgetFamily::Small); }
void BM_CpuDrawMedium(benchmark::State& s) { drawEntry(s, QStringLiteral("Cpu"), cpuModel(), cpuViews(), tv::WidgetFamily::Medium); }
BENCHMARK(BM_NetDrawSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetDrawMedium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuDrawSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuDrawMedium)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The network module reads the stored public address, as in a widget.
  return tvbench::run(argc, argv, tvbench::Process().extension(QStringLiteral("com.apple.widgetkit-extension")));
}
