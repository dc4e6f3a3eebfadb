// The memory widget on the real memory module of the build: a timeline request
// (the module's refresh, in a widget process with the top-process ranking, and
// the model's fill) and the drawing of one entry at scale 2 (PNG encoding not
// counted).
#include "bench/support/WidgetBench.h"
#include "bench/support/BenchMain.h"
#include "widgets/memory/YRWidgetMemModel.h"
#include "widgets/memory/YRWidgetViewCircleSmall.h"
#include "widgets/memory/YRWidgetViewMedium.h"
#include "widgets/memory/YRWidgetViewSmall.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <benchmark/benchmark.h>

namespace {

YRWidgetMemModel* memoryModel() {
  static YRWidgetMemModel* model = tvbench::loadedModel<YRWidgetMemModel>(QStringLiteral("vkmMEM"));
  return model;
}

void BM_MemTimelineRequest(benchmark::State& state) {
  if (tvbench::timelineRequests(state, memoryModel())) state.counters["processes"] = tvbench::processCount();
}
BENCHMARK(BM_MemTimelineRequest)->Unit(benchmark::kMillisecond);

void drawEntry(benchmark::State& state, bool circle, tv::WidgetFamily family) {
  YRWidgetMemModel* m = memoryModel();
  YRWidgetViews views;
  views.small = YRWidgetViews::of<YRWidgetViewSmall, YRWidgetMemModel>();
  views.medium = YRWidgetViews::of<YRWidgetViewMedium, YRWidgetMemModel>();
  views.circleSmall = YRWidgetViews::of<YRWidgetViewCircleSmall, YRWidgetMemModel>();
  VKM_Widget_Bundle bundle(*YRWidgetKindsFor(QStringLiteral("Memory")), [m] { return m; }, views);
  auto widgets = bundle.body();
  tvbench::drawEntries(state, *widgets[circle ? 1 : 0], family);
}

void BM_MemDrawSmall(benchmark::State& state) { drawEntry(state, false, tv::WidgetFamily::Small); }
void BM_MemDrawMedium(benchmark::State& state) { drawEntry(state, false, tv::WidgetFamily::Medium); }
void BM_MemDrawCircle(benchmark::State& state) { drawEntry(state, true, tv::WidgetFamily::Small); }
BENCHMARK(BM_MemDrawSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemDrawMedium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemDrawCircle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tvbench::run(argc, argv, tvbench::Process().kind(tv::process::Kind::Extension));
}
