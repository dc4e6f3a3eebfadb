// VKM_TEMP_WidgetExtension: the temperature module's regular and circle widgets.
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"
#include "widgets/temperature/YRWidgetTempViews.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    auto model = [](const YRCommonWidget& m) -> const YRWidgetTempModel& {
      return static_cast<const YRWidgetTempModel&>(m);
    };
    views.small = [model](const YRCommonWidget& m) { return temperature::YRWidgetViewSmall{model(m)}.body(); };
    views.medium = [model](const YRCommonWidget& m) { return temperature::YRWidgetViewMedium{model(m)}.body(); };
    views.large = [model](const YRCommonWidget& m) { return temperature::YRWidgetViewLarge{model(m)}.body(); };
    views.circleSmall = [model](const YRCommonWidget& m) {
      return temperature::YRWidgetViewCircleSmall{model(m)}.body();
    };
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Temperature")),
                                               [] { return sharedWidgetModel<YRWidgetTempModel>(); }, views);
  });
}
