/*
 * Loads bitmaps and SVG art, gives them a size in points and paints them at the sharpness the
 * target needs. The factories build a shared data block; a null image is one without it. Drawing
 * works out the pixels needed per point, asks for a matching bitmap or vector rendering, and
 * stretches that over the target rectangle. The three-part drawing composes such draws, and the
 * bounds scan works on plain pixels alone.
 */
#include "platform/gui/Image.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tv {

// Shared by the copies of an Image. A block holds either bitmaps or a renderer; the mutable pair
// is the cache that the const bitmap() fills for vector art.
struct Image::Data {
  QSizeF size;
  std::vector<std::pair<double, QImage>> bitmaps;  // scale, pixels
  std::shared_ptr<QSvgRenderer> svg;
  mutable QImage rendered;  // last vector rendering
  mutable QSize renderedPixels;
};

namespace {
QImage readBitmap(const QString& path) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) return image;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return image;
}
}  // namespace

// The result is null for a null bitmap or a scale of zero or less. 64 pixels at scale 2 make 32
// points.
Image Image::fromBitmap(const QImage& bitmap, double scale) {
  if (bitmap.isNull() || scale <= 0) return {};
  Image img;
  img.d_ = std::make_shared<Data>();
  QImage px = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                  ? bitmap
                  : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The scale is kept beside the pixels, so the bitmap's own ratio is reset to keep it from being
  // counted twice. The caller's image keeps its ratio, since QImage detaches on write.
  px.setDevicePixelRatio(1.0);
  img.d_->size = QSizeF(px.width() / scale, px.height() / scale);
  img.d_->bitmaps.emplace_back(scale, px);
  return img;
}

Image Image::fromSvgData(const QByteArray& svg) {
  auto renderer = std::make_shared<QSvgRenderer>(svg);
  if (!renderer->isValid()) return {};
  Image img;
  img.d_ = std::make_shared<Data>();
  const QRectF box = renderer->viewBoxF();
  // Art without a usable view box falls back to the renderer's default size.
  img.d_->size = box.isEmpty() ? QSizeF(renderer->defaultSize()) : box.size();
  img.d_->svg = std::move(renderer);
  return img;
}

Image Image::fromFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  if (info.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return fromSvgData(f.readAll());
  }
  const QImage base = readBitmap(path);
  if (base.isNull()) return {};
  Image img = fromBitmap(base, 1.0);
  const QString retina =
      info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
  // The point size stays that of the plain file; the sibling only adds sharper pixels. The new
  // image has no other copies yet, so its data can be extended in place.
  if (!info.completeBaseName().endsWith(QLatin1String("@2x")) && QFileInfo(retina).isFile()) {
    const QImage hi = readBitmap(retina);
    if (!hi.isNull()) img.d_->bitmaps.emplace_back(2.0, hi);
  } else if (info.completeBaseName().endsWith(QLatin1String("@2x"))) {
    // A file that is itself named "@2x" is read as the double-scale version: 64 pixels wide means
    // 32 points.
    img = fromBitmap(base, 2.0);
  }
  return img;
}

QString Image::pathForResource(const QString& resourcesDir, const QString& name, const QString& type) {
  if (resourcesDir.isEmpty() || name.isEmpty()) return {};
  const QString base = resourcesDir + QLatin1Char('/') + name;
  // With an empty type the name is taken as it is, so it may carry its own extension.
  const QString exact = type.isEmpty() ? base : base + QLatin1Char('.') + type;
  if (QFileInfo(exact).isFile()) return exact;
  // Reached only when no file has the exact name, so a real PDF wins over the SVG.
  if (type.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
    const QString svg = base + QStringLiteral(".svg");
    if (QFileInfo(svg).isFile()) return svg;
  }
  return {};
}

QSizeF Image::size() const { return d_ ? d_->size : QSizeF(); }

void Image::setSize(const QSizeF& size) {
  if (!d_) return;
  // The data is cloned before the change, so copies made earlier keep their size. Only the point
  // size changes; the pixels stay, and draw() works out its scale from the new size.
  auto copy = std::make_shared<Data>(*d_);
  copy->size = size;
  copy->rendered = QImage();
  copy->renderedPixels = QSize();
  d_ = std::move(copy);
}

bool Image::isVector() const { return d_ && d_->svg; }

double Image::bestScale() const {
  if (!d_ || d_->svg) return 0;
  double best = 0;
  for (const auto& [scale, px] : d_->bitmaps) best = std::max(best, scale);
  return best;
}

QImage Image::bitmap(double scale) const {
  if (!d_) return {};
  if (d_->svg) {
    // Sizes round up so that no part of a point is lost, and never fall below one pixel. The small
    // subtraction keeps floating-point noise, such as 20.0000000001, from adding a pixel.
    const QSize px(std::max(1, int(std::ceil(d_->size.width() * scale - 1e-6))),
                   std::max(1, int(std::ceil(d_->size.height() * scale - 1e-6))));
    // One rendering is cached, keyed by its pixel size; asking for another size replaces it.
    if (d_->renderedPixels != px) {
      QImage out(px, QImage::Format_ARGB32_Premultiplied);
      out.fill(Qt::transparent);
      QPainter p(&out);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      d_->svg->render(&p, QRectF(QPointF(0, 0), QSizeF(px)));
      p.end();
      d_->rendered = out;
      d_->renderedPixels = px;
    }
    return d_->rendered;
  }
  // The smallest bitmap at least as sharp as asked, else the sharpest.
  const QImage* atLeast = nullptr;
  const QImage* sharpest = nullptr;
  double atLeastScale = 0, sharpestScale = 0;
  for (const auto& [s, px] : d_->bitmaps) {
    // With bitmaps at 1 and 2, asking for 1.5 gives the one at 2, asking for 1 the one at 1, and
    // asking for 3 falls back to the sharpest, 2. The tolerance lets a scale that is off by
    // rounding still match.
    if (s + 1e-9 >= scale && (!atLeast || s < atLeastScale)) {
      atLeast = &px;
      atLeastScale = s;
    }
    if (!sharpest || s > sharpestScale) {
      sharpest = &px;
      sharpestScale = s;
    }
  }
  const QImage* pick = atLeast ? atLeast : sharpest;
  return pick ? *pick : QImage();
}

void Image::draw(Painter& painter, const QRectF& rect, double fraction, QPainter::CompositionMode mode) const {
  if (!d_ || rect.isEmpty() || fraction <= 0) return;
  // Stretching needs more pixels per point: an image 16 points wide drawn 32 wide, at 2 pixels per
  // point, asks for scale 4. Only the width counts here.
  const double perPoint = d_->size.width() > 0 ? rect.width() / d_->size.width() : 1.0;
  const QImage px = bitmap(painter.pixelScale() * perPoint);
  QPainter& q = painter.qt();
  const double oldOpacity = q.opacity();
  const auto oldMode = q.compositionMode();
  // The fraction multiplies the opacity already set, and both painter settings are put back
  // afterwards.
  q.setOpacity(oldOpacity * fraction);
  q.setCompositionMode(mode);
  painter.drawImage(px, rect);
  q.setCompositionMode(oldMode);
  q.setOpacity(oldOpacity);
}

void drawThreePartImage(Painter& painter, const QRectF& frame, const Image& start, const Image& center,
                        const Image& end, bool vertical, QPainter::CompositionMode mode, double fraction) {
  if (frame.isEmpty()) return;
  if (!vertical) {
    const double sw = start.isNull() ? 0 : start.size().width();
    const double ew = end.isNull() ? 0 : end.size().width();
    // A frame 100 wide with caps of 10 and 20 leaves 70 for the centre. Caps are not shrunk: when
    // they fill the frame or more, the centre is left out.
    const double mid = std::max(0.0, frame.width() - sw - ew);
    if (!start.isNull()) start.draw(painter, QRectF(frame.left(), frame.top(), sw, frame.height()), fraction, mode);
    if (!center.isNull() && mid > 0)
      center.draw(painter, QRectF(frame.left() + sw, frame.top(), mid, frame.height()), fraction, mode);
    if (!end.isNull()) end.draw(painter, QRectF(frame.right() - ew, frame.top(), ew, frame.height()), fraction, mode);
  } else {
    // y-up: the start cap is the top one.
    const double sh = start.isNull() ? 0 : start.size().height();
    const double eh = end.isNull() ? 0 : end.size().height();
    const double mid = std::max(0.0, frame.height() - sh - eh);
    // QRectF's bottom() is the larger y, which is the visible top in y-up coordinates. In a frame
    // from 0 to 100 with caps of 10 and 20, the start covers 90 to 100, the centre 20 to 90 and
    // the end 0 to 20.
    if (!start.isNull())
      start.draw(painter, QRectF(frame.left(), frame.bottom() - sh, frame.width(), sh), fraction, mode);
    if (!center.isNull() && mid > 0)
      center.draw(painter, QRectF(frame.left(), frame.top() + eh, frame.width(), mid), fraction, mode);
    if (!end.isNull()) end.draw(painter, QRectF(frame.left(), frame.top(), frame.width(), eh), fraction, mode);
  }
}

QRect visibleBounds(const QImage& source) {
  const QImage image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The bounds start inside out, so the first visible pixel sets all four, and a right edge still
  // at -1 means none was found.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // This constructor takes both corners as inside the rectangle, so a single visible pixel gives a
  // width and height of 1.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace tv
