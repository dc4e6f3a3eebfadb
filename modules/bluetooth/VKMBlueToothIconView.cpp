/*
 * Tints the status-bar glyph and draws it slightly wider than the view. awakeFromNib supplies the
 * image and setBtIconColor the colour, in either order; whichever comes second produces the tinted
 * copy. drawRect does the base class's drawing first and adds the glyph only once that copy
 * exists.
 */
#include "modules/bluetooth/VKMBlueToothIconView.h"

#include "common/kit/VKMImageTools.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Color.h"

#include <cmath>

TV_REGISTER_CLASS(VKMBlueToothIconView)

VKMBlueToothIconView::VKMBlueToothIconView(QWidget* parent) : tv::View(parent) {}

void VKMBlueToothIconView::awakeFromNib() { setImage(VKMBluetoothIcons::iconForModuleStatusBar()); }

void VKMBlueToothIconView::setImage(const tv::Image& image) {
  image_ = image;
  // Passing the current colour back in is enough to tint the new image, since setBtIconColor has
  // no shortcut for an unchanged colour.
  setBtIconColor(btIconColor_);
  setNeedsDisplay(true);
}

void VKMBlueToothIconView::setBtIconColor(const QColor& color) {
  btIconColor_ = color;
  if (color.isValid() && !image_.isNull()) {
    coloredImage_ = VKMImageTools::tintedImageWithColor(image_, color);
    setNeedsDisplay(true);
  }
}

QRectF VKMBlueToothIconView::glyphRect(const QRectF& bounds, const QSizeF& size) {
  if (size.width() <= 0 || size.height() <= 0) return {};
  const float aspect = float(size.width()) / float(size.height());
  // The extra 4 points reach 2 past each side. For bounds of 18 by 22 and a square image, the
  // glyph is 22 by 22 at (-2, 0), and the final shift moves it to (-3, 1).
  const double width = bounds.width() + 4;
  const double height = width / aspect;
  QRectF r(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
  // Integral, as the platform makes it: the smallest whole rectangle around it.
  const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
  r = QRectF(x0, y0, std::ceil(r.right()) - x0, std::ceil(r.bottom()) - y0);
  return r.translated(-1, 1);
}

void VKMBlueToothIconView::drawRect(tv::Painter& painter, const QRectF& dirtyRect) {
  tv::View::drawRect(painter, dirtyRect);
  if (coloredImage_.isNull()) return;
  const QRectF r = glyphRect(bounds(), coloredImage_.size());
  // An image without width or height gives an empty rectangle, so no layer is prepared for it.
  if (r.isEmpty()) return;
  // Recoloured in a layer of its own: source-atop on the view itself would
  // paint whatever lies behind it, such as the status item's highlight.
  VKMImageTools::drawRecoloured(painter, bounds().size(), tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1")),
                                layer_, [&](tv::Painter& lp) {
                                  lp.qt().setRenderHint(QPainter::Antialiasing);
                                  coloredImage_.draw(lp, r);
                                });
}
