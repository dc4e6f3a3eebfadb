#include "common/kit/VKMGraphArrays.h"

#include <algorithm>

namespace {
// Sizes outside the room of a series would run past it (or before its start).
qint64 boundedSize(qint64 n) { return std::clamp<qint64>(n, 1, VKMGraphDataSource::kCapacity); }

void reset(QPointF* points, qint64 n) {
  for (qint64 i = 0; i < n; ++i) points[i] = QPointF(double(i), 0.0);
}

// Shifts the values one slot left and puts the new one on the right edge; the
// maximum covers exactly the values now in the window, the count the samples.
void append(QPointF* points, qint64 n, float value, float& max, qint64& samples) {
  if (n <= 0) return;
  samples = std::min(samples + 1, n);
  max = 0;
  for (qint64 i = 1; i < n; ++i) {
    const double y = points[i].y();
    if (y > max) max = float(y);
    points[i - 1].setY(y);
  }
  points[n - 1] = QPointF(double(n), double(value));
  if (value > max) max = value;
}
}  // namespace

VKMGraphArrays::VKMGraphArrays(QObject* parent) : QObject(parent) {}

void VKMGraphArrays::awakeFromNib() { initArraysWithMaxSize(kCapacity); }

void VKMGraphArrays::initArraysWithMaxSize(qint64 n) {
  maxSizeVar_ = boundedSize(n);
  initArrays();
}

void VKMGraphArrays::initArrays() {
  currentMaxValue_ = 0;
  currentMaxValue2_ = 0;
  samples_ = 0;
  samples2_ = 0;
  reset(pointArray_.data(), maxSizeVar_);
  reset(pointArray2_.data(), maxSizeVar_);
}

void VKMGraphArrays::addNewValue(float value) {
  append(pointArray_.data(), maxSizeVar_, value, currentMaxValue_, samples_);
}
void VKMGraphArrays::addNewValue2(float value) {
  append(pointArray2_.data(), maxSizeVar_, value, currentMaxValue2_, samples2_);
}

float VKMGraphArrays::maxValue() { return std::max(currentMaxValue2_, currentMaxValue_); }

VKMGraphArraysMultiple::VKMGraphArraysMultiple(QObject* parent) : QObject(parent) {}

void VKMGraphArraysMultiple::setNumberOfGraphs(qint64 count) {
  if (count == numberOfGraphs_) return;
  numberOfGraphs_ = count;
  arrayOfGraphArrays_.clear();
  for (qint64 i = 0; i < count; ++i) {
    auto buffer = std::make_unique<VKMGraphArrays>();
    // New buffers take the row's size at once, so values appended before the
    // next size change land inside them.
    if (arrayMaxSize_ > 0) buffer->initArraysWithMaxSize(arrayMaxSize_);
    arrayOfGraphArrays_.push_back(std::move(buffer));
  }
}

void VKMGraphArraysMultiple::setArrayMaxSize(qint64 size) {
  const qint64 bounded = boundedSize(size);
  if (bounded == arrayMaxSize_) return;
  arrayMaxSize_ = bounded;
  for (auto& buffer : arrayOfGraphArrays_) buffer->initArraysWithMaxSize(bounded);
}

VKMGraphArrays* VKMGraphArraysMultiple::graphArrayAtIndex(qint64 index) const {
  if (index < 0 || index >= numberOfGraphs_ || index >= qint64(arrayOfGraphArrays_.size())) return nullptr;
  return arrayOfGraphArrays_[size_t(index)].get();
}

void VKMGraphArraysMultiple::addNewValue(float value, qint64 index) {
  if (VKMGraphArrays* buffer = graphArrayAtIndex(index)) buffer->addNewValue(value);
}

void VKMGraphArraysMultiple::addNewValue2(float value, qint64 index) {
  if (VKMGraphArrays* buffer = graphArrayAtIndex(index)) buffer->addNewValue2(value);
}

VKMGraphBarArrays::VKMGraphBarArrays(QObject* parent) : QObject(parent) {}

void VKMGraphBarArrays::awakeFromNib() { initArraysWithMaxSize(kCapacity); }

void VKMGraphBarArrays::initArraysWithMaxSize(qint64 n) {
  const qint64 bounded = boundedSize(n);
  if (bounded >= maxSizeVar_) {
    maxSizeVar_ = bounded;
    initArrays();
  } else {
    addjustArray(bounded);
  }
}

void VKMGraphBarArrays::addjustArray(qint64 n) {
  const qint64 m = maxSizeVar_;
  if (n >= m) return;
  if (n < 1) {
    // A buffer keeps at least one slot.
    n = 1;
  }
  // The newest n points, x and y as they are, move to the front.
  std::copy(pointArray_.begin() + (m - n), pointArray_.begin() + m, pointArray_.begin());
  maxSizeVar_ = n;
  samples_ = std::min(samples_, n);
}

void VKMGraphBarArrays::initArrays() {
  currentMaxValue_ = 0;
  samples_ = 0;
  reset(pointArray_.data(), maxSizeVar_);
}

void VKMGraphBarArrays::addNewValue(float value) {
  append(pointArray_.data(), maxSizeVar_, value, currentMaxValue_, samples_);
}
