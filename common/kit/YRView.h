#pragma once
// A view base class whose class methods build edge constraints (pinning an
// edge to the superview's, or fixing a size) and order a view tree's text
// fields into a keyboard loop. Edge numbers: 3 top, 4 bottom, 5 leading,
// 6 trailing, 7 width, 8 height (0 none). Main thread only.
#include "platform/gui/LayoutConstraint.h"
#include "platform/gui/View.h"

#include <QList>

class YRView : public tv::View {
  Q_OBJECT
 public:
  explicit YRView(QWidget* parent = nullptr);

  bool adjustForKeyboardEnabled() const { return adjustForKeyboardEnabled_; }
  void setAdjustForKeyboardEnabled(bool enabled) { adjustForKeyboardEnabled_ = enabled; }

  // sub.e = super.e, active. Nothing is made when a view is missing.
  static void addEdgeConstraint(qint64 edge, QWidget* superview, QWidget* subview);
  static void addEdgeConstraintWithPriority(qint64 edge, QWidget* superview, QWidget* subview, float priority);
  static void addEdgeConstraintWithConstant(qint64 edge, QWidget* superview, QWidget* subview, float constant);
  // Inactive constraints; null when a view is missing.
  static tv::LayoutConstraint* edgeConstraint(qint64 edge, QWidget* superview, QWidget* subview, float constant);
  static tv::LayoutConstraint* edgeConstraint(qint64 edge, QWidget* superview, QWidget* subview, float constant,
                                              float multiplier);
  // view.e = constant.
  static tv::LayoutConstraint* edgeConstraint(qint64 edge, QWidget* view, float constant);
  static void addEdgeToEdgeConstraintsForSuperview(QWidget* superview, QWidget* subview);
  // a.e = b.e; the superview takes no part.
  static void addEdgeConstraint(qint64 edge, QWidget* superview, QWidget* viewA, QWidget* viewB);
  static void addEdgeToEdgeConstraintsForSuperview(QWidget* superview, QWidget* viewA, QWidget* viewB);

  // The view, then each subview's own list (depth first, pre-order).
  static QList<QWidget*> allSubviewsFor(QWidget* view);
  // The text fields (line edits and labels) of that list, in order.
  static QList<QWidget*> allSubviewsToIncludeInLoopFor(QWidget* view);
  // Top to bottom by each view's frame origin taken as a point of the view
  // itself, in window coordinates; equal heights keep their order.
  static QList<QWidget*> viewsScreenOrdered(const QList<QWidget*>& views);
  // Later, on the main queue: chains the text fields in screen order.
  static void updateLoopViewFor(QWidget* view);
  static QObject* currentStoryboard() { return nullptr; }
  // The pixel ratio of the first shown window's screen; 2.0 when there is none.
  static float layerContentScale();

 private:
  bool adjustForKeyboardEnabled_ = false;
};
