#include "common/kit/VKMCombinedScrollView.h"

#include "platform/gui/WheelScrolls.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

VKMCombinedScrollView::VKMCombinedScrollView(QWidget* parent) : QScrollArea(parent) { updateForAutoLayout(); }

void VKMCombinedScrollView::updateForAutoLayout() {
  // A document given before the clip view is replaced is given again after.
  QWidget* document = takeWidget();
  clipView_ = new YRClipView;
  setViewport(clipView_);
  connect(clipView_, &YRClipView::resized, this, &VKMCombinedScrollView::fitDocumentWidth);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  // No background of its own: the window shows through.
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  if (document) setDocumentView(document);
}

void VKMCombinedScrollView::setDocumentView(QWidget* view) {
  setWidget(view);
  if (view) view->setAutoFillBackground(false);
  fitDocumentWidth();
}

// Top, leading and trailing edges pinned: the document takes the clip view's
// width; its height is its own.
void VKMCombinedScrollView::fitDocumentWidth() {
  if (QWidget* doc = widget()) doc->resize(viewport()->width(), doc->height());
}

void VKMCombinedScrollView::scrollToTop() {
  if (clipView_) clipView_->scrollToPoint(QPointF(0, 0));
}

void VKMCombinedScrollView::scrollViewNeeded(bool needed) {
  if (needed && !bouncingEnabled_) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollToTop();
    bouncingEnabled_ = true;
  } else if (!needed && bouncingEnabled_) {
    scrollToTop();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bouncingEnabled_ = false;
  }
  // The scroller coming or going changes the clip view's width at once.
  fitDocumentWidth();
}

void VKMCombinedScrollView::checkHeights() {
  const int documentHeight = widget() ? widget()->height() : 0;
  scrollViewNeeded(documentHeight != height());
}

void VKMCombinedScrollView::boundsDidChange(QObject* sender) {
  if (sender == this) checkHeights();
}

void VKMCombinedScrollView::boundsDidChange2(QObject* sender) {
  if (sender && sender == window()) checkHeights();
}

void VKMCombinedScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitDocumentWidth();
  boundsDidChange(this);
}

void VKMCombinedScrollView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  QWidget* w = window();
  if (w != this && w != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = w;
    w->installEventFilter(this);
  }
}

bool VKMCombinedScrollView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) boundsDidChange2(watched);
  return QScrollArea::eventFilter(watched, event);
}

void VKMCombinedScrollView::wheelEvent(QWheelEvent* event) {
  if (!bouncingEnabled_) {
    passWheelUp(event);
    return;
  }
  QScrollArea::wheelEvent(event);
}

// Up the enclosing views until one takes the event (a scroll view that can
// still move, or one like this that walks on itself). The event is taken here
// either way, so Qt does not walk it a second time.
void VKMCombinedScrollView::passWheelUp(QWheelEvent* event) {
  tv::handWheelUp(this, event);
  event->accept();
}

void VKMCombinedScrollView::setScrollerKnobStyle(qint64 style) {
  // Another value counts as the default knob (the palette's mid colour).
  scrollerKnobStyle_ = (style == KnobDark || style == KnobLight) ? style : qint64(KnobDefault);
  applyScrollerLook();
}

void VKMCombinedScrollView::setScrollerStyle(qint64 style) {
  scrollerStyle_ = style;
  applyScrollerLook();
}

void VKMCombinedScrollView::applyScrollerLook() {
  const char* knob = scrollerKnobStyle_ == KnobLight  ? "rgba(255, 255, 255, 0.5)"
                     : scrollerKnobStyle_ == KnobDark ? "rgba(0, 0, 0, 0.5)"
                                                      : "palette(mid)";
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
          .arg(QLatin1String(knob)));
}
