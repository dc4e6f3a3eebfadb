/*
 * Paints a disk bar in three layers: the track, the used part, then the purgeable part over the
 * used part's right end. progressPart1 stores both percentages and asks for one redraw at most.
 */
#include "common/kit/VKMProgressbarDisk.h"

#include "common/kit/YRBezierPath.h"

#include <cmath>

VKMProgressbarDisk::VKMProgressbarDisk(QWidget* parent) : VKMProgressbar(parent) {}

VKMProgressbarDisk::VKMProgressbarDisk(const QRectF& frame, QWidget* parent) : VKMProgressbarDisk(parent) {
  setFrame(frame);
}

void VKMProgressbarDisk::progressPart1(float used, float purgeable) {
  const bool changed = used != progressValue_ || purgeable != purgeableValue_;
  progressValue_ = used;
  purgeableValue_ = purgeable;
  if (changed) setNeedsDisplay(true);
}

void VKMProgressbarDisk::drawRect(tv::Painter& painter, const QRectF&) {
  painter.save();
  const QRectF b = bounds();
  QRectF used = b;
  used.setWidth(std::ceil(double(progressValue_) * b.width() / 100.0));
  const double p = std::ceil(double(purgeableValue_) * b.width() / 100.0);
  // In a bar 200 points wide, 60 used and 10 purgeable give widths of 120 and 20, so this part
  // covers 100 to 120, within the used part.
  const QRectF purgeable(used.width() - p, b.y(), p, b.height());
  drawTrack(painter);
  painter.fill(tv::BezierPath::roundedRect(used, 2, 2), fillColor());
  if (purgeableValue_ > 0 && colorObject()) {
    const YRBezierPath path = YRBezierPath::bezierPathWithRoundedRectCornerRightSideRadius(purgeable, 2);
    painter.fill(path, colorObject()->windowProgressbarPurgeableColor());
  }
  painter.restore();
}
