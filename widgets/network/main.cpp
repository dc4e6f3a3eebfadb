// VKM_NET_WidgetExtension: the network module's one widget, small and medium.
// The extension point its Info.plist declares is what makes the module read
// the public address the application stored instead of asking for it.
#include "widgets/network/YRWidgetNetViews.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    return std::make_unique<tv::SingleWidgetBundle>([] {
      YRWidgetViews views;
      views.small = YRWidgetViews::of<network::YRWidgetViewSmall, YRWidgetNetModel>();
      views.medium = YRWidgetViews::of<network::YRWidgetViewMedium, YRWidgetNetModel>();
      return std::make_unique<VKM_Widget>(*YRWidgetKindsFor(QStringLiteral("Network")),
                                          sharedWidgetModel<YRWidgetNetModel>(), views);
    });
  });
}
