/*
 * Runs property changes as animations, alone or gathered in a group with one completion. A group
 * keeps its context on a stack while the caller's function makes its changes; an animated change
 * made then takes its duration and curve from the top context and joins that group. A shared map
 * of running animations lets a new value for the same object and property replace the old run.
 */
#include "platform/gui/Animation.h"

#include <QHash>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPointF>
#include <QPropertyAnimation>
#include <QTimer>
#include <vector>

namespace tv {
namespace {
// Innermost group last. The pointers are to locals of runAnimationGroup(), valid only while its
// changes are made.
thread_local std::vector<AnimationContext*> gStack;

// One running animation per object and property: a newer one replaces it.
QHash<QPair<QObject*, QByteArray>, QPointer<QPropertyAnimation>>& running() {
  static QHash<QPair<QObject*, QByteArray>, QPointer<QPropertyAnimation>> map;
  return map;
}
}  // namespace

AnimationContext::AnimationContext() : timing_(easeInEaseOut()) {}

QEasingCurve AnimationContext::easeOut() {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return c;
}

QEasingCurve AnimationContext::easeInEaseOut() {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return c;
}

AnimationContext* AnimationContext::current() { return gStack.empty() ? nullptr : gStack.back(); }

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
  AnimationContext ctx;
  ctx.group_ = new QParallelAnimationGroup;
  gStack.push_back(&ctx);
  if (changes) changes(ctx);
  gStack.pop_back();

  QParallelAnimationGroup* group = ctx.group_;
  // A pause as long as the group, 250 ms for 0.25 s, holds the completion back even when nothing
  // else is animated.
  if (ctx.duration_ > 0) group->addAnimation(new QPauseAnimation(int(ctx.duration_ * 1000), group));
  if (group->animationCount() == 0) {
    delete group;
    // Still called from the event loop, not from inside this call.
    if (completion) QTimer::singleShot(0, std::move(completion));
    return;
  }
  QObject::connect(group, &QAbstractAnimation::finished, group, [completion = std::move(completion)] {
    if (completion) completion();
  });
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void Animator::setValue(const char* property, const QVariant& value) {
  if (!target_) return;
  AnimationContext* ctx = AnimationContext::current();
  const double duration = direct_ ? 0.0 : (ctx ? ctx->duration() : 0.25);
  const QPair<QObject*, QByteArray> key(target_.data(), QByteArray(property));
  // Done before the duration is looked at: an old run left going would overwrite a value set at
  // once.
  if (QPointer<QPropertyAnimation> old = running().take(key)) {
    if (auto* group = qobject_cast<QAnimationGroup*>(old->group())) group->removeAnimation(old);
    old->stop();
    old->deleteLater();
  }
  if (duration <= 0) {
    target_->setProperty(property, value);
    return;
  }
  auto* anim = new QPropertyAnimation(target_.data(), QByteArray(property));
  anim->setDuration(int(duration * 1000));
  anim->setEasingCurve(ctx ? ctx->timingFunction() : AnimationContext::easeInEaseOut());
  // With no start value it runs from the property's value at its start, so a replacement goes on
  // from where the old run stopped.
  anim->setEndValue(value);
  running().insert(key, anim);
  QObject::connect(anim, &QObject::destroyed, [key, anim] {
    const auto it = running().find(key);
    // The old run is deleted later, when a newer one may hold the key; that live entry must stay.
    if (it != running().end() && (it->isNull() || it->data() == anim)) running().erase(it);
  });
  if (ctx) {
    ctx->group_->addAnimation(anim);
  } else {
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

}  // namespace tv
