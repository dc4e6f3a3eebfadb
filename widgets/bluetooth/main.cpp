// VKM_BT2_WidgetExtension: the Bluetooth module's list widget and its circle
// widget with the devices chosen for each instance.
#include "widgets/bluetooth/VKM_BT_Widget_Circle.h"
#include "widgets/bluetooth/YRWidgetBtModel.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/shared/VKM_Widget_Bundle.h"
#include "widgets/shared/YRSharedWidgetModel.h"
#include "widgets/shared/YRWidgetMain.h"

namespace {

// The regular widget of the shared bundle, then the circle widget with its intent.
class VKM_BT_Widget_Bundle : public VKM_Widget_Bundle {
 public:
  VKM_BT_Widget_Bundle(const YRWidgetKinds& kinds, YRWidgetViews views)
      : VKM_Widget_Bundle(regularOnly(kinds), [] { return sharedWidgetModel<YRWidgetBtModel>(); }, std::move(views)),
        kinds_(kinds) {}
  std::vector<std::unique_ptr<tv::Widget>> body() override {
    std::vector<std::unique_ptr<tv::Widget>> widgets = VKM_Widget_Bundle::body();
    widgets.push_back(std::make_unique<VKM_BT_Widget_Circle>(kinds_, sharedWidgetModel<YRWidgetBtModel>()));
    return widgets;
  }

 private:
  static YRWidgetKinds regularOnly(YRWidgetKinds kinds) {
    kinds.circleKind.clear();
    return kinds;
  }
  YRWidgetKinds kinds_;
};

}  // namespace

int main(int argc, char** argv) {
  return YRWidgetMain(argc, argv, [] {
    YRWidgetViews views;
    views.small = YRWidgetViews::of<YRWidgetViewSmall, YRWidgetBtModel>();
    views.medium = YRWidgetViews::of<YRWidgetViewMedium, YRWidgetBtModel>();
    views.large = YRWidgetViews::of<YRWidgetViewLarge, YRWidgetBtModel>();
    return std::make_unique<VKM_BT_Widget_Bundle>(*YRWidgetKindsFor(QStringLiteral("Bluetooth")), views);
  });
}
