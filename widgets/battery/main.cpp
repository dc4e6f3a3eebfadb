// VKM_BATTERY_WidgetExtension: the battery module's regular and circle widgets.
#include "widgets/battery/YRWidgetBatteryViews.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    views.small = [](const YRCommonWidget& m) {
      return battery::YRWidgetViewSmall{static_cast<const YRWidgetBatteryModel&>(m)}.body();
    };
    views.medium = [](const YRCommonWidget& m) {
      return battery::YRWidgetViewMedium{static_cast<const YRWidgetBatteryModel&>(m)}.body();
    };
    views.circleSmall = [](const YRCommonWidget& m) {
      return battery::YRWidgetViewCircleSmall{static_cast<const YRWidgetBatteryModel&>(m)}.body();
    };
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Battery")),
                                               [] { return sharedWidgetModel<YRWidgetBatteryModel>(); }, views);
  });
}
