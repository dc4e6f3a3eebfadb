#pragma once
// A row of gauges, one per processor core, 1 point apart. Settings given to
// the row are stored and forwarded to every gauge; a rebuild of a row that
// already had gauges applies them again, the first build does not.
#include "common/kit/VKMGaugeview.h"

#include <QList>

class VKMGaugeViewMultiple : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 numberOfGauges READ numberOfGauges WRITE setNumberOfGauges)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(QColor innerColor2 READ innerColor2 WRITE setInnerColor2)
  Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor)
  Q_PROPERTY(int gaugeDefinedType READ gaugeDefinedType WRITE setGaugeDefinedType)
  Q_PROPERTY(int graphDefinedType READ graphDefinedType WRITE setGraphDefinedType)
  Q_PROPERTY(bool isMaxValueDynamic READ isMaxValueDynamic WRITE setIsMaxValueDynamic)
 public:
  explicit VKMGaugeViewMultiple(QWidget* parent = nullptr);
  explicit VKMGaugeViewMultiple(const QRectF& frame, QWidget* parent = nullptr);

  static QStringList gaugeListAvailable() { return VKMGaugeview::gaugeListAvailable(); }

  qint64 numberOfGauges() const { return numberOfGauges_; }
  void setNumberOfGauges(qint64 count);
  const QList<VKMGaugeview*>& unitGaugeViews() const { return unitGaugeViews_; }

  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  QColor innerColor2() const { return innerColor2_; }
  void setInnerColor2(const QColor& color);
  QColor outerColor() const { return outerColor_; }
  void setOuterColor(const QColor& color);
  int gaugeDefinedType() const { return gaugeDefinedType_; }
  void setGaugeDefinedType(int type);
  int graphDefinedType() const { return graphDefinedType_; }
  void setGraphDefinedType(int type);
  bool isMaxValueDynamic() const { return isMaxValueDynamic_; }
  void setIsMaxValueDynamic(bool dynamic);

  // One gauge; ignored for an index outside the row (and, for values, while
  // the row is being rebuilt).
  void innerColor(const QColor& color, qint64 index);
  void currentValue(float value, qint64 index);
  void currentValue2(float value, qint64 index);
  void maxValue(float value, qint64 index);
  void maxValue2(float value, qint64 index);

  void reLayoutGauge();
  bool isGaugeAlreadyBuiltOnce() const { return isGaugeAlreadyBuiltOnce_; }
  bool isReconfiguring() const { return isReconfiguring_; }

 private:
  VKMGaugeview* gaugeAt(qint64 index, bool value) const;

  qint64 numberOfGauges_ = 0;
  QList<VKMGaugeview*> unitGaugeViews_;
  QColor innerColor_;
  QColor innerColor2_;
  QColor outerColor_;
  int gaugeDefinedType_ = 0;
  int graphDefinedType_ = 0;
  bool isMaxValueDynamic_ = false;
  bool isGaugeAlreadyBuiltOnce_ = false;
  bool isReconfiguring_ = false;
};
