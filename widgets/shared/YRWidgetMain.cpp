#include "widgets/shared/YRWidgetMain.h"

#include "widgetcommon/YRGroupWidgetCenter.h"

void YRObserveWidgetReloads(tv::WidgetHost& host) {
  QStringList kinds;
  for (const auto& w : host.widgets()) kinds << w->kind();
  tv::WidgetHost* h = &host;
  YRGroupWidgetCenter::observe(
      h, kinds, [h] { h->reloadAllTimelines(); }, [h](const QString& kind) { h->reloadTimelines(kind); });
}

int YRWidgetMain(int argc, char** argv, const std::function<std::unique_ptr<tv::WidgetBundle>()>& makeBundle) {
  tv::WidgetMainHooks hooks;
  hooks.observeReloads = YRObserveWidgetReloads;
  return tv::widgetMain(argc, argv, makeBundle, hooks);
}
