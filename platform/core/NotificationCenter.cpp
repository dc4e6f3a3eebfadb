/*
 * Keeps a list of observers and calls those whose name matches a posted notification, on the
 * posting thread and in the order they were added. One mutex guards the list, but handlers run
 * without it: post copies the matching entries first, then checks each again just before its call.
 * Entries are shared pointers, so a handler removed while it runs stays alive until it returns.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace tv {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter& NotificationCenter::workspaceCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::Token NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler) {
  std::lock_guard lock(mutex_);
  auto entry = std::make_shared<Entry>();
  entry->token = next_++;
  entry->name = name;
  entry->observer = observer;
  entry->anchored = observer != nullptr;
  entry->handler = std::move(handler);
  // One connection serves all entries of an observer. One removed and added again gets a second,
  // whose extra call finds nothing left to erase.
  const bool firstForObserver = observer && std::none_of(entries_.begin(), entries_.end(),
                                                         [observer](const auto& e) { return e->observer == observer; });
  entries_.push_back(entry);
  if (firstForObserver) watchDestruction(observer);
  return entry->token;
}

void NotificationCenter::watchDestruction(QObject* observer) {
  // The lambda keeps a plain this, so the centre must outlive its observers.
  QObject::connect(observer, &QObject::destroyed, [this, observer] { removeObserver(observer); });
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [token](const auto& e) {
    if (e->token != token) return false;
    // A post under way may hold this entry in its copy; the mark makes it skip the call.
    e->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(QObject* observer) {
  if (!observer) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [observer](const auto& e) {
    // A destroyed observer's QPointer already reads null; match on the raw address too.
    const bool match = e->observer == observer || (e->anchored && e->observer.isNull());
    if (match) e->removed = true;
    return match;
  });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name) {
  if (!observer) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) {
    const bool match = e->observer == observer && e->name == name;
    if (match) e->removed = true;
    return match;
  });
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& n) {
  // An observer added by a handler is not in this copy and first hears the next post.
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
      if (e->name == n.name) targets.push_back(e);
  }
  for (const auto& e : targets) {
    {
      std::lock_guard lock(mutex_);
      if (e->removed || (e->anchored && e->observer.isNull())) continue;
    }
    // Called unlocked: the mutex is not recursive, and a handler may add or remove observers or
    // post again.
    e->handler(n);
  }
}

int NotificationCenter::observerCount(const QString& name) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->name == name && !(e->anchored && e->observer.isNull());
  }));
}

}  // namespace tv
