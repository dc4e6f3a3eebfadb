// The memory widget's views.
#include "widgets/memory/YRWidgetMemModel.h"
#include "widgets/memory/YRWidgetViewCircleSmall.h"
#include "widgets/memory/YRWidgetViewMedium.h"
#include "widgets/memory/YRWidgetViewSmall.h"
#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace {

View rows(const YRWidgetMemModel& model) {
  std::vector<View> stack;
  // The tag is the row's title, so it changes with the style: the first row is tagged "Free" in
  // the old one and "Pressure" in the new.
  for (const YRWidgetMemRow& row : YRWidgetMemRows(model))
    stack.push_back(YRWidgetViewRow{row.title, row.value}.body().padding(2, edge::Vertical).tag(row.title));
  stack.push_back(Spacer());
  return YRCommonWidgetSmallViewModifier{model}.body(VStack(std::move(stack), HAlign::Center, 0));
}

}  // namespace

View YRWidgetViewSmall::body() const { return rows(widgetModel); }

View YRWidgetViewMedium::body() const { return rows(widgetModel); }

View YRWidgetViewCircleSmall::body() const {
  // Ring and text read the same record, so a failed pressure shows as an empty ring around a dash.
  const YRWidgetMemData& d = widgetModel.data;
  // The last argument is fixed at true, where the disk circle passes its used-or-free setting.
  const View ring = ZStack({YRWidgetProgressCircle{YRWidgetMemPressureFraction(d), 10, true}.body(),
                            Text(YRWidgetMemPressureText(d))
                                .font(Font::system(24, tv::fontWeight::Medium, true))
                                .tag(QStringLiteral("pressure"))})
                        .padding();
  // The icon is fetched from the bridge whenever the body is built, not stored by updateData.
  return YRCommonWidgetSmallCircleViewModifier{widgetModel, widgetModel.objcShortcut->icon()}.body(
      VStack({ring}, HAlign::Center, 0));
}
