/*
 * Moves a panel with the pointer: the press stores the pointer's distance from the window's
 * origin, and each move with the left button down subtracts it from the pointer to get the new
 * origin. Both convert Qt's coordinates to the placement ones, and the move converts back.
 */
#include "app/services/YRFakeTitleBar.h"

#include "app/core/VKMWindowPlacement.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {

QRectF primaryGeometry() {
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? QRectF(primary->geometry()) : QRectF();
}

}  // namespace

YRFakeTitleBar::YRFakeTitleBar(QWidget* parent) : YRView(parent) {
  setAccessibleName(QString());
  setFocusPolicy(Qt::ClickFocus);
}

QPointF YRFakeTitleBar::draggedOrigin(const QPointF& pointer, const QPointF& initialLocation, double barHeight,
                                      const QRectF& screenFrame) {
  QPointF origin = pointer - initialLocation;
  const double top = screenFrame.y() + screenFrame.height();
  // With the screen's top at 900 and a bar of 50, an origin at y 880 gives 930 and is lowered to
  // 850. No other edge is limited.
  if (origin.y() + barHeight > top) origin.setY(top - barHeight);
  return origin;
}

void YRFakeTitleBar::mousePressEvent(QMouseEvent* event) {
  const QRectF primary = primaryGeometry();
  const QRectF frame = VKMWindowPlacement::placementRect(window()->frameGeometry(), primary);
  // With y up, topLeft is the corner with the smallest y, the bottom left on screen.
  initialLocation_ = VKMWindowPlacement::placementPoint(event->globalPosition(), primary) - frame.topLeft();
  YRView::mousePressEvent(event);
}

void YRFakeTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return YRView::mouseMoveEvent(event);
  const QRectF primary = primaryGeometry();
  QWidget* panel = window();
  QScreen* screen = panel->screen();
  const QRectF screenFrame = VKMWindowPlacement::placementRect(screen ? QRectF(screen->geometry()) : primary, primary);
  const QRectF frame = VKMWindowPlacement::placementRect(panel->frameGeometry(), primary);
  const QPointF origin =
      draggedOrigin(VKMWindowPlacement::placementPoint(event->globalPosition(), primary), initialLocation_, kHeight, screenFrame);
  // The size goes along because Qt's top edge depends on the height.
  panel->move(VKMWindowPlacement::qtRect(QRectF(origin, frame.size()), primary).topLeft().toPoint());
  event->accept();
}
