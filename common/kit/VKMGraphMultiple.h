/*
 * Keeps the row's common settings beside the list of its graph views, so that graphs made by a
 * rebuild can take over the same colours, type and maxima. The buffers are owned elsewhere and
 * held through a guarded pointer. Set them before the number of graphs, since each view is bound
 * to its buffer while the row is being built.
 */
#pragma once
// A row of history graphs side by side, one per processor core, each drawing
// one buffer of a VKMGraphArraysMultiple. Changing the count or the row's width
// rebuilds the row and resets every history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphArrays.h"
#include "platform/gui/View.h"

#include <QList>
#include <QPointer>

class VKMGraphMultiple : public tv::View {
  Q_OBJECT
  // Properties that bindings and interface files set by name.
  Q_PROPERTY(QColor graphColor READ graphColor WRITE setGraphColor)
  Q_PROPERTY(QColor graphColor2 READ graphColor2 WRITE setGraphColor2)
  Q_PROPERTY(float maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(float maxValue2 READ maxValue2 WRITE setMaxValue2)
  Q_PROPERTY(int graphDefinedType READ graphDefinedType WRITE setGraphDefinedType)
  Q_PROPERTY(bool isMaxValueDynamic READ isMaxValueDynamic WRITE setIsMaxValueDynamic)
  Q_PROPERTY(qint64 numberOfGraphs READ numberOfGraphs WRITE setNumberOfGraphs)
 public:
  explicit VKMGraphMultiple(QWidget* parent = nullptr);
  explicit VKMGraphMultiple(const QRectF& frame, QWidget* parent = nullptr);

  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject) { colorObject_ = colorObject; }
  VKMGraphArraysMultiple* graphObject() const { return graphObject_; }
  // Only stores the pointer; graphs already built are bound to the new buffers at the next
  // setNumberOfGraphs.
  void setGraphObject(VKMGraphArraysMultiple* buffers) { graphObject_ = buffers; }
  const QList<VKMGraph*>& unitGraphViews() const { return unitGraphViews_; }

  Q_INVOKABLE void awakeFromNib();
  // Rebuilds even when the count is unchanged, which layout relies on after a width change.
  Q_INVOKABLE void setNumberOfGraphs(qint64 count);
  qint64 numberOfGraphs() const { return numberOfGraphs_; }
  void setGraphColor(const QColor& color);
  void setGraphColor2(const QColor& color);
  void setGraphDefinedType(int type);
  void setIsMaxValueDynamic(bool dynamic);
  void setMaxValue(float value);
  void setMaxValue2(float value);
  QColor graphColor() const { return graphColor_; }
  QColor graphColor2() const { return graphColor2_; }
  int graphDefinedType() const { return graphDefinedType_; }
  bool isMaxValueDynamic() const { return isMaxValueDynamic_; }
  float maxValue() const { return maxValue_; }
  float maxValue2() const { return maxValue2_; }
  // Changes one graph and leaves the common maximum alone, so the next rebuild puts the common
  // value back. An index outside the row is ignored.
  void maxValue(float value, qint64 index);
  void maxValue2(float value, qint64 index);
  void reLayoutGraph();
  void layout() override;
  void setNeedsDisplay(bool needs) override;

  bool isGraphAlreadyBuiltOnce() const { return isGraphAlreadyBuiltOnce_; }
  bool isReconfiguring() const { return isReconfiguring_; }
  qint64 gutGapBetweenGraphs() const { return gutGapBetweenGraphs_; }
  float lastBoundsWidth() const { return lastBoundsWidth_; }

 private:
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGraphArraysMultiple> graphObject_;
  // Left to right, entry i drawing buffer i. The views are children of this one and are deleted as
  // such.
  QList<VKMGraph*> unitGraphViews_;
  bool isGraphAlreadyBuiltOnce_ = false;
  // True while setNumberOfGraphs swaps the views; the indexed maxima are dropped meanwhile.
  bool isReconfiguring_ = false;
  qint64 gutGapBetweenGraphs_ = 0;
  // The width at the last placement, which layout compares with the current one to decide on a
  // rebuild.
  float lastBoundsWidth_ = 0;
  bool isMaxValueDynamic_ = false;
  int graphDefinedType_ = 0;
  float maxValue_ = 0;
  float maxValue2_ = 0;
  QColor graphColor_;
  QColor graphColor2_;
  qint64 numberOfGraphs_ = 0;
};
