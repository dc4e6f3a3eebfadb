// VKM_MEM_WidgetExtension: the memory module's regular and circle widgets.
#include "widgets/memory/YRWidgetMemModel.h"
#include "widgets/memory/YRWidgetViewCircleSmall.h"
#include "widgets/memory/YRWidgetViewMedium.h"
#include "widgets/memory/YRWidgetViewSmall.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    // These view types live in the global namespace, while those of the CPU, disk and network
    // widgets each sit in a namespace of their own. No large view is set.
    views.small = YRWidgetViews::of<YRWidgetViewSmall, YRWidgetMemModel>();
    views.medium = YRWidgetViews::of<YRWidgetViewMedium, YRWidgetMemModel>();
    views.circleSmall = YRWidgetViews::of<YRWidgetViewCircleSmall, YRWidgetMemModel>();
    // The name must be known to YRWidgetKindsFor, whose result is dereferenced at once.
    return std::make_unique<VKM_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Memory")),
                                               [] { return sharedWidgetModel<YRWidgetMemModel>(); }, views);
  });
}
