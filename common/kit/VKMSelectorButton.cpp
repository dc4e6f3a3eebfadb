/*
 * Paints a tinted arrow over an ordinary pop-up button. awakeFromNib loads the picture and binds
 * the tint, so the colour object has to be set before it runs; until both picture and colour are
 * there, paintEvent leaves the arrow out.
 */
#include "common/kit/VKMSelectorButton.h"

#include "common/kit/VKMImageTools.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/gui/Painter.h"

#include <QMouseEvent>

VKMSelectorButton::VKMSelectorButton(QWidget* parent) : tv::PopUpButton(parent) {}

VKMSelectorButton::~VKMSelectorButton() { tv::unbind(this, "colorArrow"); }

void VKMSelectorButton::awakeFromNib() {
  if (colorObject_) tv::bind(this, "colorArrow", colorObject_, "windowTitleLabelColor");
  const tv::Bundle* bundle = tv::Bundle::bundleForClass(metaObject());
  if (bundle) imageArrow_ = VKMImageTools::imageNamed(QStringLiteral("picot_popup.pdf"), bundle->resourcePath());
}

void VKMSelectorButton::setColorArrow(const QColor& color) {
  colorArrow_ = color;
  update();
}

double VKMSelectorButton::arrowAlpha() const {
  const double alpha = colorArrow_.isValid() ? colorArrow_.alphaF() : 1.0;
  // A colour of alpha 0.85 is drawn at 0.65 while pressed.
  return highlighted_ ? alpha - 0.2 : alpha;
}

void VKMSelectorButton::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

void VKMSelectorButton::paintEvent(QPaintEvent* event) {
  tv::PopUpButton::paintEvent(event);
  if (imageArrow_.isNull() || !colorArrow_.isValid()) return;
  const tv::Image tinted = VKMImageTools::tintedImageWithColor(imageArrow_, colorArrow_, float(arrowAlpha()));
  const QSizeF size = imageArrow_.size();
  // Leaves 1 point free at the right: a picture 8 wide in a button 100 wide starts at 91.
  const double x = width() - size.width() - 1;
  tv::Painter painter(this, height());
  tinted.draw(painter, QRectF(x, 2, size.width(), size.height()));
}

void VKMSelectorButton::mousePressEvent(QMouseEvent* event) {
  // Set before the base class handles the press, so whatever that runs already finds the button
  // highlighted.
  setHighlighted(true);
  tv::PopUpButton::mousePressEvent(event);
}

void VKMSelectorButton::mouseReleaseEvent(QMouseEvent* event) {
  setHighlighted(false);
  tv::PopUpButton::mouseReleaseEvent(event);
}
