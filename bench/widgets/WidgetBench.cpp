// The memory widget on the real memory module of the build: a timeline request
// (the module's refresh, in a widget process with the top-process ranking, and
// the model's fill) and the drawing of one entry at scale 2 (PNG encoding not
// counted).
#include "platform/core/Process.h"
#include "platform/widgetkit/WidgetHost.h"
#include "widgets/memory/YRWidgetMemModel.h"
#include "widgets/memory/YRWidgetViewCircleSmall.h"
#include "widgets/memory/YRWidgetViewSmall.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

class BenchBridge : public YRCommonWidgetObjc {
 public:
  QString bundlePluginName() const override { return QStringLiteral("vkmMEM"); }
};

YRWidgetMemModel* memoryModel() {
  static YRWidgetMemModel* model = [] {
    auto bridge = std::make_unique<BenchBridge>();
    bridge->init();
    auto* m = new YRWidgetMemModel(std::move(bridge));
    m->init();
    Provider::refresh(m);
    tv::WidgetHost::drainMainQueue();
    return m;
  }();
  return model;
}

int processCount() { return QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size(); }

void BM_MemTimelineRequest(benchmark::State& state) {
  YRWidgetMemModel* m = memoryModel();
  if (m->objcShortcut->moduleBundleIdentifier().isEmpty()) {
    state.SkipWithError("vkmMEM not found in the build");
    return;
  }
  Provider provider(m);
  size_t entries = 0;
  for (auto _ : state) {
    provider.getTimeline({}, [&entries](tv::Timeline<SimpleEntry> t) { entries += t.entries.size(); });
    // The module's view update ends the refresh, as the host runs it.
    tv::WidgetHost::drainMainQueue();
  }
  benchmark::DoNotOptimize(entries);
  state.counters["processes"] = processCount();
}
BENCHMARK(BM_MemTimelineRequest)->Unit(benchmark::kMillisecond);

void drawEntry(benchmark::State& state, bool circle, tv::WidgetFamily family) {
  YRWidgetMemModel* m = memoryModel();
  YRWidgetViews views;
  views.small = views.medium = [](const YRCommonWidget& w) {
    return YRWidgetViewSmall{static_cast<const YRWidgetMemModel&>(w)}.body();
  };
  views.circleSmall = [](const YRCommonWidget& w) {
    return YRWidgetViewCircleSmall{static_cast<const YRWidgetMemModel&>(w)}.body();
  };
  VKM_Widget_Bundle bundle(*YRWidgetKindsFor(QStringLiteral("Memory")), [m] { return m; }, views);
  auto widgets = bundle.body();
  tv::Widget& widget = *widgets[circle ? 1 : 0];
  const tv::WidgetEntry entry = widget.placeholder({family, tv::widgetFamilySize(family), false});
  QImage image;
  for (auto _ : state) {
    image = tv::WidgetHost::render(widget, entry, family, 2.0, std::move(image));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_MemDrawSmall(benchmark::State& state) { drawEntry(state, false, tv::WidgetFamily::Small); }
void BM_MemDrawMedium(benchmark::State& state) { drawEntry(state, false, tv::WidgetFamily::Medium); }
void BM_MemDrawCircle(benchmark::State& state) { drawEntry(state, true, tv::WidgetFamily::Small); }
BENCHMARK(BM_MemDrawSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemDrawMedium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemDrawCircle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Extension);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
