/*
 * Draws a gear once, on the first call, and hands out that same image afterwards.
 */
#include "platform/bundle/StandardImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tv::images {

QImage actionTemplate() {
  static const QImage image = [] {
    constexpr int size = 32;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    QPainterPath gear;
    constexpr int teeth = 8;
    constexpr double outer = 13.0, inner = 10.0;
    for (int i = 0; i < teeth * 2; ++i) {
      // Each tooth is a flat top between two flanks.
      const double r = (i % 2 == 0) ? outer : inner;
      // Steps are 22.5 degrees apart: step 0 spans -6.75 to 6.75 degrees at radius 13, step 1
      // spans 15.75 to 29.25 at radius 10, and the line joining them is the flank.
      const double a0 = (i - 0.3) * M_PI / teeth, a1 = (i + 0.3) * M_PI / teeth;
      const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
      const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
      if (i == 0)
        gear.moveTo(p0);
      else
        gear.lineTo(p0);
      gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 4.5, 4.5);
    // A point in the circle is enclosed by both outlines, so odd-even filling leaves it clear as
    // the hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.fillPath(gear, Qt::black);
    return img;
  }();
  return image;
}

}  // namespace tv::images
