#include "platform/bundle/WidgetCenter.h"

#include <atomic>

namespace tv {
namespace {
std::atomic<WidgetCenter*> gInstalled{nullptr};
}

WidgetCenter& WidgetCenter::shared() {
  if (WidgetCenter* c = gInstalled.load()) return *c;
  return RecordingWidgetCenter::fallback();
}

void WidgetCenter::setShared(WidgetCenter* center) { gInstalled.store(center); }

RecordingWidgetCenter& RecordingWidgetCenter::fallback() {
  static RecordingWidgetCenter* c = new RecordingWidgetCenter;
  return *c;
}

void RecordingWidgetCenter::reloadAllTimelines() {
  std::lock_guard lock(mutex_);
  requests_.append(Request{true, {}});
}

void RecordingWidgetCenter::reloadTimelines(const QString& kind) {
  std::lock_guard lock(mutex_);
  requests_.append(Request{false, kind});
}

QList<RecordingWidgetCenter::Request> RecordingWidgetCenter::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RecordingWidgetCenter::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace tv
