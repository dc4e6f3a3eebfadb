/*
 * Turns the model's titled rows into stacked row views and wraps each stack in the shared
 * container for its size.
 */
#include "widgets/network/YRWidgetNetViews.h"

#include "widgets/shared/YRWidgetCommonViews.h"

using namespace tv::ui;

namespace network {

View YRWidgetViewSmall::body() const {
  std::vector<View> stack;
  for (const YRWidgetNetRow& row : YRWidgetNetSmallRows(widgetModel.data))
    stack.push_back(YRWidgetViewRow{row.title, row.value}.body().padding(2, edge::Vertical));
  stack.push_back(Spacer());
  return YRCommonWidgetSmallViewModifier{widgetModel}.body(VStack(std::move(stack), HAlign::Center, 0));
}

View YRWidgetViewMedium::body() const {
  std::vector<View> stack;
  for (const YRWidgetNetRow& row : YRWidgetNetMediumRows(widgetModel.data))
    stack.push_back(YRWidgetViewRow{row.title, row.value}.body());
  // Unlike the small view, this one adds no row padding or spacer and leaves the stack's spacing
  // at its default.
  return YRCommonWidgetMediumViewModifier{widgetModel}.body(
      VStack(std::move(stack), HAlign::Center));
}

}  // namespace network
