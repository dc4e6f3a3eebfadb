#pragma once
// Drawing in y-up coordinates (origin bottom left, points), the way the
// system's views draw. A Painter flips Qt's y-down device once; text and images
// are drawn upright (unmirrored) at y-up positions.
#include "platform/gui/BezierPath.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <optional>

namespace tv {

class Painter {
 public:
  // Paints on `device`, whose drawing area is `height` points high.
  Painter(QPaintDevice* device, double height);
  // Uses a QPainter that is already active; the flip is saved and undone.
  Painter(QPainter* painter, double height);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  QPainter& qt() { return *p_; }
  double height() const { return height_; }

  void save() { p_->save(); }
  void restore() { p_->restore(); }
  void translate(double dx, double dy) { p_->translate(dx, dy); }
  void scale(double sx, double sy) { p_->scale(sx, sy); }
  void concat(const QTransform& t) { p_->setTransform(t, true); }

  void fill(const BezierPath& path, const QColor& color);
  void stroke(const BezierPath& path, const QColor& color);
  void fillRect(const QRectF& rect, const QColor& color);
  void clip(const BezierPath& path);
  void clipRect(const QRectF& rect);
  void setCompositionMode(QPainter::CompositionMode mode) { p_->setCompositionMode(mode); }
  void setOpacity(double opacity) { p_->setOpacity(opacity); }

  // Draws `image` upright into `rect` (y-up); the image is scaled to fill it.
  void drawImage(const QImage& image, const QRectF& rect);
  // Text whose line box has its bottom-left corner at `origin`.
  void drawText(const QString& text, const QPointF& origin, const QFont& font, const QColor& color);
  void drawText(const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignBottom);
  static QSizeF textSize(const QString& text, const QFont& font);

  // Device pixels per point under the current transform (largest axis).
  double pixelScale() const;

 private:
  std::optional<QPainter> own_;
  QPainter* p_;
  double height_;
  bool wrapped_;
};

}  // namespace tv
