#pragma once
// A vertical scroll view for stacked content: its document is pinned to the
// top, leading and trailing edges and keeps its own height. Scrolling (the
// scroller, and wheel events) is on only while the document's height differs
// from the view's; while it is off, wheel events go to the enclosing view.
// The scroller is a thin bar without a track (Qt has no overlay scrollers);
// its knob is light or dark as the caller chooses for its background.
#include "common/kit/YRClipView.h"

#include <QPointer>
#include <QScrollArea>

class VKMCombinedScrollView : public QScrollArea {
  Q_OBJECT
 public:
  enum KnobStyle { KnobDefault = 0, KnobDark = 1, KnobLight = 2 };

  explicit VKMCombinedScrollView(QWidget* parent = nullptr);

  qint64 scrollerKnobStyle() const { return knobStyle_; }
  // Another value counts as KnobDefault (the palette's mid colour).
  void setScrollerKnobStyle(qint64 style);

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
  void fitDocumentWidth();
  void applyScrollerLook();

  bool bouncingEnabled_ = false;
  qint64 knobStyle_ = KnobDefault;
  QPointer<YRClipView> clipView_;
  QPointer<QWidget> window_;
};
