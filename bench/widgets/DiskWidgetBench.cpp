// The disk widget on the real disk module of the build, in a widget process: a
// timeline request (the module's scan and the model's fill; a manual clock
// steps past the module's 5-second throttle so every request scans, as the
// once-a-minute requests do) and the drawing of one entry at scale 2 (PNG
// encoding not counted).
#include "bench/support/BenchMain.h"
#include "bench/support/WidgetBench.h"
#include "platform/core/Clock.h"
#include "widgets/disk/YRWidgetDiskViews.h"
#include "widgets/shared/VKM_Widget_Circle.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <benchmark/benchmark.h>

namespace {

tv::ManualClock& manualClock() {
  static tv::ManualClock c;
  return c;
}

YRWidgetDiskModel* diskModel() {
  static YRWidgetDiskModel* m = tvbench::loadedModel<YRWidgetDiskModel>(QStringLiteral("vkmDisk"));
  return m;
}

void BM_DiskTimelineRequest(benchmark::State& state) {
  YRWidgetDiskModel* m = diskModel();
  if (tvbench::timelineRequests(state, m, [] { manualClock().advance(6); }))
    state.counters["volumes"] = double(m->data.size());
}
BENCHMARK(BM_DiskTimelineRequest)->Unit(benchmark::kMillisecond);

YRWidgetViews views() {
  YRWidgetViews v;
  v.small = YRWidgetViews::of<disk::YRWidgetViewSmall, YRWidgetDiskModel>();
  v.medium = YRWidgetViews::of<disk::YRWidgetViewMedium, YRWidgetDiskModel>();
  v.large = YRWidgetViews::of<disk::YRWidgetViewLarge, YRWidgetDiskModel>();
  v.circleSmall = YRWidgetViews::of<disk::YRWidgetViewCircleSmall, YRWidgetDiskModel>();
  return v;
}

template <class Widget>
void drawEntry(benchmark::State& state, tv::WidgetFamily family) {
  Widget widget(*YRWidgetKindsFor(QStringLiteral("Disk")), diskModel(), views());
  tvbench::drawEntries(state, widget, family);
}

void BM_DiskDrawSmall(benchmark::State& s) { drawEntry<VKM_Widget_Regular>(s, tv::WidgetFamily::Small); }
void BM_DiskDrawMedium(benchmark::State& s) { drawEntry<VKM_Widget_Regular>(s, tv::WidgetFamily::Medium); }
void BM_DiskDrawLarge(benchmark::State& s) { drawEntry<VKM_Widget_Regular>(s, tv::WidgetFamily::Large); }
void BM_DiskDrawCircle(benchmark::State& s) { drawEntry<VKM_Widget_Circle>(s, tv::WidgetFamily::Small); }
BENCHMARK(BM_DiskDrawSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskDrawMedium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskDrawLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskDrawCircle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tv::Clock::setCurrent(&manualClock());
  return tvbench::run(argc, argv, tvbench::Process().extension(QStringLiteral("com.apple.widgetkit-extension")));
}
