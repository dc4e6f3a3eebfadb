// VKM_TEMP_WidgetExtension: the temperature module's regular and circle widgets.
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"
#include "widgets/temperature/YRWidgetTempViews.h"

// Gives the kit a factory that fills the view table and builds the bundle. `circleMedium` stays
// unset, so the circle widget uses its small view for any family.
int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    views.small = YRWidgetViews::of<temperature::YRWidgetViewSmall, YRWidgetTempModel>();
    views.medium = YRWidgetViews::of<temperature::YRWidgetViewMedium, YRWidgetTempModel>();
    views.large = YRWidgetViews::of<temperature::YRWidgetViewLarge, YRWidgetTempModel>();
    views.circleSmall = YRWidgetViews::of<temperature::YRWidgetViewCircleSmall, YRWidgetTempModel>();
    // The word must match a table row exactly, as the lookup result is dereferenced. The model
    // type must be the one the views above cast to.
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Temperature")),
                                               [] { return sharedWidgetModel<YRWidgetTempModel>(); }, views);
  });
}
