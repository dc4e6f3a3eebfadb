/*
 * Builds layout constraints between widgets and chains the text fields of a view tree for keyboard
 * focus. The two-view constraint helpers go through make, which refuses missing views; the adding
 * ones then activate the result, while the others hand it back for the caller to activate. For the
 * focus chain, updateLoopViewFor waits for the main queue, flattens the tree, keeps the text
 * fields, sorts them by height and links neighbours.
 */
#include "common/kit/YRView.h"

#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

using tv::LayoutConstraint;

namespace {
// Numbers outside 0 to 10 become NotAnAttribute, so the cast is made only inside the checked
// range: 7 passes through, 11 and -1 do not.
LayoutConstraint::Attribute attribute(qint64 edge) {
  return (edge >= 0 && edge <= 10) ? LayoutConstraint::Attribute(edge) : LayoutConstraint::NotAnAttribute;
}

// Both sides use the same edge, with `first` as the side being placed. Callers must test the
// result, which is null when either view is missing.
LayoutConstraint* make(qint64 edge, QWidget* first, QWidget* second, double multiplier, double constant) {
  if (!first || !second) return nullptr;
  return LayoutConstraint::create(first, attribute(edge), LayoutConstraint::Equal, second, attribute(edge), multiplier,
                                  constant);
}
}  // namespace

YRView::YRView(QWidget* parent) : tv::View(parent) {}

void YRView::addEdgeConstraint(qint64 edge, QWidget* superview, QWidget* subview) {
  if (LayoutConstraint* c = make(edge, subview, superview, 1.0, 0.0)) c->setActive(true);
}

void YRView::addEdgeConstraintWithPriority(qint64 edge, QWidget* superview, QWidget* subview, float priority) {
  if (LayoutConstraint* c = make(edge, subview, superview, 1.0, 0.0)) {
    // Set before activation, so the constraint does not take part in the layout at its default
    // priority first.
    c->setPriority(priority);
    c->setActive(true);
  }
}

void YRView::addEdgeConstraintWithConstant(qint64 edge, QWidget* superview, QWidget* subview, float constant) {
  if (LayoutConstraint* c = make(edge, subview, superview, 1.0, double(constant))) c->setActive(true);
}

LayoutConstraint* YRView::edgeConstraint(qint64 edge, QWidget* superview, QWidget* subview, float constant) {
  return make(edge, subview, superview, 1.0, double(constant));
}

LayoutConstraint* YRView::edgeConstraint(qint64 edge, QWidget* superview, QWidget* subview, float constant,
                                         float multiplier) {
  return make(edge, subview, superview, double(multiplier), double(constant));
}

// Calls create directly because make would refuse the null second view. With no second side the
// constant alone decides: edge 7 with constant 120 asks for a width of 120.
LayoutConstraint* YRView::edgeConstraint(qint64 edge, QWidget* view, float constant) {
  if (!view) return nullptr;
  return LayoutConstraint::create(view, attribute(edge), LayoutConstraint::Equal, nullptr,
                                  LayoutConstraint::NotAnAttribute, 1.0, double(constant));
}

// Leading, trailing, top and bottom, as four separate active constraints.
void YRView::addEdgeToEdgeConstraintsForSuperview(QWidget* superview, QWidget* subview) {
  for (qint64 edge : {5, 6, 3, 4}) addEdgeConstraint(edge, superview, subview);
}

void YRView::addEdgeConstraint(qint64 edge, QWidget*, QWidget* viewA, QWidget* viewB) {
  if (LayoutConstraint* c = make(edge, viewA, viewB, 1.0, 0.0)) c->setActive(true);
}

void YRView::addEdgeToEdgeConstraintsForSuperview(QWidget* superview, QWidget* viewA, QWidget* viewB) {
  for (qint64 edge : {5, 6, 3, 4}) addEdgeConstraint(edge, superview, viewA, viewB);
}

QList<QWidget*> YRView::allSubviewsFor(QWidget* view) {
  QList<QWidget*> out;
  if (!view) return out;
  out.append(view);
  for (QWidget* sub : tv::View::subviewsOf(view)) out += allSubviewsFor(sub);
  return out;
}

QList<QWidget*> YRView::allSubviewsToIncludeInLoopFor(QWidget* view) {
  QList<QWidget*> out;
  for (QWidget* w : allSubviewsFor(view))
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) out.append(w);
  return out;
}

QList<QWidget*> YRView::viewsScreenOrdered(const QList<QWidget*>& views) {
  QList<QPair<double, QWidget*>> keyed;
  for (QWidget* v : views) {
    const QPointF origin = tv::View::frameOf(v).topLeft();
    keyed.append({tv::View::convertPointOf(v, origin, nullptr).y(), v});
  }
  // Larger y comes first, which is top to bottom as long as y grows upwards. Heights 120, 300, 300
  // come out as the two 300s in their given order, then 120.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<QWidget*> out;
  for (const auto& k : keyed) out.append(k.second);
  return out;
}

void YRView::updateLoopViewFor(QWidget* view) {
  // The view may be destroyed before the main queue gets to the block, so it is held weakly and
  // tested there.
  QPointer<QWidget> target(view);
  tv::dispatch::globalAsync(
      [target] {
        tv::dispatch::mainAsync([target] {
          if (!target) return;
          // Collected inside the main-queue block, so the list reflects the tree as it is then and
          // its raw pointers are not kept across queues.
          const QList<QWidget*> fields = viewsScreenOrdered(allSubviewsToIncludeInLoopFor(target));
          // Fields a, b, c give the pairs a-b and b-c; with fewer than two fields nothing is
          // linked.
          for (qsizetype i = 0; i + 1 < fields.size(); ++i) QWidget::setTabOrder(fields[i], fields[i + 1]);
        });
      },
      tv::dispatch::Priority::High);
}

float YRView::layerContentScale() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isWindow() || !w->windowHandle()) continue;
      QScreen* screen = w->windowHandle()->screen();
      // The first window with a native handle decides: if it has no screen, the fallback is
      // returned without trying the next window.
      if (!screen) return 2.0f;
      const float ratio = float(screen->devicePixelRatio());
      return ratio == 0 ? 2.0f : ratio;
    }
  }
  return 2.0f;
}
