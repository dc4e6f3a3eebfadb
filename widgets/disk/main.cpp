// VKM_Disk_WidgetExtension: the disk module's regular and circle widgets.
#include "widgets/disk/YRWidgetDiskViews.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    auto model = [](const YRCommonWidget& m) -> const YRWidgetDiskModel& {
      return static_cast<const YRWidgetDiskModel&>(m);
    };
    views.small = [model](const YRCommonWidget& m) { return disk::YRWidgetViewSmall{model(m)}.body(); };
    views.medium = [model](const YRCommonWidget& m) { return disk::YRWidgetViewMedium{model(m)}.body(); };
    views.large = [model](const YRCommonWidget& m) { return disk::YRWidgetViewLarge{model(m)}.body(); };
    views.circleSmall = [model](const YRCommonWidget& m) { return disk::YRWidgetViewCircleSmall{model(m)}.body(); };
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Disk")),
                                               [] { return sharedWidgetModel<YRWidgetDiskModel>(); }, views);
  });
}
