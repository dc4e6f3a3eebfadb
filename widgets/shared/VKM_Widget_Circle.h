#pragma once
// The circle widget configuration: the extension's circle kind and a
// YRWidgetCircleView of the entry's model on the widget background.
#include "platform/widgetkit/WidgetKit.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/YRWidgetKinds.h"
#include "widgets/shared/YRWidgetView.h"

class VKM_Widget_Circle : public tv::StaticConfiguration<Provider> {
 public:
  VKM_Widget_Circle(const YRWidgetKinds& kinds, YRCommonWidget* model, YRWidgetViews views);
};
