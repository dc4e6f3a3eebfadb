#pragma once
// A small anchor layout. A constraint places its first item relative to its
// superview or a sibling (or fixes one of its sizes):
//   first.attribute  (=, <=, >=)  second.attribute x multiplier + constant
// Each view solves its subviews' constraints when it lays out (View::layout):
// per axis, equalities in order of priority fix up to two of an item's edges,
// size and centre (a later one that would over-determine the item is skipped),
// then inequalities push the result within their bounds. Vertical values are
// measured downwards from the top edge, so `top = super.top + 22` leaves 22
// points above the item. Leading and trailing are left and right. A layout run
// inside an animation group that allows implicit animation animates the frames.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tv {

class LayoutConstraint : public QObject {
  Q_OBJECT
 public:
  enum Attribute {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
  };
  enum Relation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
  static constexpr float Required = 1000.0f;

  // A new inactive constraint owned by `first` (it goes when `first` goes);
  // null when `first` is null, or when `second` is null but `secondAttribute`
  // names one.
  static LayoutConstraint* create(QWidget* first, Attribute firstAttribute, Relation relation, QWidget* second,
                                  Attribute secondAttribute, double multiplier = 1.0, double constant = 0.0);

  QWidget* firstItem() const { return first_; }
  QWidget* secondItem() const { return second_; }
  Attribute firstAttribute() const { return a1_; }
  Attribute secondAttribute() const { return a2_; }
  Relation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double constant);
  float priority() const { return priority_; }
  void setPriority(float priority);
  bool isActive() const { return active_; }
  void setActive(bool active);
  static void activate(const QList<LayoutConstraint*>& constraints);
  static void deactivate(const QList<LayoutConstraint*>& constraints);

  // The constraints owned by (placing) `item`.
  static QList<LayoutConstraint*> constraintsOf(const QWidget* item);
  // Solves the active constraints of `superview`'s direct subviews.
  static void layoutSubviews(QWidget* superview);

 private:
  LayoutConstraint(QWidget* first, Attribute a1, Relation relation, QWidget* second, Attribute a2, double multiplier,
                   double constant);
  void invalidate();

  QPointer<QWidget> first_;
  QPointer<QWidget> second_;
  Attribute a1_;
  Attribute a2_;
  Relation relation_;
  double multiplier_;
  double constant_;
  float priority_ = Required;
  bool active_ = false;
};

}  // namespace tv
