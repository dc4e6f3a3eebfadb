#include "widgets/shared/YRWidgetMain.h"

#include "common/modules/VKMDisplaynameForModules.h"
#include "platform/bundle/Bundle.h"
#include "widgetcommon/YRGroupWidgetCenter.h"

#include <QFileInfo>

void YRObserveWidgetReloads(tv::WidgetHost& host) {
  QStringList kinds;
  for (const auto& w : host.widgets()) kinds << w->kind();
  tv::WidgetHost* h = &host;
  YRGroupWidgetCenter::observe(
      h, kinds, [h] { h->reloadAllTimelines(); }, [h](const QString& kind) { h->reloadTimelines(kind); });
}

QString YRWidgetWindowTitle(const QString& bundlePlugin) {
  if (bundlePlugin.isEmpty()) return {};
  const QString file = bundlePlugin + QStringLiteral(".vkmbundle3");
  // The module the widget loaded, else one it found and this machine
  // refused (the battery's on a desktop): the window shows it all the same.
  tv::Bundle* found = nullptr;
  for (tv::Bundle* bundle : tv::Bundle::allBundles()) {
    if (QFileInfo(bundle->bundlePath()).fileName() != file) continue;
    if (!found || (bundle->isLoaded() && !found->isLoaded())) found = bundle;
  }
  const QString name = VKMDisplaynameForModules::displaynameOfBundle(found);
  if (name.isEmpty()) return {};
  return name + QStringLiteral(" \u2014 Tally Vane");
}

int YRWidgetMain(int argc, char** argv, const std::function<std::unique_ptr<tv::WidgetBundle>()>& makeBundle) {
  tv::WidgetMainHooks hooks;
  hooks.observeReloads = YRObserveWidgetReloads;
  // Not "VKM Cpu" (the configurations' names): the module the window shows.
  hooks.windowTitle = [](tv::WidgetHost&) {
    return YRWidgetWindowTitle(
        tv::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("VKMBundlePlugin")).toString());
  };
  return tv::widgetMain(argc, argv, makeBundle, hooks);
}
