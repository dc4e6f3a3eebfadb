/*
 * Paints the graphics card badge and asks for a redraw when its type or a colour really changes.
 * drawRect picks the letter and drawGPUType does the painting.
 */
#include "modules/cpu/VKMMenuBarGFXGPU.h"

#include "platform/gui/BezierPath.h"
#include "platform/gui/Font.h"

VKMMenuBarGFXGPU::VKMMenuBarGFXGPU(QWidget* parent) : tv::View(parent) {}

VKMMenuBarGFXGPU::VKMMenuBarGFXGPU(const QRectF& frame, QWidget* parent) : tv::View(frame, parent) {}

void VKMMenuBarGFXGPU::setGputype(qint64 type) {
  if (type == gputype_) return;
  gputype_ = type;
  setNeedsDisplay(true);
}

void VKMMenuBarGFXGPU::setInnerColor(const QColor& color) {
  if (color == innerColor_) return;
  innerColor_ = color;
  setNeedsDisplay(true);
}

void VKMMenuBarGFXGPU::setOuterColor(const QColor& color) {
  if (color == outerColor_) return;
  outerColor_ = color;
  setNeedsDisplay(true);
}

void VKMMenuBarGFXGPU::drawRect(tv::Painter& painter, const QRectF&) {
  drawGPUType(painter, gputype_ != 0 ? QStringLiteral("d") : QStringLiteral("i"));
}

void VKMMenuBarGFXGPU::drawGPUType(tv::Painter& painter, const QString& letter) {
  // Drawn at twice the size and scaled down, so the letter keeps its shape.
  painter.save();
  // With the halving below, the 20 by 24 box at (1, 1) lands at (1, 5) and measures 10 by 12.
  painter.translate(0.5, 4.5);
  painter.scale(0.5, 0.5);
  const QRectF box(1, 1, 20, 24);
  if (outerColor_.isValid()) painter.fill(tv::BezierPath::roundedRect(box, 2, 2), outerColor_);
  const QFont font = tv::systemFont(tv::fontWeight::Regular, 24);
  const QSizeF size = tv::Painter::textSize(letter, font);
  const double h = std::min(size.height(), 24.0);
  // Centres the letter vertically: a height of 20 gives a top of 4. The cap at 24 keeps the offset
  // from going negative.
  const QRectF text(1, (24 - h) * 0.5 + 1 + 1, 20, h);
  // Cuts off whatever part of the glyph reaches outside the badge.
  painter.clipRect(box);
  if (innerColor_.isValid())
    painter.drawText(letter, QPointF(text.x() + (text.width() - size.width()) * 0.5, text.y()), font, innerColor_);
  painter.restore();
}
