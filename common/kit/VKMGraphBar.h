#pragma once
// The bar graph: a history as thin rounded bars, one bar per 5 points of
// width, the newest at the right. Before drawing it makes sure its data holds
// exactly its sample count, so the newest values show from the first refresh on;
// like the area graph it draws nothing while its data holds fewer than two samples.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphSourceRef.h"
#include "platform/gui/View.h"

#include <QPointer>

class VKMGraphBar : public tv::View {
  Q_OBJECT
  // Properties that bindings and interface files set by name.
  Q_PROPERTY(QColor graphColor READ graphColor WRITE setGraphColor)
  Q_PROPERTY(float maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(int graphDefinedType READ graphDefinedType WRITE setGraphDefinedType)
  Q_PROPERTY(bool isMaxValueDynamic READ isMaxValueDynamic WRITE setIsMaxValueDynamic)
 public:
  explicit VKMGraphBar(QWidget* parent = nullptr);
  explicit VKMGraphBar(const QRectF& frame, QWidget* parent = nullptr);

  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject) { colorObject_ = colorObject; }
  VKMGraphDataSource* graphObject() const { return graphObject_.get(); }
  void setGraphObject(VKMGraphDataSource* source);

  Q_INVOKABLE void awakeFromNib();
  Q_INVOKABLE void initVariables();
  void setFrame(const QRectF& frame) override;
  void updateArrayDueToWidthChange();
  void updateGraph(tv::Painter& painter);
  // Appends the path of one bar of value `value` at bar position `position`.
  tv::BezierPath& bar(tv::BezierPath& path, float value, float position) const;
  tv::BezierPath& addPointToBezier(tv::BezierPath& path, const QPointF* points) const;

  int maxSize() const { return maxSize_; }
  qint64 seriesLength() const;
  float scale() const { return scale_; }
  float maxValue() const { return maxValue_; }
  void setMaxValue(float value);
  QColor graphColor() const { return graphColor_; }
  void setGraphColor(const QColor& color) { graphColor_ = color; }
  int graphDefinedType() const { return graphDefinedType_; }
  void setGraphDefinedType(int type) { graphDefinedType_ = type; }
  bool isMaxValueDynamic() const { return isMaxValueDynamic_; }
  void setIsMaxValueDynamic(bool dynamic) { isMaxValueDynamic_ = dynamic; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  QPointer<VKMColor> colorObject_;
  int maxSize_ = 0;
  bool setUp_ = false;  // initVariables ran: width changes are followed
  float scale_ = 0;
  VKMGraphSourceRef graphObject_;
  float scaleCoeffAsPerGraphType1_ = 1;
  float yPosAsPerGraphType1_ = 0;
  float maxValue_ = 0;
  QColor graphColor_;
  int graphDefinedType_ = 0;
  bool isMaxValueDynamic_ = false;
  tv::BezierPath path_;  // reused by every redraw
};
