/*
 * Draws one image scaled to the view's width and, when a tint applies, recolours it. Both setters
 * store their value and call update(), so the change shows at the next repaint. Each repaint asks
 * imageRect for the target, then either draws the image directly or composes it in layer_ first.
 * The direct path is taken when isPostBS_ is false or the named colour is invalid.
 */
#include "app/core/VKMDefaultIconView.h"

#include <QPainter>
#include <cmath>

#include "common/modules/YROSVersion.h"
#include "platform/gui/Color.h"

VKMDefaultIconView::VKMDefaultIconView(const QRectF& frame, QWidget* parent)
    : tv::View(frame, parent), isPostBS_(YROSVersion::OSVersion() > 15) {}

void VKMDefaultIconView::setImage(const tv::Image& image) {
  image_ = image;
  update();
}

void VKMDefaultIconView::setIsPostBS(bool postBS) {
  isPostBS_ = postBS;
  update();
}

QRectF VKMDefaultIconView::imageRect() const {
  const QSizeF size = image_.isNull() ? QSizeF() : image_.size();
  // A zero side would spoil the ratio below, so the result is empty and drawRect paints nothing.
  if (size.width() == 0 || size.height() == 0) return {};
  const QRectF b = bounds();
  const double width = b.width() - 4;
  const double height = width / double(float(size.width() / size.height()));
  const double x = (b.width() - width) * 0.5;
  const double y = (b.height() - height) * 0.5 - 1;
  // Rounding outward keeps the whole image inside: a 20 by 16 image in a 22 by 22 view gives
  // height 14.4 and y 2.8, hence the rectangle 2, 2, 18, 16.
  const double left = std::floor(x), bottom = std::floor(y);
  return QRectF(left, bottom, std::ceil(x + width) - left, std::ceil(y + height) - bottom);
}

void VKMDefaultIconView::drawRect(tv::Painter& painter, const QRectF&) {
  const QRectF r = imageRect();
  if (r.isEmpty()) return;
  const QColor tint = isPostBS_ ? tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1")) : QColor();
  if (!tint.isValid()) {
    image_.draw(painter, r);
    return;
  }
  // The tint goes over the pictogram only, not over what the item draws under it.
  const qreal ratio = painter.qt().device() ? painter.qt().device()->devicePixelRatioF() : 1.0;
  const QSize px(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
  // The buffer is reused until the pixel size changes, so it must be cleared before each drawing.
  if (layer_.size() != px) layer_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
  layer_.setDevicePixelRatio(ratio);
  layer_.fill(Qt::transparent);
  {
    QPainter qp(&layer_);
    qp.setRenderHint(QPainter::Antialiasing);
    qp.setRenderHint(QPainter::SmoothPixmapTransform);
    tv::Painter p(&qp, height());
    image_.draw(p, r);
    QColor opaque = tint.toRgb();
    opaque.setAlphaF(1.0f);
    // SourceAtop keeps the layer's alpha, so the fill colours only the image's own pixels.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(bounds(), opaque);
  }
  painter.drawImage(layer_, bounds());
}
