/*
 * Turns a widget model into timeline entries. Snapshots and timelines go through refresh() before
 * entries are built, while a placeholder reads only the clock and leaves the model as it is.
 */
#include "widgets/shared/Provider.h"

#include "platform/core/Clock.h"
#include "widgets/shared/YRCommonWidget.h"
#include "widgets/shared/YRTimeLineBuilder.h"

void Provider::refresh(YRCommonWidget* model) {
  if (!model) return;
  // The module goes first because updateData() reads from the bridge; in the reverse order the
  // model would be filled with the module's previous data.
  model->objcShortcut->updateModel();
  model->updateData();
}

tv::Timeline<SimpleEntry> Provider::timeline(YRCommonWidget* model, const std::any& configuration) {
  const YRTimeLineDefinition definition = YRTimeLineBuilder::buildDefinition();
  tv::Timeline<SimpleEntry> timeline;
  timeline.entries.reserve(definition.timeLineDates.size());
  // Entries differ only in date: if both clock readings are 1000, they are dated 1000, 1020 and
  // 1040, with the reload after 1060.
  for (double date : definition.timeLineDates) timeline.entries.push_back(SimpleEntry{date, model, configuration});
  timeline.policy = tv::TimelineReloadPolicy::after(definition.nextReload);
  return timeline;
}

SimpleEntry Provider::placeholder(const tv::TimelineProviderContext&) const {
  return SimpleEntry{tv::Clock::current().now(), commonWidget, {}};
}

void Provider::getSnapshot(const tv::TimelineProviderContext&,
                           const std::function<void(SimpleEntry)>& completion) const {
  refresh(commonWidget);
  completion(SimpleEntry{tv::Clock::current().now(), commonWidget, {}});
}

void Provider::getTimeline(const tv::TimelineProviderContext&,
                           const std::function<void(tv::Timeline<SimpleEntry>)>& completion) const {
  refresh(commonWidget);
  completion(timeline(commonWidget));
}
