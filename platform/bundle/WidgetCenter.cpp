/*
 * Routes widget reload requests to the installed back-end, or to a recorder while there is none.
 * The choice is made at each call of shared(), so a reference obtained earlier keeps its old
 * target after a change.
 */
#include "platform/bundle/WidgetCenter.h"

#include <atomic>

namespace tv {
namespace {
// Not owned: whoever installs a centre must replace it here before destroying it.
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

void RecordingWidgetCenter::record(Request request) {
  std::lock_guard lock(mutex_);
  // Room is made before appending, so the list never exceeds kLimit: the 65th request drops the
  // first, while total_ goes on to 65.
  if (requests_.size() >= kLimit) requests_.removeFirst();
  requests_.append(std::move(request));
  ++total_;
}

void RecordingWidgetCenter::reloadAllTimelines() { record(Request{true, {}}); }

void RecordingWidgetCenter::reloadTimelines(const QString& kind) { record(Request{false, kind}); }

qint64 RecordingWidgetCenter::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

// The copy is taken under the lock, so later requests do not change what the caller holds.
QList<RecordingWidgetCenter::Request> RecordingWidgetCenter::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RecordingWidgetCenter::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  total_ = 0;
}

}  // namespace tv
