#pragma once
// The widget benchmarks' common steps: a widget model on the build's real
// module, timeline requests as the host makes them, and drawing one entry.
#include "platform/widgetkit/WidgetHost.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/YRCommonWidget.h"
#include "widgets/shared/YRCommonWidgetObjc.h"

#include <benchmark/benchmark.h>
#include <QImage>
#include <functional>
#include <memory>
#include <string>

namespace tvbench {

// The bridge to the build's module bundle of that name.
class BenchBridge : public YRCommonWidgetObjc {
 public:
  explicit BenchBridge(QString bundle) : bundle_(std::move(bundle)) {}
  QString bundlePluginName() const override { return bundle_; }

 private:
  QString bundle_;
};

// A model on its own bridge, filled once as the extension fills it at start.
// Callers keep it for the run.
template <class Model>
Model* loadedModel(const QString& bundle) {
  auto bridge = std::make_unique<BenchBridge>(bundle);
  bridge->init();
  auto* made = new Model(std::move(bridge));
  made->init();
  Provider::refresh(made);
  tv::WidgetHost::drainMainQueue();
  return made;
}

// Timeline requests, each with the module's view update that ends the refresh
// (as the host runs it); `before` runs ahead of each. False, the state marked
// skipped, when the module is not in the build.
inline bool timelineRequests(benchmark::State& state, YRCommonWidget* model, const std::function<void()>& before = {}) {
  if (model->objcShortcut->moduleBundleIdentifier().isEmpty()) {
    const std::string missing = model->objcShortcut->bundlePluginName().toStdString() + " not found in the build";
    state.SkipWithError(missing.c_str());
    return false;
  }
  Provider provider(model);
  size_t entries = 0;
  for (auto _ : state) {
    if (before) before();
    provider.getTimeline({}, [&entries](tv::Timeline<SimpleEntry> t) { entries += t.entries.size(); });
    tv::WidgetHost::drainMainQueue();
  }
  benchmark::DoNotOptimize(entries);
  return true;
}

// Drawing the widget's placeholder entry in the family's size at scale 2 (the
// image reused, PNG encoding not counted).
inline void drawEntries(benchmark::State& state, tv::Widget& widget, tv::WidgetFamily family) {
  const tv::WidgetEntry entry = widget.placeholder({family, tv::widgetFamilySize(family), false});
  QImage image;
  for (auto _ : state) {
    image = tv::WidgetHost::render(widget, entry, family, 2.0, std::move(image));
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace tvbench
