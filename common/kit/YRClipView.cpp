/*
 * Scrolls the parent scroll area on request, except while the window is being resized. Showing the
 * view hooks its event filter onto the current window; a resize event of that window, while
 * visible, restarts the timer that scrollToPoint() consults. The view's own resizes just emit a
 * signal.
 */
#include "common/kit/YRClipView.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace {
constexpr qint64 kLiveResizeMs = 300;
}

YRClipView::YRClipView(QWidget* parent) : QWidget(parent) {}

void YRClipView::scrollToPoint(const QPointF& point) {
  if (inLiveResize()) return;
  auto* area = qobject_cast<QAbstractScrollArea*>(parentWidget());
  if (!area) return;
  area->horizontalScrollBar()->setValue(int(point.x()));
  area->verticalScrollBar()->setValue(int(point.y()));
}

bool YRClipView::inLiveResize() const { return lastResize_.isValid() && lastResize_.elapsed() < kLiveResizeMs; }

void YRClipView::noteWindowResize() { lastResize_.start(); }

void YRClipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized();
}

void YRClipView::showEvent(QShowEvent* event) {
  watchWindow();
  QWidget::showEvent(event);
}

void YRClipView::watchWindow() {
  QWidget* w = window();
  if (w == watched_ || w == this) return;
  // Drops the filter from the former window first, so that it no longer restarts the timer once
  // the view has moved elsewhere.
  if (watched_) watched_->removeEventFilter(this);
  watched_ = w;
  w->installEventFilter(this);
}

bool YRClipView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Resize && watched_->isVisible()) noteWindowResize();
  return QWidget::eventFilter(watched, event);
}
