#pragma once
// The grid of preset colours in a colour well's popover. Pressing and
// releasing on the same cell gives its colour to the well; dragging out of the
// pressed cell hides its selector ring until the pointer is back. The grid asks
// its well's delegate for the counts and colours; without a well it is empty.
// Column 0 is at the left, row 0 at the top; coordinates are y-up.
#include "platform/gui/View.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>
#include <limits>

class KPColorWell;

class KPColorGridView : public tv::View {
  Q_OBJECT
 public:
  static constexpr quint64 kNotFound = quint64(std::numeric_limits<qint64>::max());

  explicit KPColorGridView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

  QRectF frameOfTopLeftCell() const;
  QRectF frameForColorAreaAtColumn(quint64 column, quint64 row) const;
  QSize sizeHint() const override;
  QSizeF intrinsicContentSize() const;

  // Pointer handling in y-up view coordinates.
  void mouseDown(const QPointF& point);
  void mouseDragged(const QPointF& point);
  void mouseUp(const QPointF& point);

  KPColorWell* colorWell() const { return colorWell_; }
  void setColorWell(KPColorWell* well) { colorWell_ = well; }
  double borderPadding() const { return borderPadding_; }
  void setBorderPadding(double v) { borderPadding_ = v; }
  double intercellSpacing() const { return intercellSpacing_; }
  void setIntercellSpacing(double v) { intercellSpacing_ = v; }
  double cellWidth() const { return cellWidth_; }
  void setCellWidth(double v) { cellWidth_ = v; }
  double cellHeight() const { return cellHeight_; }
  void setCellHeight(double v) { cellHeight_ = v; }
  quint64 mouseDownInColumnIndex() const { return mouseDownInColumnIndex_; }
  quint64 mouseDownInRowIndex() const { return mouseDownInRowIndex_; }
  bool mouseIsDown() const { return mouseIsDown_; }
  bool mouseDraggedOutsideMouseDownCell() const { return mouseDraggedOutsideMouseDownCell_; }
  bool shouldDrawSelectorRing() const { return shouldDrawSelectorRing_; }
  double cellBorderLinewidth() const { return cellBorderLinewidth_; }
  void setCellBorderLinewidth(double v) { cellBorderLinewidth_ = v; }
  QColor cellBorderColor() const { return cellBorderColor_; }
  void setCellBorderColor(const QColor& c) { cellBorderColor_ = c; }
  QVariantMap colors() const { return colors_; }
  void setColors(const QVariantMap& c) { colors_ = c; }

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void drawSelectorRectAtColumn(tv::Painter& painter, quint64 column, quint64 row);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  quint64 columns() const;
  quint64 rows() const;
  QColor colorAt(quint64 column, quint64 row) const;
  // The cell under a point, or kNotFound twice.
  std::pair<quint64, quint64> cellAt(const QPointF& point) const;
  QPointF yUp(const QPointF& qtPoint) const { return QPointF(qtPoint.x(), height() - qtPoint.y()); }

  double borderPadding_ = 6.0;
  double intercellSpacing_ = 2.0;
  double cellWidth_ = 44.0;
  double cellHeight_ = 23.0;
  QPointer<KPColorWell> colorWell_;
  quint64 mouseDownInColumnIndex_ = kNotFound;
  quint64 mouseDownInRowIndex_ = kNotFound;
  bool mouseIsDown_ = false;
  bool mouseDraggedOutsideMouseDownCell_ = false;
  bool shouldDrawSelectorRing_ = false;
  double cellBorderLinewidth_ = 0.5;
  QColor cellBorderColor_{64, 64, 64, 128};
  QVariantMap colors_;
};
