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
  // Optional: how many samples were added since the series last started over
  // (-1 when not answered).
  virtual qint64 sampleCount() const { return -1; }

  // One sample is no history yet: no line for an area, a lone bar at the edge
  // of a bar graph. Every history graph shows nothing below this count.
  static constexpr qint64 kMinimumSamples = 2;
  // Whether a graph draws `source`: a source that does not count its samples
  // is drawn as it is.
  static bool holdsHistory(const VKMGraphDataSource& source) {
    const qint64 n = source.sampleCount();
    return n < 0 || n >= kMinimumSamples;
  }
};

// Where each series' zero line sits and how its values scale, by graph type, in
// a drawing area `h` high: 0 one series over the whole height; 1 both from the
// middle, the first downwards; 2 the first from the bottom, the second from the
// top; 3 stacked halves. Any other type leaves the lines as they were, so a
// graph keeps the last valid type's lines.
inline void applyGraphType(int type, float h, float& yPos1, float& scale1, float& yPos2, float& scale2) {
  switch (type) {
    case 0:
      yPos1 = 0, scale1 = 1;
      break;
    case 1:
      yPos1 = h * 0.5f, scale1 = -0.5f;
      yPos2 = h * 0.5f, scale2 = 0.5f;
      break;
    case 2:
      yPos1 = 0, scale1 = 0.5f;
      yPos2 = h, scale2 = -0.5f;
      break;
    case 3:
      yPos1 = 0, scale1 = 0.5f;
      yPos2 = h * 0.5f, scale2 = 0.5f;
      break;
    default:
      break;
  }
}
