#include "widgets/shared/YRTimeLineBuilder.h"

#include "platform/core/Clock.h"

YRTimeLineDefinition YRTimeLineBuilder::buildDefinition() {
  tv::Clock& clock = tv::Clock::current();
  YRTimeLineDefinition definition;
  definition.nextReload = clock.now() + 60;
  // The entries start from a second reading, as they always have.
  const double start = clock.now();
  definition.timeLineDates = {start, start + 20, start + 40};
  return definition;
}
