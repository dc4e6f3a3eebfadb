#pragma once
// The timeline provider of an intent configuration: the same refreshes and
// dates as Provider, with the configuration intent carried by every entry. The
// placeholder carries a new, empty intent.
#include "platform/core/Clock.h"
#include "widgets/shared/Provider.h"

template <class IntentType>
class ProviderWithIntent {
 public:
  using Entry = SimpleEntry;
  using Intent = IntentType;

  explicit ProviderWithIntent(YRCommonWidget* commonWidget) : commonWidget(commonWidget) {}

  SimpleEntry placeholder(const tv::TimelineProviderContext&) const {
    return SimpleEntry{tv::Clock::current().now(), commonWidget, std::any(Intent{})};
  }
  void getSnapshot(const Intent& configuration, const tv::TimelineProviderContext&,
                   const std::function<void(SimpleEntry)>& completion) const {
    Provider::refresh(commonWidget);
    completion(SimpleEntry{tv::Clock::current().now(), commonWidget, std::any(configuration)});
  }
  void getTimeline(const Intent& configuration, const tv::TimelineProviderContext&,
                   const std::function<void(tv::Timeline<SimpleEntry>)>& completion) const {
    Provider::refresh(commonWidget);
    completion(Provider::timeline(commonWidget, std::any(configuration)));
  }

  YRCommonWidget* commonWidget;
};
