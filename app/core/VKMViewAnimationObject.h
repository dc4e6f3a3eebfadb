#pragma once
// Moves views to new origins with a short ease-out animation, one running
// animation per view: a new one for the same view replaces the old.
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class VKMViewAnimationObject : public QObject {
  Q_OBJECT
 public:
  static constexpr int DurationMs = 200;

  VKMViewAnimationObject();
  ~VKMViewAnimationObject() override;

  // Animates the view's frame to the same size at `origin` (y-up, in its superview).
  void addAnimForView(QWidget* view, const QPointF& origin);
  // The animation's end: it is forgotten.
  void animationDidEnd(QVariantAnimation* animation);
  // Stops the view's running animation, if any, where it is.
  void stopAnimationForView(QWidget* view);
  void stopAll();

  int onGoingAnimationsCount() const { return int(onGoingAnimations_.size()); }
  bool isAnimating(const QWidget* view) const { return onGoingAnimations_.contains(view); }

 private:
  QHash<const QWidget*, QPointer<QVariantAnimation>> onGoingAnimations_;
};
