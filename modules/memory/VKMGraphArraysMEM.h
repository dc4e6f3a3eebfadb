#pragma once
// The memory graphs' data source: six history series, one per percentage the
// view controller feeds (pressure, used, available, swap used, free, free plus
// inactive), of which the graphs draw the one for the display choice.
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMGraphDataSource.h"

#include <QObject>
#include <array>

class VKMGraphArraysMEM : public QObject, public VKMGraphDataSource {
  Q_OBJECT
  Q_PROPERTY(qint64 selectedArrayToDisplay READ selectedArrayToDisplay WRITE setSelectedArrayToDisplay)
 public:
  static constexpr int kSeries = 6;

  explicit VKMGraphArraysMEM(QObject* parent = nullptr);

  Q_INVOKABLE void awakeFromNib();
  // Every series restarts flat at 0 with that many points (kept within 1..350).
  void initArraysWithMaxSize(qint64 n) override;
  // Appends to series 1 to 6.
  Q_INVOKABLE void addNewValue(float value) { series_[0].addNewValue(value); }
  Q_INVOKABLE void addNewValue2(float value) { series_[1].addNewValue(value); }
  Q_INVOKABLE void addNewValue3(float value) { series_[2].addNewValue(value); }
  Q_INVOKABLE void addNewValue4(float value) { series_[3].addNewValue(value); }
  Q_INVOKABLE void addNewValue5(float value) { series_[4].addNewValue(value); }
  Q_INVOKABLE void addNewValue6(float value) { series_[5].addNewValue(value); }
  // The series of the display choice: 0 to 5 their own, 6 and 7 those of 1
  // and 3, anything else the first.
  const QPointF* arrayToDisplay() override { return series_[seriesIndexFor(selectedArrayToDisplay_)].arrayToDisplay(); }
  float maxValue() override { return series_[seriesIndexFor(selectedArrayToDisplay_)].currentMaxValue(); }
  qint64 seriesLength() const override { return series_[0].maxSizeVar(); }
  qint64 sampleCount() const override { return series_[seriesIndexFor(selectedArrayToDisplay_)].sampleCount(); }

  qint64 selectedArrayToDisplay() const { return selectedArrayToDisplay_; }
  void setSelectedArrayToDisplay(qint64 choice) { selectedArrayToDisplay_ = choice; }
  qint64 maxSizeVar() const { return series_[0].maxSizeVar(); }
  // Series i (0 to 5), for reading.
  const QPointF* pointArray(int i) { return series_[static_cast<size_t>(i)].arrayToDisplay(); }
  static int seriesIndexFor(qint64 choice);

 private:
  std::array<VKMGraphArrays, kSeries> series_;
  qint64 selectedArrayToDisplay_ = 0;
};
