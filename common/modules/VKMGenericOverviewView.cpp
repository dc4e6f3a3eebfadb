/*
 * Paints a module's overview tile from two texts, a percentage and two colours. Loading from the
 * nib makes the colour object and binds its window title colour to iconColor, whose setter asks
 * for a redraw. Each draw places the name, then the texts, then a ring or a plain square, chosen
 * by which texts are set. The y coordinate grows upwards.
 */
#include "common/modules/VKMGenericOverviewView.h"

#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"
#include "platform/gui/Color.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>

VKMGenericOverviewView::VKMGenericOverviewView(QWidget* parent) : tv::View(parent) {}

// The destructor body runs before the members go, so the binding ends while colorObject_, its
// source, still exists.
VKMGenericOverviewView::~VKMGenericOverviewView() { tv::unbind(this, "iconColor"); }

QString VKMGenericOverviewView::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

void VKMGenericOverviewView::awakeFromNib() {
  // Has to come first: bindVariables does nothing without a colour object.
  colorObject_ = std::make_unique<VKMColor>();
  bindVariables();
}

void VKMGenericOverviewView::bindVariables() {
  if (colorObject_) tv::bind(this, "iconColor", colorObject_.get(), "windowTitleLabelColor");
}

void VKMGenericOverviewView::setIconColor(const QColor& color) {
  iconColor_ = color;
  setNeedsDisplay(true);
}

QColor VKMGenericOverviewView::faintLabelColor() {
  QColor c = QApplication::palette().color(QPalette::WindowText);
  c.setAlphaF(0.1f);
  return c;
}

void VKMGenericOverviewView::drawRect(tv::Painter& painter, const QRectF&) {
  drawDisplayname(painter);
  drawValueString(painter);
  updateBackground(painter);
}

namespace {
void drawCentred(tv::Painter& painter, const QString& text, const QRectF& rect, const QFont& font,
                 const QColor& color) {
  const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
  painter.drawText(shown, rect, font, color, Qt::AlignHCenter | Qt::AlignTop);
}
}  // namespace

void VKMGenericOverviewView::drawDisplayname(tv::Painter& painter) {
  // iconColor_ is invalid until a colour is set, and until then the name is left out.
  if (moduleTrigram_.isEmpty() || !iconColor_.isValid()) return;
  const QRectF b = bounds();
  const QFont font = colorObject_ ? colorObject_->fontforMiniOverviewModuletitle() : QFont();
  // In a tile 80 high the box spans 52 to 68, 12 below the top edge.
  drawCentred(painter, moduleTrigram_.toUpper(), QRectF(0, b.height() - 28, b.width(), 16), font, iconColor_);
}

void VKMGenericOverviewView::drawValueString(tv::Painter& painter) {
  if (stringValue_.isEmpty()) return;
  const double w = bounds().width(), h = bounds().height();
  if (stringValue2_.isEmpty()) {
    const QFont font = colorObject_ ? colorObject_->fontforModuletitle() : QFont();
    drawCentred(painter, stringValue_, QRectF(12, h / 2 - 10, w - 24, 16), font, iconColor_);
    return;
  }
  const QFont font = colorObject_ ? colorObject_->fontforMiniOverviewDoubleString() : QFont();
  drawCentred(painter, stringValue_, QRectF(7, h / 2 - 11, w - 14, 16), font, iconColor_);
  // The second text goes under the first: at height 80 the boxes start at 18 and 29. They overlap
  // by 5, being 16 high and 11 apart.
  drawCentred(painter, stringValue2_, QRectF(7, h / 2 - 22, w - 14, 16), font, iconColor_);
}

void VKMGenericOverviewView::updateBackground(tv::Painter& painter) {
  // A second text without a first counts as no text, so it gets the square.
  if (!stringValue_.isEmpty() && stringValue2_.isEmpty())
    updateGaugeRing(painter);
  else
    updateNoGauge(painter);
}

void VKMGenericOverviewView::updateNoGauge(tv::Painter& painter) {
  const double w = bounds().width(), h = bounds().height();
  const double side = std::min(w - 3, h - 3);
  painter.fill(tv::BezierPath::roundedRect(QRectF((w - side) / 2, (h - side) / 2, side, side), 8, 8),
               faintLabelColor());
}

void VKMGenericOverviewView::updateGaugeRing(tv::Painter& painter) {
  const double w = bounds().width(), h = bounds().height();
  const QPointF centre(w / 2, h / 2);
  // Leaves room for half the line width on each side: a tile of 80 by 80 gives 36.5, and 3.5 more
  // reaches the edge at 40.
  const double radius = std::min(w - 7, h - 7) / 2;
  tv::BezierPath track;
  track.appendArc(centre, radius, 0, 360);
  track.setLineWidth(7);
  painter.stroke(track, faintLabelColor());
  tv::BezierPath arc;
  // The value is a percentage: 25 becomes a fraction of 0.25.
  arc.appendTrimmedArc(centre, radius, 90, double(currentValue_) / 100.0);
  arc.setLineWidth(7);
  QColor color = innerColor_;
  if (!color.isValid()) {
    color = tv::systemColors::blue();
    color.setAlphaF(0.9f);
  }
  painter.stroke(arc, color);
}
