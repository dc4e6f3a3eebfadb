#pragma once
// What a history graph asks of the object it draws: a fixed array of points
// (x in points from the left edge, y in the units of the graph's maximum) per
// series, resized to the graph's sample count. Sources that lack the optional
// parts keep the defaults, which a graph reads as "not answered".
#include <QPointF>
#include <QtGlobal>

class VKMGraphDataSource {
 public:
  // The room a source has per series; a graph never asks for more.
  static constexpr qint64 kCapacity = 350;

  virtual ~VKMGraphDataSource() = default;
  // Afterwards the source serves at least n points per series (1 <= n <= 350).
  virtual void initArraysWithMaxSize(qint64 n) = 0;
  virtual const QPointF* arrayToDisplay() = 0;
  // Optional: series 2 (null when not answered).
  virtual const QPointF* arrayToDisplay2() { return nullptr; }
  // Optional: the largest value shown (0 when not answered).
  virtual float maxValue() { return 0.0f; }
  // Optional: the number of points each series holds now, so a graph can tell
  // whether the source already has its size (-1 when not answered).
  virtual qint64 seriesLength() const { return -1; }
};
