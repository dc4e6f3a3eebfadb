#pragma once
// Graph value buffers: the most recent samples of one or two measurements, one
// sample per point of graph width, newest at x = size, with the largest value
// in the window beside them. A size is always kept between 1 and 350 (the room
// of a series); a buffer made in code starts at size 0 until it is given one,
// and appends nothing until then.
#include "common/kit/VKMGraphDataSource.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

class VKMGraphArrays : public QObject, public VKMGraphDataSource {
  Q_OBJECT
 public:
  explicit VKMGraphArrays(QObject* parent = nullptr);

  Q_INVOKABLE void awakeFromNib();
  void initArraysWithMaxSize(qint64 n) override;
  Q_INVOKABLE void initArrays();
  Q_INVOKABLE void addNewValue(float value);
  Q_INVOKABLE void addNewValue2(float value);
  const QPointF* arrayToDisplay() override { return pointArray_.data(); }
  const QPointF* arrayToDisplay2() override { return pointArray2_.data(); }
  float maxValue() override;
  qint64 seriesLength() const override { return maxSizeVar_; }
  // The fuller of the two series (at most the size).
  qint64 sampleCount() const override { return std::max(samples_, samples2_); }

  float currentMaxValue() const { return currentMaxValue_; }
  float currentMaxValue2() const { return currentMaxValue2_; }
  qint64 maxSizeVar() const { return maxSizeVar_; }

 private:
  std::array<QPointF, kCapacity> pointArray_{};
  std::array<QPointF, kCapacity> pointArray2_{};
  float currentMaxValue_ = 0;
  float currentMaxValue2_ = 0;
  qint64 maxSizeVar_ = 0;
  qint64 samples_ = 0;
  qint64 samples2_ = 0;
};

class VKMGraphArraysMultiple : public QObject {
  Q_OBJECT
 public:
  explicit VKMGraphArraysMultiple(QObject* parent = nullptr);

  // A different count replaces every buffer by new ones of the stored size.
  Q_INVOKABLE void setNumberOfGraphs(qint64 count);
  // A different size resets every buffer to it (kept between 1 and 350).
  Q_INVOKABLE void setArrayMaxSize(qint64 size);
  VKMGraphArrays* graphArrayAtIndex(qint64 index) const;
  Q_INVOKABLE void addNewValue(float value, qint64 index);
  Q_INVOKABLE void addNewValue2(float value, qint64 index);
  qint64 arrayMaxSize() const { return arrayMaxSize_; }
  qint64 numberOfGraphs() const { return numberOfGraphs_; }

 private:
  std::vector<std::unique_ptr<VKMGraphArrays>> arrayOfGraphArrays_;
  qint64 arrayMaxSize_ = 0;
  qint64 numberOfGraphs_ = 0;
};

class VKMGraphBarArrays : public QObject, public VKMGraphDataSource {
  Q_OBJECT
 public:
  explicit VKMGraphBarArrays(QObject* parent = nullptr);

  Q_INVOKABLE void awakeFromNib();
  // Growing (or the same size) resets; shrinking keeps the newest samples.
  void initArraysWithMaxSize(qint64 n) override;
  Q_INVOKABLE void addjustArray(qint64 n);
  Q_INVOKABLE void initArrays();
  Q_INVOKABLE void addNewValue(float value);
  const QPointF* arrayToDisplay() override { return pointArray_.data(); }
  float maxValue() override { return currentMaxValue_; }
  qint64 seriesLength() const override { return maxSizeVar_; }
  qint64 sampleCount() const override { return samples_; }

  float currentMaxValue() const { return currentMaxValue_; }
  qint64 maxSizeVar() const { return maxSizeVar_; }

 private:
  std::array<QPointF, kCapacity> pointArray_{};
  float currentMaxValue_ = 0;
  qint64 maxSizeVar_ = 0;
  qint64 samples_ = 0;
};
