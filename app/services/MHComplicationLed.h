#pragma once
// The status LED of the backup pane: a small disc, green (0), orange (1), red
// (2) or unlit (3). Setting 3 changes no fill: a lit LED keeps its colour.
// Main thread only.
#include "app/services/MHComplicationLedLayer.h"

#include <QRectF>
#include <memory>

#include "platform/gui/View.h"

class MHComplicationLed : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 ledcolor READ ledcolor WRITE setLedcolor)
 public:
  explicit MHComplicationLed(QWidget* parent = nullptr);
  ~MHComplicationLed() override;

  qint64 ledcolor() const { return ledcolor_; }
  // A new value only: the same colour again changes nothing.
  Q_INVOKABLE void setLedcolor(qint64 color);
  bool isStatic() const { return isStatic_; }
  void setIsStatic(bool value) { isStatic_ = value; }

  Q_INVOKABLE void resizeSubLayer();
  void updateIconLayer();
  void updateView();
  void refreshLayer() { forceLedColorChange(); }
  // Sends the current colour to the layer again, even though it did not change.
  Q_INVOKABLE void forceLedColorChange();
  void removeCustomControl() { removeCustomControlLayer(); }
  void removeCustomControlLayer();
  void updateComplication() {}
  // The bounds, 9 points high, 5 points below the top edge (y-up).
  QRectF targetLedLayerRect() const;

  // The layer, created on demand by resizeSubLayer; null before or after removal.
  MHComplicationLedLayer* ledLayer() const { return ledLayer_.get(); }

  void setFrame(const QRectF& frame) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<MHComplicationLedLayer> ledLayer_;
  qint64 ledcolor_ = 3;
  bool isStatic_ = false;
};
