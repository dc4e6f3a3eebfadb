// The network and CPU widgets on the real modules of the build, in a widget
// process: a timeline request (the module's refresh and the model's fill) and
// the drawing of one entry at scale 2 (PNG encoding not counted).
#include "platform/core/Process.h"
#include "platform/widgetkit/WidgetHost.h"
#include "widgets/cpu/YRWidgetCpuViews.h"
#include "widgets/network/YRWidgetNetViews.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRWidgetKinds.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

class BenchBridge : public YRCommonWidgetObjc {
 public:
  explicit BenchBridge(QString name) : name_(std::move(name)) {}
  QString bundlePluginName() const override { return name_; }

 private:
  QString name_;
};

template <class Model>
Model* model(const char* bundle) {
  static Model* m = [bundle] {
    auto bridge = std::make_unique<BenchBridge>(QLatin1String(bundle));
    bridge->init();
    auto* made = new Model(std::move(bridge));
    made->init();
    Provider::refresh(made);
    tv::WidgetHost::drainMainQueue();
    return made;
  }();
  return m;
}

YRWidgetNetModel* netModel() { return model<YRWidgetNetModel>("vkmNET"); }
YRWidgetCpuModel* cpuModel() { return model<YRWidgetCpuModel>("vkmCPU"); }

void timelineRequest(benchmark::State& state, YRCommonWidget* m) {
  if (m->objcShortcut->moduleBundleIdentifier().isEmpty()) {
    state.SkipWithError("module not found in the build");
    return;
  }
  Provider provider(m);
  size_t entries = 0;
  for (auto _ : state) {
    provider.getTimeline({}, [&entries](tv::Timeline<SimpleEntry> t) { entries += t.entries.size(); });
    tv::WidgetHost::drainMainQueue();  // the module's view update ends the refresh
  }
  benchmark::DoNotOptimize(entries);
}

void BM_NetTimelineRequest(benchmark::State& state) { timelineRequest(state, netModel()); }
void BM_CpuTimelineRequest(benchmark::State& state) { timelineRequest(state, cpuModel()); }
BENCHMARK(BM_NetTimelineRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuTimelineRequest)->Unit(benchmark::kMillisecond);

void drawEntry(benchmark::State& state, const QString& word, YRCommonWidget* m, const YRWidgetViews& views,
               tv::WidgetFamily family) {
  VKM_Widget widget(*YRWidgetKindsFor(word), m, views);
  const tv::WidgetEntry entry = widget.placeholder({family, tv::widgetFamilySize(family), false});
  QImage image;
  for (auto _ : state) {
    image = tv::WidgetHost::render(widget, entry, family, 2.0, std::move(image));
    benchmark::DoNotOptimize(image.constBits());
  }
}

YRWidgetViews netViews() {
  YRWidgetViews v;
  v.small = [](const YRCommonWidget& w) { return network::YRWidgetViewSmall{static_cast<const YRWidgetNetModel&>(w)}.body(); };
  v.medium = [](const YRCommonWidget& w) {
    return network::YRWidgetViewMedium{static_cast<const YRWidgetNetModel&>(w)}.body();
  };
  return v;
}

YRWidgetViews cpuViews() {
  YRWidgetViews v;
  v.small = [](const YRCommonWidget& w) { return cpu::YRWidgetViewSmall{static_cast<const YRWidgetCpuModel&>(w)}.body(); };
  v.medium = [](const YRCommonWidget& w) { return cpu::YRWidgetViewMedium{static_cast<const YRWidgetCpuModel&>(w)}.body(); };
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
  tv::process::setKind(tv::process::Kind::Extension);
  // The network module reads the stored public address, as in a widget.
  tv::process::setExtensionPointIdentifier(QStringLiteral("com.apple.widgetkit-extension"));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
