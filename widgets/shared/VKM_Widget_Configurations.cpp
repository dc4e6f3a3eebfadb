// The bodies of the regular and circle configurations.
#include "widgets/shared/VKM_Widget_Circle.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRCommonWidget.h"
#include "widgets/shared/YRWidgetCommonViews.h"

namespace {

// The view behind a colour: the widget background colour of the model's bridge,
// read at each draw so another process's theme change shows at the next one.
tv::ui::View onBackground(const tv::ui::View& content, const YRCommonWidget& model) {
  return content.background(tv::ui::ColorView(widgetBackgroundColor(*model.objcShortcut)));
}

}  // namespace

VKM_Widget_Regular::VKM_Widget_Regular(const YRWidgetKinds& kinds, YRCommonWidget* model, YRWidgetViews views)
    : tv::StaticConfiguration<Provider>(
          kinds.regularKind, Provider(model),
          [views, background = kinds.regularBackground](const SimpleEntry& entry, const tv::WidgetEnvironment& env) {
            if (!entry.widgetModel) return tv::WidgetContent();
            const tv::ui::View view = YRWidgetView{*entry.widgetModel, env.family, views}.body();
            return YRWidgetContent(background ? onBackground(view, *entry.widgetModel) : view);
          }) {
  setConfigurationDisplayName(kinds.displayName);
  setDescription(kinds.description);
  setSupportedFamilies(kinds.regularFamilies);
}

VKM_Widget_Circle::VKM_Widget_Circle(const YRWidgetKinds& kinds, YRCommonWidget* model, YRWidgetViews views)
    : tv::StaticConfiguration<Provider>(
          kinds.circleKind, Provider(model),
          [views](const SimpleEntry& entry, const tv::WidgetEnvironment& env) {
            if (!entry.widgetModel) return tv::WidgetContent();
            const tv::ui::View view = YRWidgetCircleView{*entry.widgetModel, env.family, views}.body();
            return YRWidgetContent(onBackground(view, *entry.widgetModel));
          }) {
  setConfigurationDisplayName(kinds.displayName);
  setDescription(kinds.circleDescription);
  setSupportedFamilies(kinds.circleFamilies);
}
