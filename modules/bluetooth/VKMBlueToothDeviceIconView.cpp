/*
 * Keeps a source glyph and a tinted copy of it, and draws the copy scaled to the view's width. A
 * new icon type, a new image and a new colour all lead to setBtIconColor, which makes the copy
 * once both a valid colour and an image are present. Until then drawRect paints nothing.
 */
#include "modules/bluetooth/VKMBlueToothDeviceIconView.h"

#include "common/kit/VKMImageTools.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Color.h"

#include <cmath>

TV_REGISTER_CLASS(VKMBlueToothDeviceIconView)

VKMBlueToothDeviceIconView::VKMBlueToothDeviceIconView(QWidget* parent) : tv::View(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VKMBlueToothDeviceIconView::setIconIdentifier(qint64 type) {
  if (type == iconIdentifier_) return;
  iconIdentifier_ = type;
  // Dropped first, so the previous type's glyph does not stay on screen when there is no valid
  // colour yet to tint the new one.
  coloredImage_ = tv::Image();
  setImage(VKMBluetoothIcons::iconForDeviceType(int(type)));
}

void VKMBlueToothDeviceIconView::setImage(const tv::Image& image) {
  image_ = image;
  const QColor color = btIconColor_;
  btIconColor_ = QColor();  // re-apply, even the same colour
  setBtIconColor(color);
  setNeedsDisplay(true);
}

void VKMBlueToothDeviceIconView::setBtIconColor(const QColor& color) {
  if (color == btIconColor_ && !coloredImage_.isNull()) return;
  btIconColor_ = color;
  if (color.isValid() && !image_.isNull()) {
    coloredImage_ = VKMImageTools::tintedImageWithColor(image_, color);
    setNeedsDisplay(true);
  }
}

QRectF VKMBlueToothDeviceIconView::glyphRect(const QRectF& bounds, const QSizeF& size) {
  if (size.width() <= 0 || size.height() <= 0) return {};
  const double width = bounds.width();
  // With bounds of 18 by 22 and an image of 20 by 25 the height is 22.5, so y runs from -0.25 to
  // 22.25 and rounds outwards to -1 and 23; after the shift the result is (1, 0, 18, 24).
  const double height = width * size.height() / size.width();
  QRectF r(bounds.x(), bounds.center().y() - height / 2, width, height);
  const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
  r = QRectF(x0, y0, std::ceil(r.right()) - x0, std::ceil(r.bottom()) - y0);
  return r.translated(1, 1);
}

void VKMBlueToothDeviceIconView::drawRect(tv::Painter& painter, const QRectF&) {
  if (coloredImage_.isNull()) return;
  const QRectF r = glyphRect(bounds(), coloredImage_.size());
  if (r.isEmpty()) return;
  // The glyph and its recolouring in a layer, then the layer onto the view.
  VKMImageTools::drawRecoloured(painter, bounds().size(), tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1")),
                                layer_, [&](tv::Painter& lp) { coloredImage_.draw(lp, r); });
}
