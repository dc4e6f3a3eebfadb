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
      views.small = [](const YRCommonWidget& m) {
        return network::YRWidgetViewSmall{static_cast<const YRWidgetNetModel&>(m)}.body();
      };
      views.medium = [](const YRCommonWidget& m) {
        return network::YRWidgetViewMedium{static_cast<const YRWidgetNetModel&>(m)}.body();
      };
      return std::make_unique<VKM_Widget>(*YRWidgetKindsFor(QStringLiteral("Network")),
                                          sharedWidgetModel<YRWidgetNetModel>(), views);
    });
  });
}
