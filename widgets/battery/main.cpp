// VKM_BATTERY_WidgetExtension: the battery module's regular and circle widgets.
#include "widgets/battery/YRWidgetBatteryViews.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

// The work is left to YRWidgetMain, which receives a factory for the bundle. Views and shared
// model must name the same model type, because the views read battery fields from it.
int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    views.small = YRWidgetViews::of<battery::YRWidgetViewSmall, YRWidgetBatteryModel>();
    views.medium = YRWidgetViews::of<battery::YRWidgetViewMedium, YRWidgetBatteryModel>();
    views.circleSmall = YRWidgetViews::of<battery::YRWidgetViewCircleSmall, YRWidgetBatteryModel>();
    // The name must be one that YRWidgetKindsFor knows, since its result is dereferenced at once.
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Battery")),
                                               [] { return sharedWidgetModel<YRWidgetBatteryModel>(); }, views);
  });
}
