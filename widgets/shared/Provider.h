#pragma once
// The timeline provider of a widget configuration. A snapshot and a timeline
// refresh the model first (the module's refresh, then the model's own fill); a
// placeholder shows what the model holds.
#include "platform/widgetkit/WidgetKit.h"
#include "widgets/shared/SimpleEntry.h"

#include <functional>

class YRCommonWidget;

class Provider {
 public:
  using Entry = SimpleEntry;

  explicit Provider(YRCommonWidget* commonWidget) : commonWidget(commonWidget) {}

  SimpleEntry placeholder(const tv::TimelineProviderContext& context) const;
  void getSnapshot(const tv::TimelineProviderContext& context, const std::function<void(SimpleEntry)>& completion) const;
  void getTimeline(const tv::TimelineProviderContext& context,
                   const std::function<void(tv::Timeline<SimpleEntry>)>& completion) const;

  // The bridge's updateModel, then the model's updateData.
  static void refresh(YRCommonWidget* model);
  // Three entries at the builder's dates, reloaded after its next-reload date.
  static tv::Timeline<SimpleEntry> timeline(YRCommonWidget* model, const std::any& configuration = {});

  YRCommonWidget* commonWidget;
};
