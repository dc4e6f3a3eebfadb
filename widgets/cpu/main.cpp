// VKM_CPU_WidgetExtension: the CPU module's one widget, small and medium.
#include "widgets/cpu/YRWidgetCpuViews.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    return std::make_unique<tv::SingleWidgetBundle>([] {
      YRWidgetViews views;
      views.small = [](const YRCommonWidget& m) {
        return cpu::YRWidgetViewSmall{static_cast<const YRWidgetCpuModel&>(m)}.body();
      };
      views.medium = [](const YRCommonWidget& m) {
        return cpu::YRWidgetViewMedium{static_cast<const YRWidgetCpuModel&>(m)}.body();
      };
      return std::make_unique<VKM_Widget>(*YRWidgetKindsFor(QStringLiteral("Cpu")),
                                          sharedWidgetModel<YRWidgetCpuModel>(), views);
    });
  });
}
