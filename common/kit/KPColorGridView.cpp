/*
 * Lays out, paints and hit-tests a grid of colour cells. The cell frames all derive from the
 * top-left cell, and painting, hit testing and drag tracking share them, so a change to the
 * geometry reaches all three. Counts and colours are not stored here but asked of the well's
 * delegate at each use. A press records the cell, a drag switches its ring off and on, and a
 * release on that cell passes the colour to the well.
 */
#include "common/kit/KPColorGridView.h"

#include "common/kit/KPColorWell.h"
#include "common/kit/KPColorWellDelegate.h"

#include <QMouseEvent>

KPColorGridView::KPColorGridView(const QRectF& frame, QWidget* parent) : tv::View(frame, parent) {}

// The y axis points up, so the top row starts one padding and one cell height below the upper
// bound: in a view 135 high with the default sizes, y is 135 - 6 - 23 = 106.
QRectF KPColorGridView::frameOfTopLeftCell() const {
  const QRectF b = bounds();
  return QRectF(borderPadding_, b.y() + b.height() - borderPadding_ - cellHeight_, cellWidth_, cellHeight_);
}

// Higher rows go down, hence the negative step. With the default sizes, column 2, row 1 lies 92 to
// the right of the first cell and 25 below it.
QRectF KPColorGridView::frameForColorAreaAtColumn(quint64 column, quint64 row) const {
  return frameOfTopLeftCell().translated(double(column) * (cellWidth_ + intercellSpacing_),
                                         -double(row) * (cellHeight_ + intercellSpacing_));
}

// Zero without a well or a delegate, which leaves the loops over the cells with nothing to do.
quint64 KPColorGridView::columns() const {
  KPColorWell* well = colorWell_;
  KPColorWellDelegate* source = well ? well->delegate() : nullptr;
  return source ? source->numberOfColumnsInColorWell(well) : 0;
}

quint64 KPColorGridView::rows() const {
  KPColorWell* well = colorWell_;
  KPColorWellDelegate* source = well ? well->delegate() : nullptr;
  return source ? source->numberOfRowsInColorWell(well) : 0;
}

// An invalid colour marks a cell without a preset; drawing and mouseUp() both skip it.
QColor KPColorGridView::colorAt(quint64 column, quint64 row) const {
  KPColorWell* well = colorWell_;
  KPColorWellDelegate* source = well ? well->delegate() : nullptr;
  return source ? source->colorWell(well, column, row) : QColor();
}

QSizeF KPColorGridView::intrinsicContentSize() const {
  // These are the numbers of gaps, one fewer than the cells. The test for zero keeps the unsigned
  // subtraction from wrapping, so an empty grid is sized as one cell, 56 by 35 by default. Six
  // columns and five rows give 286 by 135.
  const quint64 c = columns() > 0 ? columns() - 1 : 0;
  const quint64 r = rows() > 0 ? rows() - 1 : 0;
  return QSizeF(2 * borderPadding_ + double(c + 1) * cellWidth_ + double(c) * intercellSpacing_,
                2 * borderPadding_ + double(r + 1) * cellHeight_ + double(r) * intercellSpacing_);
}

QSize KPColorGridView::sizeHint() const { return intrinsicContentSize().toSize(); }

std::pair<quint64, quint64> KPColorGridView::cellAt(const QPointF& point) const {
  const quint64 cs = columns(), rs = rows();
  for (quint64 c = 0; c < cs; ++c)
    for (quint64 r = 0; r < rs; ++r) {
      const QRectF f = frameForColorAreaAtColumn(c, r);
      // Edges count as inside, as the platform's point-in-rectangle test has it
      // for the lower and left edges.
      if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom())
        return {c, r};
    }
  // Points in the outer padding or in the gaps between cells end here.
  return {kNotFound, kNotFound};
}

void KPColorGridView::drawRect(tv::Painter& painter, const QRectF&) {
  const quint64 cs = columns(), rs = rows();
  for (quint64 c = 0; c < cs; ++c)
    for (quint64 r = 0; r < rs; ++r) {
      const QColor color = colorAt(c, r);
      if (!color.isValid()) continue;
      KPColorWell::drawColorSwatchWithFrame(painter, frameForColorAreaAtColumn(c, r), color, true);
    }
  // Drawn after all the cells, because the ring reaches 3 beyond its cell, across the gap of 2 and
  // into the neighbours.
  if (shouldDrawSelectorRing_ && mouseIsDown_ && mouseDownInColumnIndex_ != kNotFound &&
      mouseDownInRowIndex_ != kNotFound)
    drawSelectorRectAtColumn(painter, mouseDownInColumnIndex_, mouseDownInRowIndex_);
}

void KPColorGridView::drawSelectorRectAtColumn(tv::Painter& painter, quint64 column, quint64 row) {
  const QColor color = colorAt(column, row);
  if (!color.isValid()) return;
  const QRectF cell = frameForColorAreaAtColumn(column, row);
  // White fills from 3 outside the cell to 1 inside it, then the colour covers the middle: a cell
  // of 44 by 23 gets an outer box of 50 by 29 and an inner one of 42 by 21.
  tv::BezierPath outer = tv::BezierPath::rect(cell.adjusted(-3, -3, 3, 3));
  outer.setLineWidth(0.5);
  painter.fill(outer, Qt::white);
  painter.stroke(outer, Qt::darkGray);
  tv::BezierPath inner = tv::BezierPath::rect(cell.adjusted(1, 1, -1, -1));
  inner.setLineWidth(0.5);
  painter.fill(inner, color);
  painter.stroke(inner, Qt::lightGray);
}

void KPColorGridView::mouseDown(const QPointF& point) {
  const auto [c, r] = cellAt(point);
  if (c == kNotFound) return;
  mouseDownInColumnIndex_ = c;
  mouseDownInRowIndex_ = r;
  mouseIsDown_ = true;
  shouldDrawSelectorRing_ = true;
  setNeedsDisplay(true);
}

void KPColorGridView::mouseDragged(const QPointF& point) {
  if (mouseDownInColumnIndex_ == kNotFound || mouseDownInRowIndex_ == kNotFound) return;
  const bool inside = frameForColorAreaAtColumn(mouseDownInColumnIndex_, mouseDownInRowIndex_).contains(point);
  // Only a crossing of the cell's edge changes the flags and repaints; moves that stay on one side
  // do nothing.
  if (mouseDraggedOutsideMouseDownCell_ && inside) {
    mouseDraggedOutsideMouseDownCell_ = false;
    shouldDrawSelectorRing_ = true;
    setNeedsDisplay(true);
  } else if (!mouseDraggedOutsideMouseDownCell_ && !inside) {
    mouseDraggedOutsideMouseDownCell_ = true;
    shouldDrawSelectorRing_ = false;
    setNeedsDisplay(true);
  }
}

void KPColorGridView::mouseUp(const QPointF& point) {
  mouseIsDown_ = false;
  const auto [c, r] = cellAt(point);
  // After a press on a cell, a release in a gap or on another cell cancels the choice.
  if (c != mouseDownInColumnIndex_ || r != mouseDownInRowIndex_) return;
  const QColor color = colorAt(mouseDownInColumnIndex_, mouseDownInRowIndex_);
  // setColor() also closes the well's popover, which holds this grid.
  if (color.isValid() && colorWell_) colorWell_->setColor(color);
}

void KPColorGridView::mousePressEvent(QMouseEvent* event) { mouseDown(yUp(event->position())); }
void KPColorGridView::mouseMoveEvent(QMouseEvent* event) { mouseDragged(yUp(event->position())); }
void KPColorGridView::mouseReleaseEvent(QMouseEvent* event) { mouseUp(yUp(event->position())); }
