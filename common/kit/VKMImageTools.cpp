/*
 * Renders images off screen and hands back new ones, leaving the image passed in as it was.
 * Tinting and composing share one path: doubledBitmap makes a clear canvas, a painter working in
 * its pixels fills it, and wrap turns it into an image of the original point size. Recolouring
 * instead paints through a layer the caller keeps, and puts the result straight onto the caller's
 * painter.
 */
#include "common/kit/VKMImageTools.h"

#include "platform/gui/Painter.h"

#include <algorithm>
#include <cmath>

namespace {
// The doubled bitmap of an image's point size, clear.
QImage doubledBitmap(const tv::Image& image) {
  // A size that truncates to zero pixels gives a null bitmap, which the callers check for before
  // painting.
  const QSizeF s = image.size();
  QImage bitmap(int(s.width() * 2.0), int(s.height() * 2.0), QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  return bitmap;
}

// Truncation to whole pixels can lose a fraction: 15.3 points become 30 pixels, which is 15 points
// at 2x. Setting the receiver's size restores the 15.3.
tv::Image wrap(const QImage& bitmap, const tv::Image& receiver) {
  tv::Image out = tv::Image::fromBitmap(bitmap, 2.0);
  out.setSize(receiver.size());
  return out;
}
}  // namespace

void VKMImageTools::drawRecoloured(tv::Painter& painter, const QSizeF& size, const QColor& ink, QImage& layer,
                                   const std::function<void(tv::Painter&)>& draw) {
  if (size.isEmpty()) return;
  const double scale = std::max(1.0, painter.pixelScale());
  // Rounding up keeps a partly covered edge pixel: 10.5 by 8 points at scale 1.5 need 16 by 12
  // pixels.
  const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
  if (layer.size() != pixels) layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(scale);
  // A reused layer still holds the previous drawing, and a new QImage starts uninitialised, so
  // both are cleared.
  layer.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the layer is drawn onto the target.
    tv::Painter lp(&layer, size.height());
    lp.qt().setRenderHint(QPainter::SmoothPixmapTransform);
    draw(lp);
    QColor opaque = ink;
    opaque.setAlphaF(1.0f);
    // Source-atop keeps the alpha already in the layer, so soft edges stay soft and clear pixels
    // stay clear.
    lp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    lp.fillRect(QRectF(QPointF(0, 0), size), opaque);
  }
  painter.drawImage(layer, QRectF(QPointF(0, 0), size));
}

tv::Image VKMImageTools::tintedImageWithColor(const tv::Image& image, const QColor& color) {
  return tintedImageWithColor2(image, color, 1.0f);
}

tv::Image VKMImageTools::tintedImageWithColor(const tv::Image& image, const QColor& color, float alpha) {
  return tintedImageWithColor2(image, color, alpha);
}

tv::Image VKMImageTools::tintedImageWithColor2(const tv::Image& image, const QColor& color, float alpha) {
  if (image.isNull()) return {};
  QImage bitmap = doubledBitmap(image);
  if (bitmap.isNull()) return {};
  // An invalid colour tints black. The colour is made opaque so that none of the image's own
  // colours show through; `alpha` acts through the drawn image instead.
  QColor opaque = color.isValid() ? color.toRgb() : QColor(0, 0, 0);
  opaque.setAlphaF(1.0f);
  {
    tv::Painter p(&bitmap, bitmap.height());
    const QRectF all(0, 0, bitmap.width(), bitmap.height());
    image.draw(p, all, alpha);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(all, opaque);
  }
  return wrap(bitmap, image);
}

tv::Image VKMImageTools::composeWithTreePartImageInRect(const tv::Image& image, const QRectF& rect,
                                                        const tv::Image& left, const tv::Image& middle,
                                                        const tv::Image& right, bool isVertical) {
  if (image.isNull()) return {};
  QImage bitmap = doubledBitmap(image);
  if (bitmap.isNull()) return {};
  {
    tv::Painter p(&bitmap, bitmap.height());
    image.draw(p, QRectF(0, 0, bitmap.width(), bitmap.height()));
    tv::drawThreePartImage(p, rect, left, middle, right, isVertical);
  }
  return wrap(bitmap, image);
}

tv::Image VKMImageTools::composeWithTreePartImageInRect(const tv::Image& image, const QRectF& rect,
                                                        const tv::Image& left, const tv::Image& middle,
                                                        const tv::Image& right) {
  return composeWithTreePartImageInRect(image, rect, left, middle, right, false);
}

tv::Image VKMImageTools::composeWithVerticalTreePartImageInRect(const tv::Image& image, const QRectF& rect,
                                                                const tv::Image& left, const tv::Image& middle,
                                                                const tv::Image& right) {
  return composeWithTreePartImageInRect(image, rect, left, middle, right, true);
}

tv::Image VKMImageTools::imageNamed(const QString& name, const QString& resourcesDir) {
  // Splits at the last dot, so "a.b.pdf" gives "a.b" and "pdf". A name whose only dot comes first
  // is kept whole, with no type.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString type = dot > 0 ? name.mid(dot + 1) : QString();
  const QString path = tv::Image::pathForResource(resourcesDir, base, type);
  return path.isEmpty() ? tv::Image() : tv::Image::fromFile(path);
}
