/*
 * Defines the configurable Bluetooth circle widget. The constructor joins a provider, a content
 * closure and an intent source: storedIntent() supplies the user's choice, the entry carries it,
 * and the closure unpacks it and has YRWidgetBtCircleView pick the view for the family.
 */
#include "widgets/bluetooth/VKM_BT_Widget_Circle.h"

#include "common/modules/VKMConstants.h"
#include "platform/widgetkit/WidgetInstances.h"
#include "widgets/bluetooth/YRWidgetBtModel.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"
#include "widgets/shared/YRWidgetView.h"

tv::ui::View YRWidgetBtCircleView(const YRWidgetBtModel& model,
                                  const std::optional<SelectBluetoothDevicesIntent>& configuration,
                                  tv::WidgetFamily family) {
  switch (family) {
    case tv::WidgetFamily::Small:
      return YRWidgetViewCircleSmall{model, configuration}.body();
    case tv::WidgetFamily::Medium:
      return YRWidgetViewCircleMedium{model, configuration}.body();
    default:
      return tv::ui::View();
  }
}

SelectBluetoothDevicesIntent VKM_BT_Widget_Circle::storedIntent(const QString& kind) {
  // The lookup uses both the kind and the process's widget instance, so two instances of one kind
  // can hold different choices.
  const std::optional<tv::IntentValue> stored =
      tv::WidgetInstanceStore(vkm::kAppGroupId).load(kind, tv::currentWidgetInstance());
  return stored ? SelectBluetoothDevicesIntent::fromValue(*stored) : SelectBluetoothDevicesIntent();
}

VKM_BT_Widget_Circle::VKM_BT_Widget_Circle(const YRWidgetKinds& kinds, YRWidgetBtModel* model)
    : tv::IntentConfiguration<ProviderWithIntent<SelectBluetoothDevicesIntent>>(
          kinds.circleKind, ProviderWithIntent<SelectBluetoothDevicesIntent>(model),
          [](const SimpleEntry& entry, const tv::WidgetEnvironment& env) {
            if (!entry.widgetModel) return tv::WidgetContent();
            // The cast is unchecked and relies on the constructor giving the provider a
            // YRWidgetBtModel.
            const auto& m = static_cast<const YRWidgetBtModel&>(*entry.widgetModel);
            std::optional<SelectBluetoothDevicesIntent> configuration;
            // The pointer form of any_cast yields null on another type instead of throwing; the
            // configuration then stays absent and the views use their defaults.
            if (const auto* i = std::any_cast<SelectBluetoothDevicesIntent>(&entry.configuration)) configuration = *i;
            const tv::ui::View view = YRWidgetBtCircleView(m, configuration, env.family);
            return YRWidgetContent(view.background(tv::ui::ColorView(widgetBackgroundColor(*m.objcShortcut))));
          }) {
  setConfigurationDisplayName(kinds.displayName);
  setDescription(kinds.circleDescription);
  setSupportedFamilies(kinds.circleFamilies);
  // The kind is captured by value because the closure outlives the constructor's reference. The
  // store is read on every call, so a changed choice is seen the next time.
  setIntentSource([kind = kinds.circleKind] { return storedIntent(kind); });
}
