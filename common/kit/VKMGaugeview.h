/*
 * Declares a gauge view that holds both its latest values and a short history of two series. Value
 * setters feed the history only while the mini graph is active, and drawRect hands over to one
 * painting method per type. The history's length, scales and maxima belong together:
 * initGaugeGraphWithWidth resets them as a group, and the append methods and the maximum setters
 * update them afterwards.
 */
#pragma once
// A menu-bar gauge of a percentage: a vertical bar, a pie, a ring or a mini
// history graph, chosen by the gauge type (0 none, 1 bar, 2 pie, 3 ring,
// 4 mini graph). Choosing a type sets the view's width; the owner lays its item
// out again afterwards. Values are percentages (nothing clamps them); outside
// the mini graph, setting an unchanged value or colour does not redraw.
#include "platform/gui/View.h"

#include <QColor>
#include <QPointF>
#include <QStringList>
#include <array>

class VKMGaugeview : public tv::View {
  Q_OBJECT
  Q_PROPERTY(int gaugeDefinedType READ gaugeDefinedType WRITE setGaugeDefinedType)
  Q_PROPERTY(int graphDefinedType READ graphDefinedType WRITE setGraphDefinedType)
  Q_PROPERTY(float currentValue READ currentValue WRITE setCurrentValue)
  Q_PROPERTY(float currentValue2 READ currentValue2 WRITE setCurrentValue2)
  Q_PROPERTY(float maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(float maxValue2 READ maxValue2 WRITE setMaxValue2)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(QColor innerColor2 READ innerColor2 WRITE setInnerColor2)
  Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor)
  Q_PROPERTY(bool isMaxValueDynamic READ isMaxValueDynamic WRITE setIsMaxValueDynamic)
 public:
  // The upper limit for maxSize_; the mini graph's width of 20 uses 20 of these slots.
  static constexpr int kHistoryCapacity = 30;

  explicit VKMGaugeview(QWidget* parent = nullptr);
  explicit VKMGaugeview(const QRectF& frame, QWidget* parent = nullptr);

  static QStringList gaugeListAvailable();

  int gaugeDefinedType() const { return gaugeDefinedType_; }
  void setGaugeDefinedType(int type);
  int graphDefinedType() const { return graphDefinedType_; }
  void setGraphDefinedType(int type);
  float currentValue() const { return currentValue_; }
  void setCurrentValue(float value);
  float currentValue2() const { return currentValue2_; }
  void setCurrentValue2(float value);
  float maxValue() const { return maxValue_; }
  void setMaxValue(float value);
  float maxValue2() const { return maxValue2_; }
  void setMaxValue2(float value);
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  QColor innerColor2() const { return innerColor2_; }
  // Asks for no redraw, unlike the other two colour setters; the colour shows when something else
  // causes one.
  void setInnerColor2(const QColor& color) { innerColor2_ = color; }
  QColor outerColor() const { return outerColor_; }
  void setOuterColor(const QColor& color);
  bool isMaxValueDynamic() const { return isMaxValueDynamic_; }
  // Takes effect when the next first-series value is appended; the present scale stays until then.
  void setIsMaxValueDynamic(bool dynamic) { isMaxValueDynamic_ = dynamic; }
  // The drawing height in points that bar and graph scale to, whatever the height of the frame.
  float maxHeight() const { return 15.0f; }

  // The mini graph's history.
  void initGaugeGraphWithWidth(float width);
  void addNewGraphValue(float value);
  void addNewGraphValue2(float value);

  int maxSize() const { return maxSize_; }
  float scale() const { return scale_; }
  float scale2() const { return scale2_; }
  float currentMaxValue() const { return currentMaxValue_; }
  float currentMaxValue2() const { return currentMaxValue2_; }
  bool isGraphActive() const { return isGraphActive_; }
  // Points into the gauge itself, so it must not outlive it; only the first maxSize() entries
  // belong to the history.
  const QPointF* pointArray() const { return pointArray_.data(); }
  const QPointF* pointArray2() const { return pointArray2_.data(); }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void updateGaugeSimple(tv::Painter& painter);
  void updateGaugePie(tv::Painter& painter);
  void updateGaugeRing(tv::Painter& painter);
  void updateGaugeGraph(tv::Painter& painter);

 private:
  void fillSeries(tv::Painter& painter, const std::array<QPointF, kHistoryCapacity>& points, float base, float factor,
                  const QColor& color);

  int gaugeDefinedType_ = 0;
  int graphDefinedType_ = 0;
  float currentValue_ = 0;
  float currentValue2_ = 0;
  // The last positive maximum accepted; 0 means none has been set yet.
  float maxValue_ = 0;
  float maxValue2_ = 0;
  QColor innerColor_;
  QColor innerColor2_;
  QColor outerColor_;
  bool isMaxValueDynamic_ = false;

  // Oldest sample first: x is the horizontal position, y the value before scaling.
  std::array<QPointF, kHistoryCapacity> pointArray_{};
  std::array<QPointF, kHistoryCapacity> pointArray2_{};
  // Stays 0 until the mini graph is first set up, and appended values are dropped while it is 0.
  int maxSize_ = 0;
  float scale_ = 0;
  float scale2_ = 0;
  // After a first-series append this also covers the second series' peak, so it can exceed the
  // first series' own samples.
  float currentMaxValue_ = 0;
  float currentMaxValue2_ = 0;
  // Worked out again at each redraw of the mini graph; the zeros here are not used for drawing.
  float scaleCoeffAsPerGraphType1_ = 0;
  float scaleCoeffAsPerGraphType2_ = 0;
  float yPosAsPerGraphType1_ = 0;
  float yPosAsPerGraphType2_ = 0;
  bool isGraphActive_ = false;
  tv::BezierPath path_;  // reused by every redraw of the mini graph
};
