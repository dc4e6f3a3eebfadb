/*
 * Runs the caller's changes inside an animation group that sets the duration, the curve and
 * implicit animation, then the completion. Scrolling works on the scroll bars' values, so y-up
 * points are converted against the vertical maximum. Stopping a scroll is itself a very short
 * scroll to the present position.
 */
#include "common/kit/YRAnimator.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>

void YRAnimator::animateWithDuration(double duration, const std::function<void()>& animation) {
  animateWithDuration(duration, animation, {});
}

void YRAnimator::animateWithDuration(double duration, const std::function<void()>& animation,
                                     std::function<void()> completion) {
  if (duration > 0) {
    tv::AnimationContext::runAnimationGroup(
        [&](tv::AnimationContext& context) {
          context.setDuration(duration);
          context.setAllowsImplicitAnimation(true);
          context.setTimingFunction(tv::AnimationContext::easeOut());
          if (animation) animation();
        },
        std::move(completion));
    return;
  }
  if (animation) animation();
  if (completion) completion();
}

void YRAnimator::animateScrollView(QAbstractScrollArea* scrollView, double duration, const QPointF& point,
                                   const std::function<void()>& animation, std::function<void()> completion) {
  // The completion may run after the view has been deleted; the guarded pointer then reads null
  // and the repaint is skipped.
  QPointer<QAbstractScrollArea> view(scrollView);
  tv::AnimationContext::runAnimationGroup(
      [&](tv::AnimationContext& context) {
        context.setDuration(duration);
        context.setAllowsImplicitAnimation(true);
        context.setTimingFunction(tv::AnimationContext::linear());
        if (view) {
          // The document is y-up: origin y 0 shows its bottom.
          QScrollBar* h = view->horizontalScrollBar();
          QScrollBar* v = view->verticalScrollBar();
          tv::Animator(h).setValue("value", int(point.x()));
          // With a maximum of 300, a point at y 100 sets the bar to 200, and y 0 sets it to 300,
          // the bottom.
          tv::Animator(v).setValue("value", v->maximum() - int(point.y()));
        }
        if (animation) animation();
      },
      [view, completion = std::move(completion)] {
        if (view) view->viewport()->update();
        if (completion) completion();
      });
}

void YRAnimator::stopAnimationScrollView(QAbstractScrollArea* scrollView, const std::function<void()>& animation,
                                         std::function<void()> completion) {
  // Without a view neither `animation` nor `completion` runs, unlike in animateScrollView.
  if (!scrollView) return;
  QScrollBar* v = scrollView->verticalScrollBar();
  // The inverse of the conversion in animateScrollView: a bar at 200 of 300 gives y 100, which
  // converts back to 200, so the view stays put.
  const QPointF here(scrollView->horizontalScrollBar()->value(), v->maximum() - v->value());
  animateScrollView(scrollView, 0.05, here, animation, std::move(completion));
}

tv::Animator YRAnimator::animatorProxyFor(QObject* object) { return tv::Animator(object); }

tv::Animator YRAnimator::animatorProxyFor(QObject* object, float duration) {
  return duration > 0 ? tv::Animator(object) : tv::Animator::direct(object);
}
