#pragma once
// The base of a module's overview tile: the module's values arrive through
// modelData, the subclass sets the texts and the gauge value in updateView.
// (The tile's drawing and colour object are built apart.)
#include "common/modules/VKMModelDataSlot.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class VKMGenericOverviewView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  explicit VKMGenericOverviewView(QWidget* parent = nullptr) : QWidget(parent) {}

  QString VKMLoc(const QString& key) const;
  Q_INVOKABLE virtual void awakeFromNib() {}
  Q_INVOKABLE virtual void updateView() {}

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

  float currentValue() const { return currentValue_; }
  void setCurrentValue(float v) { currentValue_ = v; }
  float currentValue2() const { return currentValue2_; }
  void setCurrentValue2(float v) { currentValue2_ = v; }
  QString moduleTrigram() const { return moduleTrigram_; }
  void setModuleTrigram(const QString& v) { moduleTrigram_ = v; }
  QString stringValue() const { return stringValue_; }
  void setStringValue(const QString& v) { stringValue_ = v; }
  QString stringValue2() const { return stringValue2_; }
  void setStringValue2(const QString& v) { stringValue2_ = v; }

 private:
  float currentValue_ = 0;
  float currentValue2_ = 0;
  VKMModelDataSlot modelData_;
  QString moduleTrigram_;
  QString stringValue_;
  QString stringValue2_;
};
