// VKM_CPU_WidgetExtension: the CPU module's one widget, small and medium.
#include "widgets/cpu/YRWidgetCpuViews.h"
#include "widgets/shared/VKM_Widget_Regular.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    // The medium and small views below are the only ones filled in; the other members of
    // YRWidgetViews keep their initial state.
    return std::make_unique<tv::SingleWidgetBundle>([] {
      YRWidgetViews views;
      views.small = YRWidgetViews::of<cpu::YRWidgetViewSmall, YRWidgetCpuModel>();
      views.medium = YRWidgetViews::of<cpu::YRWidgetViewMedium, YRWidgetCpuModel>();
      // The lookup result is dereferenced straight away, so the string has to be a name that
      // YRWidgetKindsFor knows.
      return std::make_unique<VKM_Widget>(*YRWidgetKindsFor(QStringLiteral("Cpu")),
                                          sharedWidgetModel<YRWidgetCpuModel>(), views);
    });
  });
}
