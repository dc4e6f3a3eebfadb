/*
 * Stacks the containers of the combined modules in one scrolling column, takes the sum of their
 * heights as its own height and lets the mouse drag them into another order. Adding and removing a
 * module both end in reOrderViewsIsAnimated, which rebuilds the stack's constraints and then calls
 * updateSizes. viewOrderArray_ and the stored order run from bottom to top; activeViewsOrder_ is
 * the reverse, without ids that have no container. A drag edits activeViewsOrder_ alone, and its
 * end writes the result back reversed and stores it.
 */
#include "app/core/VKMCombinedWindowView.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <cmath>

#include <QAccessible>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "app/core/VKMModuleOrder.h"
#include "common/kit/YRAnimator.h"
#include "common/kit/YRView.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Numbers.h"

TV_REGISTER_CLASS(VKMCombinedWindowView)

using tv::LayoutConstraint;

namespace {
const QString kBackgroundColorIntegerDidChanged = QStringLiteral("VKMBackgroundColorIntegerDidChanged");
const QString kWindowDidOpen = QStringLiteral("MHWindowDidOpen");

// The lookup answers an unknown key with the key itself; that becomes an empty string here, so a
// screen reader is not given a raw key as the name.
QString localized(const QString& key) {
  const QString s = tv::mainBundleLocalizedString(key);
  return s == key ? QString() : s;
}
}  // namespace

VKMCombinedWindowView::VKMCombinedWindowView() : tv::View(QRectF(0, 0, 250, 1)) { create(); }

VKMCombinedWindowView::VKMCombinedWindowView(const QRectF& frame, QWidget* parent) : tv::View(frame, parent) {
  create();
}

void VKMCombinedWindowView::create() {
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, kBackgroundColorIntegerDidChanged,
                     [this](const tv::Notification& n) { backgroundColorIntegerDidChanged(n.object); });
  centre.addObserver(this, kWindowDidOpen, [this](const tv::Notification& n) { windowDidOpen(n.object); });
  // Linux has no system-wide scroller preference to follow.
  animationObject_ = std::make_unique<VKMViewAnimationObject>();
  scrollView_ = new VKMCombinedScrollView(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  tv::View::setFrameOf(scrollView_, bounds());
  scrollView_->show();
  YRView::addEdgeToEdgeConstraintsForSuperview(this, scrollView_);
  scrollView_->setAccessibleName(localized(QStringLiteral("AccessCombinedView")));
  // Starts with no height: updateSizes gives the document its height once there are containers to
  // add up.
  contentCombinedView_ = new tv::View(QRectF(0, 0, frame().width(), 0));
  scrollView_->setDocumentView(contentCombinedView_);
  scrollView_->scrollToTop();
  viewOrderArray_ = getViewsOrderDefaults();
  updateScrollStyle();
  layoutSubtreeIfNeeded();
}

VKMCombinedWindowView::~VKMCombinedWindowView() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  animationObject_.reset();
  // The constraints go before the containers and the document they tie together.
  dropStackConstraints();
  delete dragTopConstraint_;
  // The containers hand their panels back to the modules as they go.
  for (const auto& c : std::as_const(combinedWindowViews_)) delete c;
  combinedWindowViews_.clear();
  combinedMenuPreferences_.clear();
  viewOrderArray_.clear();
  if (scrollView_) {
    // takeWidget passes ownership of the document to the caller, so it is deleted here, apart from
    // the scroll view.
    delete scrollView_->takeWidget();
    delete scrollView_;
  }
}

// --- the dictionaries ---

VKMWindowViewModuleContainer* VKMCombinedWindowView::container(const QString& id) const {
  return combinedWindowViews_.value(id);
}

QVariantMap VKMCombinedWindowView::combinedWindowViews() const {
  QVariantMap map;
  // A container that was deleted elsewhere leaves a null pointer under its id; such entries are
  // left out.
  for (auto it = combinedWindowViews_.cbegin(); it != combinedWindowViews_.cend(); ++it)
    if (it.value()) map.insert(it.key(), QVariant::fromValue<QObject*>(it.value().data()));
  return map;
}

// Replaces the whole map and drops values that are not containers. Nothing is parented or laid out
// yet: identifiersUpdated has to follow for new containers to appear in the stack.
void VKMCombinedWindowView::setCombinedWindowViews(const QVariantMap& views) {
  QMap<QString, QPointer<VKMWindowViewModuleContainer>> next;
  for (auto it = views.cbegin(); it != views.cend(); ++it)
    if (auto* c = qobject_cast<VKMWindowViewModuleContainer*>(it.value().value<QObject*>())) next.insert(it.key(), c);
  combinedWindowViews_ = next;
}

// --- adding and removing ---

void VKMCombinedWindowView::identifiersUpdated() {
  std::optional<QStringList> stored;  // read once, when a module is new
  for (auto it = combinedWindowViews_.cbegin(); it != combinedWindowViews_.cend(); ++it) {
    VKMWindowViewModuleContainer* c = it.value();
    if (!c) continue;
    // A container already in the document is skipped, so calling this again does not double its
    // event filter or its edge constraints.
    if (c->parentWidget() != contentCombinedView_) {
      // Noted before the edge constraints tie the container to the document. From then on its
      // frame follows the document's width and no longer tells how wide the panel itself wants to
      // be.
      naturalWidths_.insert(it.key(), c->frame().width());
      contentCombinedView_->addSubview(c);
      c->installEventFilter(this);
      YRView::addEdgeConstraint(5, contentCombinedView_, c);
      YRView::addEdgeConstraint(6, contentCombinedView_, c);
    }
    if (!viewOrderArray_.contains(it.key())) {
      if (!stored) stored = getViewsOrderDefaults();
      // An id loaded from the stored order keeps its place there; this is for an id the running
      // order lacks. The index counts from the bottom of the stack, as viewOrderArray_ does.
      viewOrderArray_.insert(VKMModuleOrder::placeOf(it.key(), viewOrderArray_, *stored, moduleOrder_), it.key());
    }
  }
  reOrderViewsIsAnimated(false);
}

// Takes the module out of the running order but does not save that. The stored order keeps the id
// until a drag writes it anew, so identifiersUpdated can still consult its old place if the module
// comes back.
void VKMCombinedWindowView::removeBundleIdentifier(const QString& id) {
  if (QPointer<VKMWindowViewModuleContainer> c = combinedWindowViews_.take(id)) {
    // Stopped while the view still exists, before it is deleted below.
    animationObject_->stopAnimationForView(c);
    if (c == viewToDrag_) viewToDrag_ = nullptr;
    c->hide();
    c->setParent(nullptr);
    delete c.data();
  }
  naturalWidths_.remove(id);
  combinedMenuPreferences_.remove(id);
  viewOrderArray_.removeAll(id);
  reOrderViewsIsAnimated(false);
}

// --- stacking ---

QStringList VKMCombinedWindowView::activeViewsOrder() const {
  QStringList out;
  // Walked backwards because the last id is the topmost panel: with viewOrderArray_ A, B, C and no
  // container for B, the result is C, A.
  for (auto it = viewOrderArray_.crbegin(); it != viewOrderArray_.crend(); ++it)
    if (container(*it)) out.append(*it);
  return out;
}

void VKMCombinedWindowView::dropStackConstraints() {
  for (const QPointer<LayoutConstraint>& c : std::as_const(modulesViewDynamicContstraints_)) delete c.data();
  modulesViewDynamicContstraints_.clear();
}

// Adds up the ids in activeViewsOrder_, so that list has to be current before the sum is used;
// reOrderViewsIsAnimated refreshes it before it calls updateSizes.
double VKMCombinedWindowView::stackHeight() const {
  double h = 0;
  for (const QString& id : activeViewsOrder_)
    if (VKMWindowViewModuleContainer* c = container(id)) h += c->frame().height();
  return h;
}

bool VKMCombinedWindowView::eventFilter(QObject* watched, QEvent* event) {
  // Resizes that updateSizes causes itself are passed over, or it would be entered again from its
  // own layout. During a drag the height is held, so those are passed over too.
  if (event->type() == QEvent::Resize && !sizing_ && !draggingHeightActive_ && !viewToDrag_ && contentCombinedView_ &&
      watched->parent() == contentCombinedView_.data()) {
    // The stack's own layout keeps the sum of the heights; a different sum is
    // a panel that grew or shrank by itself.
    if (std::abs(stackHeight() - contentCombinedView_->height()) >= 0.5) updateSizes();
  }
  return tv::View::eventFilter(watched, event);
}

bool VKMCombinedWindowView::event(QEvent* event) {
  // Each opening puts the view into a fresh window: it comes as tall as its
  // stack, whatever height the last window held it to.
  if (event->type() == QEvent::ParentChange && parentWidget() && !viewToDrag_) updateSizes();
  return tv::View::event(event);
}

void VKMCombinedWindowView::updateSizes() {
  const QScopedValueRollback<bool> guard(sizing_, true);
  double width = 0;
  // The widest panel decides, measured by the widths noted at adoption. With the current frames,
  // which follow the document, the view could not become narrower after its widest module left.
  for (auto it = combinedWindowViews_.cbegin(); it != combinedWindowViews_.cend(); ++it)
    if (it.value()) width = std::max(width, naturalWidths_.value(it.key(), it.value()->frame().width()));
  if (width <= 0) width = frame().width();
  // While dragging, the height stays as it was at the press: y-up mouse points and top distances
  // are both measured against it, and a change would shift them under the pointer.
  const double height = draggingHeightActive_ ? draggingHeight_ : stackHeight();
  // The document takes the clip view's width; the stack decides its height.
  const bool scrolling = scrollView_ && scrollView_->bouncingEnabled();
  const double docWidth = scrolling ? scrollView_->viewport()->width() : width;
  contentCombinedView_->setFrame(QRectF(0, 0, docWidth, height));
  // As tall as the stack; where the window cannot grow so far, it holds this
  // view to its own height and the stack scrolls.
  setFrameSize(QSizeF(width, height));
  if (auto* superview = qobject_cast<tv::View*>(parentWidget())) superview->setNeedsLayout(true);
  layoutSubtreeIfNeeded();
  if (scrollView_) scrollView_->boundsDidChange(scrollView_);
}

// Chains the panels from top to bottom. For A above B: A's top is the document's top, B's top is
// A's bottom, and B's bottom is the document's bottom. A panel that grows therefore pushes down
// the ones below it.
void VKMCombinedWindowView::reOrderViewsIsAnimated(bool animated) {
  dropStackConstraints();
  activeViewsOrder_ = activeViewsOrder();
  VKMWindowViewModuleContainer* previous = nullptr;
  for (qsizetype i = 0; i < activeViewsOrder_.size(); ++i) {
    VKMWindowViewModuleContainer* c = container(activeViewsOrder_[i]);
    // In stacking order, so each one's neighbour above is placed before it.
    c->raise();
    if (!previous)
      modulesViewDynamicContstraints_.append(
          LayoutConstraint::create(c, LayoutConstraint::Top, LayoutConstraint::Equal, contentCombinedView_, LayoutConstraint::Top));
    else
      modulesViewDynamicContstraints_.append(
          LayoutConstraint::create(c, LayoutConstraint::Top, LayoutConstraint::Equal, previous, LayoutConstraint::Bottom));
    if (i == activeViewsOrder_.size() - 1)
      modulesViewDynamicContstraints_.append(LayoutConstraint::create(c, LayoutConstraint::Bottom, LayoutConstraint::Equal,
                                                                      contentCombinedView_, LayoutConstraint::Bottom));
    previous = c;
  }
  for (const QPointer<LayoutConstraint>& c : std::as_const(modulesViewDynamicContstraints_))
    if (c) c->setActive(true);
  // Needs the new activeViewsOrder_ and the active constraints, since it sums the one and lays out
  // by the other.
  updateSizes();
  // A guarded pointer, so the animation's callback does nothing if the document is gone by the
  // time it runs.
  QPointer<tv::View> doc = contentCombinedView_;
  doc->setNeedsLayout(true);
  YRAnimator::animateWithDuration(animated ? AnimationDuration : 0, [doc] {
    if (doc) doc->layoutSubtreeIfNeeded();
  });
}

// Gives each panel its own distance from the document's top instead of chaining it to its
// neighbour, because the dragged panel moves freely. With heights 50, 80 and 40 and the middle one
// dragged, the first sits at 0 and the last at 130, leaving a gap of 80.
void VKMCombinedWindowView::reOrderViewsWhileDragging() {
  dropStackConstraints();
  float y = 0;
  for (const QString& id : std::as_const(activeViewsOrder_)) {
    VKMWindowViewModuleContainer* c = container(id);
    if (!c) continue;
    if (c != viewToDrag_) {
      modulesViewDynamicContstraints_.append(LayoutConstraint::create(
          c, LayoutConstraint::Top, LayoutConstraint::Equal, contentCombinedView_, LayoutConstraint::Top, 1.0, y));
      // mouseDragged compares the dragged panel's top with these places, which are where the
      // others are heading, not where their animation has them at the moment.
      topConstantToCompareWhileReodering_.insert(id, y);
    }
    // The dragged one's height too: a gap stays where it will land.
    y += float(c->frame().height());
  }
  for (const QPointer<LayoutConstraint>& c : std::as_const(modulesViewDynamicContstraints_))
    if (c) c->setActive(true);
  QPointer<tv::View> doc = contentCombinedView_;
  doc->setNeedsLayout(true);
  YRAnimator::animateWithDuration(
      AnimationDuration,
      [doc] {
        if (doc) doc->layoutSubtreeIfNeeded();
      },
      [] {});
}

// --- dragging ---

QPointF VKMCombinedWindowView::mouseLocation(const QPointF& qtPoint) const {
  // Maps into the document, so scrolling is accounted for, then turns the y axis up to match
  // frame(): 40 below the top of a document 300 high becomes y 260.
  const QPointF p = contentCombinedView_->mapFrom(this, qtPoint);
  return QPointF(p.x(), contentCombinedView_->height() - p.y());
}

void VKMCombinedWindowView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDown(mouseLocation(event->position()));
  // Accepting the press brings the following moves and the release here. When no container was
  // hit, the press is passed on to the parent.
  if (viewToDrag_)
    event->accept();
  else
    event->ignore();
}

void VKMCombinedWindowView::mouseMoveEvent(QMouseEvent* event) {
  if (!viewToDrag_) return tv::View::mouseMoveEvent(event);
  mouseDragged(mouseLocation(event->position()));
  event->accept();
}

void VKMCombinedWindowView::mouseReleaseEvent(QMouseEvent* event) {
  if (!viewToDrag_) return tv::View::mouseReleaseEvent(event);
  mouseUp();
  event->accept();
}

void VKMCombinedWindowView::mouseDown(const QPointF& point) {
  // With fewer than two ids there is nothing to reorder.
  if (viewOrderArray_.size() < 2) return;
  activeViewsOrder_ = activeViewsOrder();
  topConstantToCompareWhileReodering_.clear();
  delete dragTopConstraint_.data();
  for (const QString& id : std::as_const(activeViewsOrder_)) {
    VKMWindowViewModuleContainer* c = container(id);
    if (!c || !c->frame().contains(point)) continue;
    // Set before reOrderViewsWhileDragging, which leaves this container out and keeps its gap
    // open.
    viewToDrag_ = c;
    c->raise();
    dragPointOrigin_ = point;
    itemDragged_ = id;
    draggingHeight_ = contentCombinedView_->frame().height();
    draggingHeightActive_ = true;
    reOrderViewsWhileDragging();
    const QRectF f = c->frame();
    // Turns the y-up frame into a distance from the top: in a document 300 high, a frame at y 120
    // with height 80 gives 300 - 200 = 100.
    originalDragTopConstant_ = float(contentCombinedView_->frame().height() - (f.y() + f.height()));
    dragTopConstraint_ = LayoutConstraint::create(c, LayoutConstraint::Top, LayoutConstraint::Equal, contentCombinedView_,
                                                  LayoutConstraint::Top, 1.0, originalDragTopConstant_);
    dragTopConstraint_->setActive(true);
    // The doc lays out in the next turn; the container stays where it is until the mouse moves.
    viewtoDragHighlightStart();
    return;
  }
}

void VKMCombinedWindowView::mouseDragged(const QPointF& point) {
  auto* dragged = qobject_cast<VKMWindowViewModuleContainer*>(viewToDrag_.data());
  if (!dragged || !dragTopConstraint_) return;
  // Moving up raises y and so lowers the distance from the top: from 100, a pointer going from y
  // 200 to 230 gives 70.
  const float c = originalDragTopConstant_ - float(point.y() - dragPointOrigin_.y());
  dragTopConstraint_->setConstant(c);
  // The container follows the mouse at once; a layout pass now would also
  // jump the others to the ends of their animations.
  const QRectF f = dragged->frame();
  dragged->setFrame(QRectF(f.x(), contentCombinedView_->frame().height() - c - f.height(), f.width(), f.height()));
  contentCombinedView_->setNeedsLayout(false);

  const qsizetype d = activeViewsOrder_.indexOf(itemDragged_);
  if (d < 0) return;
  const qsizetype count = activeViewsOrder_.size();
  // Moves the dragged panel one place per mouse event. With three panels of 50, dragging the
  // lowest from 100 up to 50 reaches the middle one's place and they swap; the middle one now
  // rests at 100, so the panel has to go below 100 to swap back. A fast move past several panels
  // catches up over the next events.
  for (qsizetype h = 0; h < count; ++h) {
    const QString& id = activeViewsOrder_[h];
    if (id == itemDragged_) continue;
    const float t = topConstantToCompareWhileReodering_.value(id, 0.0f);
    qsizetype index = -1;
    if (c <= t && h < d)
      index = d < 2 ? 0 : d - 1;
    else if (c > t && h > d)
      index = std::min(d + 1, count - 1);
    if (index < 0) continue;
    activeViewsOrder_.removeAt(d);
    // The index applies after the removal: d + 1 lands just behind the lower neighbour, d - 1 just
    // before the upper one.
    activeViewsOrder_.insert(index, itemDragged_);
    reOrderViewsWhileDragging();
    return;
  }
}

void VKMCombinedWindowView::mouseUp() {
  if (!viewToDrag_) return;
  // Has to come before viewToDrag_ is cleared, since it finds the container through it.
  viewtoDragHighlightStop();
  viewToDrag_ = nullptr;
  viewOrderArray_.clear();
  // Back to the bottom-to-top direction of the stored order: C, A, B on screen is kept as B, A, C.
  for (auto it = activeViewsOrder_.crbegin(); it != activeViewsOrder_.crend(); ++it) viewOrderArray_.append(*it);
  delete dragTopConstraint_.data();
  saveViewsOrderDefaults();
  // Released before the stack is rebuilt, so that updateSizes goes by the sum of the heights
  // again.
  draggingHeightActive_ = false;
  reOrderViewsIsAnimated(true);
}

void VKMCombinedWindowView::viewtoDragHighlightStart() {
  auto* c = qobject_cast<VKMWindowViewModuleContainer*>(viewToDrag_.data());
  if (!c) return;
  // The window's content view knows the window's colour.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    // Only a property declared by the widget's class counts here, not one set dynamically. The
    // nearest ancestor that has it ends the search, even when its colour is invalid; then there is
    // no highlight.
    if (w->metaObject()->indexOfProperty("windowBackgroundColor") < 0) continue;
    QColor colour = w->property("windowBackgroundColor").value<QColor>();
    if (!colour.isValid()) return;
    colour.setAlphaF(0.9f);
    c->setLayerBackgroundColor(colour);
    return;
  }
}

void VKMCombinedWindowView::viewtoDragHighlightStop() {
  if (auto* c = qobject_cast<VKMWindowViewModuleContainer*>(viewToDrag_.data()))
    c->setLayerBackgroundColor(Qt::transparent);
}

// --- the stored order ---

QStringList VKMCombinedWindowView::getViewsOrderDefaults() const {
  QStringList order;
  // Without a stored list the order is empty, and entries that are not strings are skipped.
  for (const QVariant& v : VKMUserDefaults::getValueFromThePrefDico(QString::fromLatin1(OrderingKey)).toList())
    if (v.typeId() == QMetaType::QString) order.append(v.toString());
  return order;
}

void VKMCombinedWindowView::saveViewsOrderDefaults() {
  QVariantList order;
  for (const QString& id : std::as_const(viewOrderArray_)) order.append(id);
  VKMUserDefaults::updateThePrefDicoWithObject(order, QString::fromLatin1(OrderingKey));
}

// --- window and look ---

void VKMCombinedWindowView::windowDidOpen(const QVariant& object) {
  QObject* opened = object.value<QObject*>();
  // The notification comes for other windows too; only the one this view is in moves the focus.
  if (!opened || opened != window() || !scrollView_) return;
  scrollView_->setFocus(Qt::OtherFocusReason);
  // Sent explicitly because setFocus does nothing when the scroll view already has the focus, and
  // a screen reader would then hear nothing of the opening.
  QAccessibleEvent focus(scrollView_, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

void VKMCombinedWindowView::backgroundColorIntegerDidChanged(const QVariant& object) {
  setWindowBackgroundStyle(tv::integerValue(object));
  updateScrollStyle();
}

void VKMCombinedWindowView::setWindowBackgroundStyle(qint64 style) {
  windowBackgroundStyle_ = style;
  // A light knob on the dark palette colour, a dark one on the others.
  scrollerKnobStyle_ = style == 0 ? KnobLight : KnobDark;
  applyScrollerLook();
}

void VKMCombinedWindowView::updateScrollStyle() {
  scrollerStyle_ = OverlayScrollerStyle;
  applyScrollerLook();
}

// Passes on the knob and the scroller style together from the fields. Before the scroll view
// exists it does nothing, and the fields keep their values for the next call.
void VKMCombinedWindowView::applyScrollerLook() {
  if (!scrollView_) return;
  scrollView_->setScrollerKnobStyle(scrollerKnobStyle_);
  scrollView_->setScrollerStyle(scrollerStyle_);
}
