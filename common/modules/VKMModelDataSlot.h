#pragma once
// Where a module's parts keep their `modelData`: the dictionary is replaced on
// the refresh queue and read on the main thread, so the slot is guarded. Copies
// are cheap (implicitly shared), and nobody edits a published dictionary.
#include <QMutex>
#include <QVariantMap>
#include <utility>

class VKMModelDataSlot {
 public:
  QVariantMap get() const {
    QMutexLocker lock(&mutex_);
    return data_;
  }
  void set(const QVariantMap& data) {
    QVariantMap old;  // released outside the lock
    QMutexLocker lock(&mutex_);
    old = std::exchange(data_, data);
  }

 private:
  mutable QMutex mutex_;
  QVariantMap data_;
};
