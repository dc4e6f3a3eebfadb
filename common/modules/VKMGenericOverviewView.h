#pragma once
// The base of a module's overview tile: the module's three-letter name at the
// top, one or two value texts, and a ring gauge of `currentValue` (one text) or
// a faint rounded square (no text, or two). The module's values arrive through
// modelData; the subclass sets the texts and the value in updateView and asks
// for a redraw. The tile's own colour object gives its fonts and text colour.
#include "common/kit/VKMColor.h"
#include "common/modules/VKMModelDataSlot.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <memory>

class VKMGenericOverviewView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
 public:
  explicit VKMGenericOverviewView(QWidget* parent = nullptr);
  ~VKMGenericOverviewView() override;

  QString VKMLoc(const QString& key) const;
  // Makes the colour object and binds the text colour to its window title colour.
  Q_INVOKABLE virtual void awakeFromNib();
  Q_INVOKABLE virtual void updateView() {}
  void bindVariables();

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

  VKMColor* colorObject() const { return colorObject_.get(); }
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
  QColor iconColor() const { return iconColor_; }
  // Stores and redraws.
  void setIconColor(const QColor& color);
  QColor outerColor() const { return outerColor_; }
  void setOuterColor(const QColor& color) { outerColor_ = color; }
  // The arc's colour; without one the arc is system blue at alpha 0.9.
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color) { innerColor_ = color; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void drawDisplayname(tv::Painter& painter);
  void drawValueString(tv::Painter& painter);
  void updateBackground(tv::Painter& painter);
  void updateNoGauge(tv::Painter& painter);
  void updateGaugeRing(tv::Painter& painter);

 private:
  static QColor faintLabelColor();

  std::unique_ptr<VKMColor> colorObject_;
  float currentValue_ = 0;
  float currentValue2_ = 0;
  VKMModelDataSlot modelData_;
  QString moduleTrigram_;
  QColor iconColor_;
  QColor outerColor_;
  QColor innerColor_;
  QString stringValue_;
  QString stringValue2_;
};
