// VKM_Disk_WidgetExtension: the disk module's regular and circle widgets.
#include "widgets/disk/YRWidgetDiskViews.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    // Each view registered here takes a YRWidgetDiskModel, the type the function passed to the
    // bundle returns; the two have to be changed together.
    YRWidgetViews views;
    views.small = YRWidgetViews::of<disk::YRWidgetViewSmall, YRWidgetDiskModel>();
    views.medium = YRWidgetViews::of<disk::YRWidgetViewMedium, YRWidgetDiskModel>();
    views.large = YRWidgetViews::of<disk::YRWidgetViewLarge, YRWidgetDiskModel>();
    views.circleSmall = YRWidgetViews::of<disk::YRWidgetViewCircleSmall, YRWidgetDiskModel>();
    // The bundle gets a function that fetches the shared model, where the CPU widget is handed the
    // model itself.
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Disk")),
                                               [] { return sharedWidgetModel<YRWidgetDiskModel>(); }, views);
  });
}
