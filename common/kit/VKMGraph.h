#pragma once
// The history graph: one or two series of a data source as filled areas, one
// sample per point of width, the newest sample at the right edge. A graph
// wider than a series' 350 points draws its 350 newest samples against the
// right edge. Before drawing, a graph makes sure its sources hold exactly its
// sample count, so it shows the newest samples from the first refresh on; it
// draws nothing while its source holds fewer than two samples.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphSourceRef.h"
#include "platform/gui/View.h"

#include <QPointer>

class VKMGraph : public tv::View {
  Q_OBJECT
  // Properties that bindings and interface files set by name.
  Q_PROPERTY(QColor graphColor READ graphColor WRITE setGraphColor)
  Q_PROPERTY(QColor graphColor2 READ graphColor2 WRITE setGraphColor2)
  Q_PROPERTY(float maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(float maxValue2 READ maxValue2 WRITE setMaxValue2)
  Q_PROPERTY(int graphDefinedType READ graphDefinedType WRITE setGraphDefinedType)
  Q_PROPERTY(bool isMaxValueDynamic READ isMaxValueDynamic WRITE setIsMaxValueDynamic)
 public:
  explicit VKMGraph(QWidget* parent = nullptr);
  explicit VKMGraph(const QRectF& frame, QWidget* parent = nullptr);

  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject) { colorObject_ = colorObject; }
  VKMGraphDataSource* graphObject() const { return graphObject_.get(); }
  void setGraphObject(VKMGraphDataSource* source);
  VKMGraphDataSource* externGraphObject() const { return externGraphObject_.get(); }
  void setExternGraphObject(VKMGraphDataSource* source);

  Q_INVOKABLE void awakeFromNib();
  Q_INVOKABLE void initVariables();
  void setFrame(const QRectF& frame) override;
  void updateArrayDueToWidthChange();
  void updateGraph(tv::Painter& painter);
  void updateMax();
  // Appends the first samples of `points` (the graph's sample count) to `path`.
  tv::BezierPath& addPointToBezier(tv::BezierPath& path, const QPointF* points) const;
  void updateGraphObject(VKMGraphDataSource* source) { setExternGraphObject(source); }

  int maxSize() const { return maxSize_; }
  // The number of samples drawn per series: the sample count within 1..350.
  qint64 seriesLength() const;
  float scale() const { return scale_; }
  float scale2() const { return scale2_; }
  float maxValue() const { return maxValue_; }
  void setMaxValue(float value);
  float maxValue2() const { return maxValue2_; }
  void setMaxValue2(float value) { maxValue2_ = value; }
  int graphDefinedType() const { return graphDefinedType_; }
  void setGraphDefinedType(int type) { graphDefinedType_ = type; }
  bool isMaxValueDynamic() const { return isMaxValueDynamic_; }
  void setIsMaxValueDynamic(bool dynamic) { isMaxValueDynamic_ = dynamic; }
  QColor graphColor() const { return graphColor_; }
  void setGraphColor(const QColor& color) { graphColor_ = color; }
  QColor graphColor2() const { return graphColor2_; }
  void setGraphColor2(const QColor& color) { graphColor2_ = color; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  void fillSeries(tv::Painter& painter, const QPointF* points, float base, float factor, const QColor& color);

  QPointer<VKMColor> colorObject_;
  int maxSize_ = 0;
  bool setUp_ = false;  // initVariables ran: width changes are followed
  float scale_ = 0;
  float scale2_ = 0;
  VKMGraphSourceRef graphObject_;
  float scaleCoeffAsPerGraphType1_ = 1;
  float scaleCoeffAsPerGraphType2_ = 1;
  float yPosAsPerGraphType1_ = 0;
  float yPosAsPerGraphType2_ = 0;
  VKMGraphSourceRef externGraphObject_;
  bool isMaxValueDynamic_ = false;
  float maxValue_ = 0;
  float maxValue2_ = 0;
  int graphDefinedType_ = 0;
  QColor graphColor_;
  QColor graphColor2_;
  tv::BezierPath path_;  // reused by every redraw
};
