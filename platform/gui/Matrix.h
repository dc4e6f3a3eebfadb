#pragma once
// The platform's matrix: a grid of button cells (radio buttons unless told
// otherwise) of one cell size with a gap between them, row 0 at the top. In a
// radio matrix one cell is selected at a time.
#include "platform/gui/Button.h"
#include "platform/gui/View.h"

#include <QList>
#include <QSizeF>

namespace tv {

class Matrix : public View {
  Q_OBJECT
  Q_PROPERTY(qint64 selectedRow READ selectedRow WRITE selectCellAtRow)
 public:
  explicit Matrix(QWidget* parent = nullptr);
  Matrix(const QRectF& frame, qint64 rows, qint64 columns, Button::Type type = Button::Type::Radio,
         QWidget* parent = nullptr);

  void renewRows(qint64 rows, qint64 columns);
  qint64 numberOfRows() const { return rows_; }
  qint64 numberOfColumns() const { return columns_; }
  // Null outside the grid.
  Button* cellAtRow(qint64 row, qint64 column) const;
  QList<Button*> cells() const { return cells_; }
  QSizeF cellSize() const { return cellSize_; }
  void setCellSize(const QSizeF& size);
  QSizeF intercellSpacing() const { return spacing_; }
  void setIntercellSpacing(const QSizeF& spacing);

  // The row of the first cell that is on, -1 when none is.
  qint64 selectedRow() const;
  qint64 selectedColumn() const;
  void selectCellAtRow(qint64 row, qint64 column = 0);
  // Turns every cell off, also in a radio matrix (a value no cell stands for).
  void deselectAllCells();

 signals:
  // Any change of the selected cell, also one made in code.
  void selectionChanged();
  // The user clicked a cell: the matrix's action, never sent for changes made
  // in code.
  void activated();

 private:
  void placeCells();

  qint64 rows_ = 0;
  qint64 columns_ = 0;
  Button::Type type_ = Button::Type::Radio;
  QSizeF cellSize_{120, 18};
  QSizeF spacing_{4, 2};
  QList<Button*> cells_;
};

}  // namespace tv
