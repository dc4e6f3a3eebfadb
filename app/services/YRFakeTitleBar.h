#pragma once
// The strip over a what's-new panel's top 50 points by which the panel is
// dragged. The dragging rule is a pure function in the window placement's
// coordinates (origin at the primary screen's bottom left, y up).
#include "common/kit/YRView.h"

#include <QPointF>
#include <QRectF>

class YRFakeTitleBar : public YRView {
  Q_OBJECT
 public:
  static constexpr double kHeight = 50.0;
  explicit YRFakeTitleBar(QWidget* parent = nullptr);

  // The window's new origin for a pointer at `pointer`, the drag having begun
  // `initialLocation` away from the origin: pointer minus that offset, its y
  // lowered when needed so that y plus the bar's height stays at or under the
  // top of the window's screen.
  static QPointF draggedOrigin(const QPointF& pointer, const QPointF& initialLocation, double barHeight,
                               const QRectF& screenFrame);
  QPointF initialLocation() const { return initialLocation_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPointF initialLocation_;
};
