#pragma once
// The widget bundle of an extension with two widgets: the regular one, then the
// circle one, both with the shared model (made at the first body's evaluation).
#include "platform/widgetkit/WidgetKit.h"
#include "widgets/shared/YRWidgetKinds.h"
#include "widgets/shared/YRWidgetView.h"

#include <functional>

class YRCommonWidget;

class VKM_Widget_Bundle : public tv::WidgetBundle {
 public:
  VKM_Widget_Bundle(YRWidgetKinds kinds, std::function<YRCommonWidget*()> sharedModel, YRWidgetViews views)
      : kinds_(std::move(kinds)), sharedModel_(std::move(sharedModel)), views_(std::move(views)) {}
  std::vector<std::unique_ptr<tv::Widget>> body() override;

 private:
  YRWidgetKinds kinds_;
  std::function<YRCommonWidget*()> sharedModel_;
  YRWidgetViews views_;
};
