/*
 * Each move interpolates the view's whole frame and is recorded by view until it ends. A natural
 * end drops the record through animationDidEnd; an early stop drops it first, since stop() before
 * the end emits no finished signal.
 */
#include "app/core/VKMViewAnimationObject.h"

#include "platform/gui/Animation.h"
#include "platform/gui/View.h"

VKMViewAnimationObject::VKMViewAnimationObject() = default;

VKMViewAnimationObject::~VKMViewAnimationObject() { stopAll(); }

void VKMViewAnimationObject::addAnimForView(QWidget* view, const QPointF& origin) {
  if (!view) return;
  // Read from the view's present frame, so a move replaced midway at x = 40 continues from 40,
  // with the full duration again.
  const QRectF from = tv::View::frameOf(view);
  const QRectF to(origin, from.size());
  stopAnimationForView(view);
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(DurationMs);
  animation->setEasingCurve(tv::AnimationContext::easeOut());
  animation->setStartValue(from);
  animation->setEndValue(to);
  QPointer<QWidget> target(view);
  // With the view as context, the connection goes when the view is destroyed.
  connect(animation, &QVariantAnimation::valueChanged, view, [target](const QVariant& value) {
    if (target) tv::View::setFrameOf(target, value.toRectF());
  });
  connect(animation, &QAbstractAnimation::finished, this, [this, animation] { animationDidEnd(animation); });
  onGoingAnimations_.insert(view, animation);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VKMViewAnimationObject::animationDidEnd(QVariantAnimation* animation) {
  for (auto it = onGoingAnimations_.begin(); it != onGoingAnimations_.end(); ++it) {
    // Matched by animation, not view: a newer animation's entry stays.
    if (it.value() == animation) {
      onGoingAnimations_.erase(it);
      return;
    }
  }
}

void VKMViewAnimationObject::stopAnimationForView(QWidget* view) {
  QPointer<QVariantAnimation> running = onGoingAnimations_.take(view);
  if (running) running->stop();  // deletes itself
}

void VKMViewAnimationObject::stopAll() {
  // Iterates a copy, as the hash is emptied before anything stops.
  const auto running = onGoingAnimations_;
  onGoingAnimations_.clear();
  for (const QPointer<QVariantAnimation>& animation : running)
    if (animation) animation->stop();
}
