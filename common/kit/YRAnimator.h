#pragma once
// Animation groups for the system's views: an ease-out animation that runs at
// once when the duration is not positive, and a linear scroll animation.
#include "platform/gui/Animation.h"

#include <QPointF>
#include <functional>

class QAbstractScrollArea;

class YRAnimator {
 public:
  static void animateWithDuration(double duration, const std::function<void()>& animation);
  // With a positive duration the changes run in a group (ease out, implicit
  // animation allowed) and `completion` runs when it ends; otherwise both run
  // before the call returns.
  static void animateWithDuration(double duration, const std::function<void()>& animation,
                                  std::function<void()> completion);
  // Scrolls so that `point` (document coordinates, y up) is the visible origin.
  static void animateScrollView(QAbstractScrollArea* scrollView, double duration, const QPointF& point,
                                const std::function<void()>& animation, std::function<void()> completion);
  // Replaces a running scroll by a 0.05-second one that stays where it is.
  static void stopAnimationScrollView(QAbstractScrollArea* scrollView, const std::function<void()>& animation,
                                      std::function<void()> completion);
  static tv::Animator animatorProxyFor(QObject* object);
  // The proxy when `duration` is positive, else one that sets at once.
  static tv::Animator animatorProxyFor(QObject* object, float duration);
};
