/*
 * Keeps a row-major list of child buttons and lays them out as a grid in y-up coordinates.
 * Building the grid, or changing the cell size or spacing, ends in placeCells, which positions the
 * buttons from the current measures. The selection is not stored: it is read from the buttons'
 * checked state.
 */
#include "platform/gui/Matrix.h"

namespace tv {

Matrix::Matrix(QWidget* parent) : View(parent) {}

Matrix::Matrix(const QRectF& frame, qint64 rows, qint64 columns, Button::Type type, QWidget* parent)
    : View(frame, parent), type_(type) {
  renewRows(rows, columns);
}

void Matrix::renewRows(qint64 rows, qint64 columns) {
  // The old buttons are deleted at once, so pointers obtained earlier from cellAtRow or cells
  // dangle and the selection is lost.
  qDeleteAll(cells_);
  cells_.clear();
  rows_ = std::max<qint64>(rows, 0);
  columns_ = std::max<qint64>(columns, 0);
  for (qint64 i = 0; i < rows_ * columns_; ++i) {
    auto* cell = new Button(QString(), type_, this);
    connect(cell, &QAbstractButton::toggled, this, [this](bool on) {
      // Moving the selection toggles one cell off and another on; passing on only the second gives
      // one signal.
      if (on) emit selectionChanged();
    });
    connect(cell, &QAbstractButton::clicked, this, &Matrix::activated);
    cells_.append(cell);
    cell->show();
  }
  placeCells();
}

Button* Matrix::cellAtRow(qint64 row, qint64 column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  // With 3 columns, row 1, column 2 is index 5; selectedRow and selectedColumn reverse this by
  // division and remainder.
  return cells_.value(row * columns_ + column);
}

void Matrix::setCellSize(const QSizeF& size) {
  cellSize_ = size;
  placeCells();
}

void Matrix::setIntercellSpacing(const QSizeF& spacing) {
  spacing_ = spacing;
  placeCells();
}

void Matrix::placeCells() {
  const double top = frame().height();
  for (qint64 r = 0; r < rows_; ++r)
    for (qint64 c = 0; c < columns_; ++c) {
      const double x = double(c) * (cellSize_.width() + spacing_.width());
      // In a frame 100 high with cells 18 high and gaps of 2, row 0 starts at 82 and row 1 at 62.
      const double y = top - double(r + 1) * cellSize_.height() - double(r) * spacing_.height();
      cellAtRow(r, c)->setFrame(QRectF(x, y, cellSize_.width(), cellSize_.height()));
    }
}

qint64 Matrix::selectedRow() const {
  for (qint64 i = 0; i < cells_.size(); ++i)
    if (cells_[i]->isChecked()) return columns_ ? i / columns_ : -1;
  return -1;
}

qint64 Matrix::selectedColumn() const {
  for (qint64 i = 0; i < cells_.size(); ++i)
    if (cells_[i]->isChecked()) return columns_ ? i % columns_ : -1;
  return -1;
}

void Matrix::selectCellAtRow(qint64 row, qint64 column) {
  if (Button* cell = cellAtRow(row, column)) cell->setChecked(true);
}

void Matrix::deselectAllCells() {
  // An exclusive radio button refuses to be turned off on its own.
  for (Button* cell : std::as_const(cells_)) {
    const bool exclusive = cell->autoExclusive();
    cell->setAutoExclusive(false);
    cell->setChecked(false);
    cell->setAutoExclusive(exclusive);
  }
}

}  // namespace tv
