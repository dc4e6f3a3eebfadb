#pragma once
// A graph's reference to its data source: unowned, and read as null once a
// source that is a QObject has gone. Remembers the size the graph gave it.
#include "common/kit/VKMGraphDataSource.h"

#include <QObject>
#include <QPointer>

class VKMGraphSourceRef {
 public:
  void set(VKMGraphDataSource* source) {
    source_ = source;
    object_ = dynamic_cast<QObject*>(source);
    tracked_ = object_ != nullptr;
    givenSize_ = -1;
  }
  VKMGraphDataSource* get() const { return (tracked_ && !object_) ? nullptr : source_; }
  explicit operator bool() const { return get() != nullptr; }

  void resize(qint64 n) {
    if (VKMGraphDataSource* s = get()) {
      s->initArraysWithMaxSize(n);
      givenSize_ = n;
    }
  }
  // Sizes the source to n unless it serves n points already (or, when it cannot
  // tell its size, unless this graph gave it n before).
  void ensureSize(qint64 n) {
    VKMGraphDataSource* s = get();
    if (!s) return;
    const qint64 has = s->seriesLength();
    if (has == n || (has < 0 && givenSize_ == n)) return;
    resize(n);
  }

 private:
  VKMGraphDataSource* source_ = nullptr;
  QPointer<QObject> object_;
  bool tracked_ = false;
  qint64 givenSize_ = -1;
};
