#pragma once
// Animation groups and animator proxies. Changes made through an Animator
// inside AnimationContext::runAnimationGroup animate with the group's duration
// and timing; the group's completion runs once all of them have ended, and not
// before the group's duration has passed. Main thread only.
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QParallelAnimationGroup;

namespace tv {

class AnimationContext {
 public:
  static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                std::function<void()> completion = {});
  // The group whose changes are being made, or null.
  static AnimationContext* current();

  double duration() const { return duration_; }  // seconds
  void setDuration(double seconds) { duration_ = seconds; }
  bool allowsImplicitAnimation() const { return implicit_; }
  void setAllowsImplicitAnimation(bool allows) { implicit_ = allows; }
  QEasingCurve timingFunction() const { return timing_; }
  void setTimingFunction(const QEasingCurve& curve) { timing_ = curve; }

  static QEasingCurve easeOut();
  static QEasingCurve easeInEaseOut();
  static QEasingCurve linear() { return QEasingCurve(QEasingCurve::Linear); }

 private:
  friend class Animator;
  AnimationContext();
  double duration_ = 0.25;
  bool implicit_ = false;
  QEasingCurve timing_;
  QParallelAnimationGroup* group_ = nullptr;
};

// The animator proxy of an object: sets a property, animated when there is
// time to animate (inside a group with a positive duration; outside any group
// with the default 0.25 seconds).
class Animator {
 public:
  explicit Animator(QObject* target) : target_(target) {}
  // A proxy that sets at once, whatever group runs.
  static Animator direct(QObject* target) {
    Animator a(target);
    a.direct_ = true;
    return a;
  }
  QObject* target() const { return target_; }
  void setValue(const char* property, const QVariant& value);

 private:
  QPointer<QObject> target_;
  bool direct_ = false;
};

}  // namespace tv
