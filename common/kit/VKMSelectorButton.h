#pragma once
// A pop-up button that draws its own arrow at its right edge, tinted with the
// colour object's window title colour (0.2 more transparent while pressed).
#include "common/kit/VKMColor.h"
#include "platform/gui/Image.h"
#include "platform/gui/PopUpButton.h"

#include <QColor>
#include <QPointer>

class VKMSelectorButton : public tv::PopUpButton {
  Q_OBJECT
  Q_PROPERTY(QColor colorArrow READ colorArrow WRITE setColorArrow)
 public:
  explicit VKMSelectorButton(QWidget* parent = nullptr);
  ~VKMSelectorButton() override;

  // Binds the arrow colour and loads the arrow picture "picot_popup.pdf" from
  // the bundle of the button's class.
  Q_INVOKABLE void awakeFromNib();

  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* colorObject) { colorObject_ = colorObject; }
  QColor colorArrow() const { return colorArrow_; }
  void setColorArrow(const QColor& color);
  tv::Image imageArrow() const { return imageArrow_; }
  void setImageArrow(const tv::Image& image) { imageArrow_ = image; }
  // The alpha the arrow is drawn at.
  double arrowAlpha() const;
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<VKMColor> colorObject_;
  tv::Image imageArrow_;
  QColor colorArrow_;
  bool highlighted_ = false;
};
