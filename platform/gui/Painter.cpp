/*
 * Wraps a QPainter, owned or borrowed, so that callers draw with y growing upwards. Both
 * constructors apply the same flip, and shapes pass straight through it. Text and images would
 * come out mirrored, so their methods flip once more around the target position, between a save
 * and a restore.
 */
#include "platform/gui/Painter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <cmath>

namespace tv {

Painter::Painter(QPaintDevice* device, double height) : height_(height), wrapped_(false) {
  own_.emplace(device);
  // The pointer refers into this object's own optional, so a copied Painter would point into the
  // original.
  p_ = &*own_;
  p_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  // The translation must come before the flip: together they map y to height - y, so at height 100
  // a y of 10 lands on 90.
  p_->translate(0, height);
  p_->scale(1, -1);
}

Painter::Painter(QPainter* painter, double height) : p_(painter), height_(height), wrapped_(true) {
  p_->save();
  p_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  p_->translate(0, height);
  p_->scale(1, -1);
}

Painter::~Painter() {
  // This undoes the constructor's save, so any save made through the wrapper must be restored
  // before destruction.
  if (wrapped_) p_->restore();
}

void Painter::fill(const BezierPath& path, const QColor& color) {
  if (!color.isValid() || path.isEmpty()) return;
  p_->fillPath(path.qtPath(), color);
}

void Painter::stroke(const BezierPath& path, const QColor& color) {
  if (!color.isValid() || path.isEmpty()) return;
  QPen pen(color, path.lineWidth(), Qt::SolidLine, path.lineCapStyle(), path.lineJoinStyle());
  p_->strokePath(path.qtPath(), pen);
}

void Painter::fillRect(const QRectF& rect, const QColor& color) {
  if (!color.isValid()) return;
  p_->fillRect(rect, color);
}

// Clips intersect, so a further call can only narrow the area; widening it takes a restore to an
// earlier state.
void Painter::clip(const BezierPath& path) { p_->setClipPath(path.qtPath(), Qt::IntersectClip); }
void Painter::clipRect(const QRectF& rect) { p_->setClipRect(rect, Qt::IntersectClip); }

void Painter::drawImage(const QImage& image, const QRectF& rect) {
  if (image.isNull() || rect.isEmpty()) return;
  p_->save();
  // The origin moves to the rectangle's top edge, from which the second flip lets the image run
  // downwards.
  p_->translate(rect.x(), rect.y() + rect.height());
  p_->scale(1, -1);
  p_->drawImage(QRectF(0, 0, rect.width(), rect.height()), image, QRectF(0, 0, image.width(), image.height()));
  p_->restore();
}

void Painter::drawText(const QString& text, const QPointF& origin, const QFont& font, const QColor& color) {
  if (text.isEmpty()) return;
  const QFontMetricsF fm(font);
  p_->save();
  p_->translate(origin.x(), origin.y());
  p_->scale(1, -1);
  p_->setFont(font);
  p_->setPen(color);
  // Qt places text by its baseline, so it is raised by the descent: with a descent of 4 the
  // baseline lies 4 points above origin.
  p_->drawText(QPointF(0, -fm.descent()), text);
  p_->restore();
}

void Painter::drawText(const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
                       Qt::Alignment alignment) {
  if (text.isEmpty()) return;
  p_->save();
  p_->translate(rect.x(), rect.y() + rect.height());
  p_->scale(1, -1);
  p_->setFont(font);
  p_->setPen(color);
  p_->drawText(QRectF(0, 0, rect.width(), rect.height()), int(alignment), text);
  p_->restore();
}

QSizeF Painter::textSize(const QString& text, const QFont& font) {
  const QFontMetricsF fm(font);
  return QSizeF(fm.horizontalAdvance(text), fm.height());
}

double Painter::pixelScale() const {
  const QTransform t = p_->combinedTransform();
  // Row lengths of the matrix measure each axis's scale even under rotation, and drop the flip's
  // minus sign.
  const double sx = std::hypot(t.m11(), t.m12());
  const double sy = std::hypot(t.m21(), t.m22());
  double dpr = 1.0;
  if (p_->device()) dpr = p_->device()->devicePixelRatioF();
  return std::max(sx, sy) * dpr;
}

}  // namespace tv
