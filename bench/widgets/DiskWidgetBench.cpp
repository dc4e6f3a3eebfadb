// The disk widget on the real disk module of the build, in a widget process: a
// timeline request (the module's scan and the model's fill; a manual clock
// steps past the module's 5-second throttle so every request scans, as the
// once-a-minute requests do) and the drawing of one entry at scale 2 (PNG
// encoding not counted).
#include "platform/core/Clock.h"
#include "platform/core/Process.h"
#include "platform/widgetkit/WidgetHost.h"
#include "widgets/disk/YRWidgetDiskViews.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/VKM_Widget_Circle.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

class BenchBridge : public YRCommonWidgetObjc {
 public:
  QString bundlePluginName() const override { return QStringLiteral("vkmDisk"); }
};

tv::ManualClock& manualClock() {
  static tv::ManualClock c;
  return c;
}

YRWidgetDiskModel* diskModel() {
  static YRWidgetDiskModel* m = [] {
    auto bridge = std::make_unique<BenchBridge>();
    bridge->init();
    auto* made = new YRWidgetDiskModel(std::move(bridge));
    made->init();
    Provider::refresh(made);
    tv::WidgetHost::drainMainQueue();
    return made;
  }();
  return m;
}

void BM_DiskTimelineRequest(benchmark::State& state) {
  YRWidgetDiskModel* m = diskModel();
  if (m->objcShortcut->moduleBundleIdentifier().isEmpty()) {
    state.SkipWithError("module not found in the build");
    return;
  }
  Provider provider(m);
  size_t entries = 0;
  for (auto _ : state) {
    manualClock().advance(6);
    provider.getTimeline({}, [&entries](tv::Timeline<SimpleEntry> t) { entries += t.entries.size(); });
    tv::WidgetHost::drainMainQueue();  // the module's view update ends the refresh
  }
  state.counters["volumes"] = double(m->data.size());
  benchmark::DoNotOptimize(entries);
}
BENCHMARK(BM_DiskTimelineRequest)->Unit(benchmark::kMillisecond);

YRWidgetViews views() {
  auto model = [](const YRCommonWidget& w) -> const YRWidgetDiskModel& {
    return static_cast<const YRWidgetDiskModel&>(w);
  };
  YRWidgetViews v;
  v.small = [model](const YRCommonWidget& w) { return disk::YRWidgetViewSmall{model(w)}.body(); };
  v.medium = [model](const YRCommonWidget& w) { return disk::YRWidgetViewMedium{model(w)}.body(); };
  v.large = [model](const YRCommonWidget& w) { return disk::YRWidgetViewLarge{model(w)}.body(); };
  v.circleSmall = [model](const YRCommonWidget& w) { return disk::YRWidgetViewCircleSmall{model(w)}.body(); };
  return v;
}

template <class Widget>
void drawEntry(benchmark::State& state, tv::WidgetFamily family) {
  Widget widget(*YRWidgetKindsFor(QStringLiteral("Disk")), diskModel(), views());
  const tv::WidgetEntry entry = widget.placeholder({family, tv::widgetFamilySize(family), false});
  QImage image;
  for (auto _ : state) {
    image = tv::WidgetHost::render(widget, entry, family, 2.0, std::move(image));
    benchmark::DoNotOptimize(image.constBits());
  }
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
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setExtensionPointIdentifier(QStringLiteral("com.apple.widgetkit-extension"));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  tv::Clock::setCurrent(&manualClock());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
