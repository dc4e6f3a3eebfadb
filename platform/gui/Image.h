#pragma once
// Images with a size in points: bitmaps at one or more scales (a PNG's
// "@2x" sibling is its 2x representation) or vector images (SVG), drawn upright
// in y-up coordinates. Copies share their data.
#include "platform/gui/Painter.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace tv {

class Image {
 public:
  Image() = default;
  // Reads a PNG (with its "@2x" sibling when present), an SVG or any bitmap
  // format Qt reads. A null image when the file cannot be read.
  static Image fromFile(const QString& path);
  // A bitmap whose point size is its pixel size divided by `scale`.
  static Image fromBitmap(const QImage& bitmap, double scale = 1.0);
  static Image fromSvgData(const QByteArray& svg);

  // The path of a resource `name` of `type` in a Resources folder: the file
  // name.type; for type "pdf" the vector artwork ships as name.svg and is found
  // by the same name. Empty when missing.
  static QString pathForResource(const QString& resourcesDir, const QString& name, const QString& type);

  bool isNull() const { return !d_; }
  QSizeF size() const;
  void setSize(const QSizeF& size);
  bool isVector() const;
  // A template image is a mask: views that honour it draw its alpha in their
  // foreground colour. A mark of this copy only, not of copies made before.
  bool isTemplate() const { return template_; }
  void setTemplate(bool isTemplate) { template_ = isTemplate; }

  // The image as pixels at `scale` pixels per point (the best bitmap, or the
  // vector art rendered; the last rendering is cached).
  QImage bitmap(double scale) const;
  // The scale of the sharpest bitmap representation (0 for vector images).
  double bestScale() const;

  // Draws into `rect` (y-up) at `fraction` opacity with `mode`.
  void draw(Painter& painter, const QRectF& rect, double fraction = 1.0,
            QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver) const;

 private:
  struct Data;
  std::shared_ptr<Data> d_;
  bool template_ = false;
};

// The three-part drawing: `start` and `end` caps at their natural size at the
// two ends of `frame` (left and right, or top and bottom when vertical), and
// `center` stretched over the space between them, all across the frame's full
// height (or width). y-up coordinates.
void drawThreePartImage(Painter& painter, const QRectF& frame, const Image& start, const Image& center,
                        const Image& end, bool vertical,
                        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, double fraction = 1.0);

// The smallest rectangle holding every pixel that is not fully transparent;
// empty when there is none. In the image's own pixels.
QRect visibleBounds(const QImage& image);

}  // namespace tv
