#pragma once
// Image services the system's views share: tinting an image with a theme
// colour, drawing a three-part image over a base image, and loading an image
// resource of a bundle by file name. Tinting and composing render into a
// bitmap of twice the image's point size (whole pixels, truncated), so results
// stay sharp at 2x; the result keeps the receiver's point size.
#include "platform/gui/Image.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>

namespace tv {
class Painter;
}

class VKMImageTools {
 public:
  static tv::Image tintedImageWithColor(const tv::Image& image, const QColor& color);
  static tv::Image tintedImageWithColor(const tv::Image& image, const QColor& color, float alpha);
  // The image's shape at `alpha`, painted in `color` (whose own alpha is ignored).
  static tv::Image tintedImageWithColor2(const tv::Image& image, const QColor& color, float alpha);

  // Runs `draw` into a transparent layer of `size` points at the painter's
  // pixel scale, paints `ink` (made opaque) over what it drew (source-atop)
  // and puts the layer onto `painter` at the origin: only the drawn pixels
  // take the colour, never what lies behind. `layer` is the caller's buffer,
  // reused while its size fits.
  static void drawRecoloured(tv::Painter& painter, const QSizeF& size, const QColor& ink, QImage& layer,
                             const std::function<void(tv::Painter&)>& draw);

  // `rect` is in pixels of the doubled bitmap, y up; the caps keep their
  // natural size in those units.
  static tv::Image composeWithTreePartImageInRect(const tv::Image& image, const QRectF& rect, const tv::Image& left,
                                                  const tv::Image& middle, const tv::Image& right, bool isVertical);
  static tv::Image composeWithTreePartImageInRect(const tv::Image& image, const QRectF& rect, const tv::Image& left,
                                                  const tv::Image& middle, const tv::Image& right);
  static tv::Image composeWithVerticalTreePartImageInRect(const tv::Image& image, const QRectF& rect,
                                                          const tv::Image& left, const tv::Image& middle,
                                                          const tv::Image& right);

  // The image file `name` ("picot_popup.pdf") among the resources in
  // `resourcesDir`: base name and extension name the resource and its type;
  // vector art named as PDF ships as SVG of the same base name. Null when missing.
  static tv::Image imageNamed(const QString& name, const QString& resourcesDir);
};
