#pragma once
// A vertical scroll view for stacked content: its document is pinned to the
// top, leading and trailing edges and keeps its own height. Scrolling (the
// scroller, and wheel events) is on only while the document's height differs
// from the view's; while it is off, wheel events go up the enclosing views
// until one scrolls.
#include "common/kit/YRClipView.h"

#include <QPointer>
#include <QScrollArea>

class VKMCombinedScrollView : public QScrollArea {
  Q_OBJECT
 public:
  // Scroller knob styles and the overlay scroller style.
  enum KnobStyle { KnobDefault = 0, KnobDark = 1, KnobLight = 2 };
  static constexpr qint64 OverlayScrollerStyle = 1;

  explicit VKMCombinedScrollView(QWidget* parent = nullptr);

  // Qt has no overlay scrollers: a thin bar without a track, in the knob's
  // colour, stands in for one.
  void setScrollerKnobStyle(qint64 style);
  qint64 scrollerKnobStyle() const { return scrollerKnobStyle_; }
  void setScrollerStyle(qint64 style);
  qint64 scrollerStyle() const { return scrollerStyle_; }

  void updateForAutoLayout();
  void setDocumentView(QWidget* view);
  QWidget* documentView() const { return widget(); }
  YRClipView* clipView() const { return clipView_; }

  void scrollViewNeeded(bool needed);
  void scrollToTop();
  bool bouncingEnabled() const { return bouncingEnabled_; }
  bool acceptsFirstResponder() const { return true; }
  bool canBecomeKeyView() const { return true; }

  // The two observers: the view's frame changed, its window was resized.
  void boundsDidChange(QObject* sender);
  void boundsDidChange2(QObject* sender);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void checkHeights();
  void passWheelUp(QWheelEvent* event);
  void fitDocumentWidth();

  void applyScrollerLook();

  qint64 scrollerKnobStyle_ = KnobDefault;
  qint64 scrollerStyle_ = 0;
  bool bouncingEnabled_ = false;
  QPointer<YRClipView> clipView_;
  QPointer<QWidget> window_;
};
