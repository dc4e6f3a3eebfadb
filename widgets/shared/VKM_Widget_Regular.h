#pragma once
// The regular widget configuration: the extension's regular kind, a Provider
// of the shared model, and for each entry a YRWidgetView of the entry's model
// on the widget background (the network widget's containers paint their own).
#include "platform/widgetkit/WidgetKit.h"
#include "widgets/shared/Provider.h"
#include "widgets/shared/YRWidgetKinds.h"
#include "widgets/shared/YRWidgetView.h"

class VKM_Widget_Regular : public tv::StaticConfiguration<Provider> {
 public:
  VKM_Widget_Regular(const YRWidgetKinds& kinds, YRCommonWidget* model, YRWidgetViews views);
};

// The single configuration of the network and CPU extensions: the regular one.
class VKM_Widget : public VKM_Widget_Regular {
 public:
  using VKM_Widget_Regular::VKM_Widget_Regular;
};
