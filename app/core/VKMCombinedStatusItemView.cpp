/*
 * Lays the views of several modules side by side as one status item and lets the user reorder them
 * with a Shift-drag. New views are set by identifier, then identifiersUpdated puts them into the
 * renderer's content view, and reOrderViews gives each its x and the item its width. The
 * off-screen renderer makes an image of that content view, which drawRect paints; during a drag
 * the content view itself sits in the item instead. Frame changes of the module views and the
 * notifications for settings and spacing lead back to reOrderViews, which laying_ keeps from
 * entering itself.
 */
#include "app/core/VKMCombinedStatusItemView.h"

#include "common/kit/VKMCompactForm.h"

#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintDevice>
#include <cmath>
#include <optional>

#include "app/core/VKMHostImages.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMModuleOrder.h"
#include "common/kit/VKMImageTools.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YROSVersion.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"

TV_REGISTER_CLASS(VKMCombinedStatusItemView)

namespace {
const QString kShowInMenuBar = QStringLiteral("showInMenuBar");

// The appearance the item's window reports (its own when it has one, else the desktop's).
QString appearanceOf(QWidget* window) {
  if (window && tv::responds(window, "effectiveAppearance")) {
    const QString name = tv::perform(window, "effectiveAppearance").toString();
    if (!name.isEmpty()) return name;
  }
  return tv::Appearance::instance().currentName();
}
}  // namespace

// The frame of one by one only holds the place: reOrderViews sets the real size once there are
// modules to lay out.
VKMCombinedStatusItemView::VKMCombinedStatusItemView() : tv::View(QRectF(0, 0, 1, 1)) { create(); }

VKMCombinedStatusItemView::VKMCombinedStatusItemView(const QRectF& frame, QWidget* parent) : tv::View(frame, parent) {
  create();
}

// The order of these steps matters. The renderer must exist before prepareIconViewImage, which
// asks hostView where the pictogram goes, and colorObject_ before bindVariables, which binds to
// it. Observers come after the objects their handlers use.
void VKMCombinedStatusItemView::create() {
  itemSpacingCoeff_ = 100;
  updateRenderActiveStatus();
  if (isRendererActive_) {
    isImageVisible_ = true;
    offscreenRenderer_ = std::make_unique<VKMOffScreenRenderer>();
    offscreenRenderer_->setDelegate(this);
  }
  viewOrderArray_ = getViewsOrderDefaults();
  colorObject_ = std::make_unique<VKMColor>();
  animationObject_ = std::make_unique<VKMViewAnimationObject>();
  bindVariables();
  prepareIconViewImage();
  registerObserver();
  viewDidMoveToWindow();
}

// Observers and the binding go first, so that neither reaches an item half taken down, and the
// animations stop before the views they move are handed back. The renderer goes last, since
// hostView and the parent test in the loop still need its content view.
VKMCombinedStatusItemView::~VKMCombinedStatusItemView() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  tv::unbind(this, "iconColor");
  animationObject_.reset();
  // The module views belong to their modules: hand them back before the
  // renderer's window goes.
  for (const QPointer<QWidget>& view : std::as_const(statusItemViews_)) {
    if (!view) continue;
    view->removeEventFilter(this);
    QWidget* host = hostView();
    // A view that has meanwhile been given another parent is left where it is, shown or hidden;
    // only those still under this item or its renderer are detached, as a parent deletes its
    // children with itself.
    if (view->parentWidget() == host || view->parentWidget() == this ||
        (offscreenRenderer_ && view->parentWidget() == offscreenRenderer_->contentView())) {
      view->hide();
      view->setParent(nullptr);
    }
  }
  offscreenRenderer_.reset();
}

// --- set-up ---

void VKMCombinedStatusItemView::updateRenderActiveStatus() {
  // Newer systems show an image of the views; here every system does, since a
  // tray holds images.
  isRendererActive_ = YROSVersion::OSVersion() >= 13;
}

// The parent the module views belong under. With a renderer this is its content view even during a
// drag, when that view has moved into the item, so a parent test against hostView holds in both
// states.
QWidget* VKMCombinedStatusItemView::hostView() const {
  if (isRendererActive_ && offscreenRenderer_) return offscreenRenderer_->contentView();
  return const_cast<VKMCombinedStatusItemView*>(this);
}

QObject* VKMCombinedStatusItemView::renderer() {
  if (isRendererActive_ && offscreenRenderer_) return offscreenRenderer_.get();
  return this;
}

void VKMCombinedStatusItemView::bindVariables() { tv::bind(this, "iconColor", colorObject_.get(), "statusIconColor"); }

// The pictogram stands in when modules exist but none is shown. Its width keeps the picture's
// proportions at the bar's height: a picture of 44 by 22 in a bar 24 high becomes 48 wide. Without
// a picture a square of 22 is assumed, which also keeps the division away from a height of zero.
void VKMCombinedStatusItemView::prepareIconViewImage() {
  pictogram_ = VKMHostImages::imageNamed(QStringLiteral("picto_vkm"));
  const QSizeF size = pictogram_.isNull() ? QSizeF(22, 22) : pictogram_.size();
  const double width = menubarHeight() * (size.width() / size.height());
  vkmIconImageView_ = new VKMDefaultIconView(QRectF(0, 0, width, menubarHeight()));
  vkmIconImageView_->hide();
  if (auto* host = qobject_cast<tv::View*>(hostView())) host->addSubview(vkmIconImageView_);
  vkmIconImageView_->hide();
  setIconColor(iconColor_);
}

void VKMCombinedStatusItemView::registerObserver() {
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, vkmhost::kModuleSettingsChanged, [this](const tv::Notification&) { updateChangeFromSettings(); });
  centre.addObserver(this, vkmhost::kUpdateCombinedSpacing,
                     [this](const tv::Notification& n) { updateCombinedSpacing(n.object); });
  // A combined module's views took a new sample: the item shows it with them,
  // not at the renderer's next tick (an open panel would show a newer one).
  centre.addObserver(this, vkm::kModuleViewsDidUpdate, [this](const tv::Notification& n) {
    // The notification's object is the module's identifier; samples of modules that are not part
    // of this item cause no rendering.
    if (offscreenRenderer_ && statusItemViews_.contains(n.object.toString())) offscreenRenderer_->scheduleRender();
  });
  // Frame changes of the module views arrive through their events (eventFilter).
}

// --- the views ---

QVariantMap VKMCombinedStatusItemView::statusItemViews() const {
  QVariantMap map;
  for (auto it = statusItemViews_.cbegin(); it != statusItemViews_.cend(); ++it)
    if (it.value()) map.insert(it.key(), QVariant::fromValue<QObject*>(it.value().data()));
  return map;
}

// Only swaps the map and takes the event filter off views that left it; values that are no widgets
// are dropped. New views get their parent, their filter and their place in the order from
// identifiersUpdated, which has to follow.
void VKMCombinedStatusItemView::setStatusItemViews(const QVariantMap& views) {
  QMap<QString, QPointer<QWidget>> next;
  for (auto it = views.cbegin(); it != views.cend(); ++it)
    if (auto* view = qobject_cast<QWidget*>(it.value().value<QObject*>())) next.insert(it.key(), view);
  for (auto it = statusItemViews_.cbegin(); it != statusItemViews_.cend(); ++it)
    if (it.value() && !next.values().contains(it.value())) it.value()->removeEventFilter(this);
  statusItemViews_ = next;
}

// Can be called again with views already known: Qt keeps a single installation of the same event
// filter, and an identifier already in viewOrderArray_ keeps its place.
void VKMCombinedStatusItemView::identifiersUpdated() {
  auto* host = qobject_cast<tv::View*>(hostView());
  std::optional<QStringList> stored;  // read once, when a module is new
  for (auto it = statusItemViews_.cbegin(); it != statusItemViews_.cend(); ++it) {
    QWidget* view = it.value();
    if (!view) continue;
    if (offscreenRenderer_ && host == offscreenRenderer_->contentView())
      offscreenRenderer_->addSubview(view);  // already there: only brought to the front
    else if (host && view->parentWidget() != host)
      host->addSubview(view);
    view->installEventFilter(this);
    if (!viewOrderArray_.contains(it.key())) {
      // The stored order may still know a place that viewOrderArray_ has lost, because
      // removeBundleIdentifier drops the identifier from memory only; what is stored changes when
      // a drag saves it.
      if (!stored) stored = getViewsOrderDefaults();
      viewOrderArray_.insert(VKMModuleOrder::placeOf(it.key(), viewOrderArray_, *stored, moduleOrder_), it.key());
    }
  }
  reOrderViews();
}

// The filter comes off before the view is hidden and detached, so these changes start no layout of
// their own; the one at the end does it. When the last view goes, that layout finds none and asks
// the delegate to remove the whole item.
void VKMCombinedStatusItemView::removeBundleIdentifier(const QString& id) {
  if (QPointer<QWidget> view = statusItemViews_.take(id)) {
    view->removeEventFilter(this);
    animationObject_->stopAnimationForView(view);
    if (view == viewToDrag_) viewToDrag_ = nullptr;
    view->hide();
    view->setParent(nullptr);
  }
  viewOrderArray_.removeAll(id);
  reOrderViews();
}

QVariantMap VKMCombinedStatusItemView::moduleStatus() const {
  return VKMUserDefaults::getValueFromThePrefDico(vkmhost::kModuleStatus).toMap();
}

// A module is shown unless its entry says otherwise: no entry, or an entry without the key, counts
// as shown, so a module never configured appears.
bool VKMCombinedStatusItemView::showsInMenubar(const QVariantMap& status, const QString& id) {
  const QVariant entry = status.value(id);
  if (!entry.isValid()) return true;
  const QVariant value = entry.toMap().value(kShowInMenuBar);
  return value.isValid() ? tv::UserDefaults::boolValue(value) : true;
}

bool VKMCombinedStatusItemView::isStatusItemShowInMenubar(const QString& id) const {
  return showsInMenubar(moduleStatus(), id);
}

QStringList VKMCombinedStatusItemView::visibleIds(const QVariantMap& status) const {
  QStringList out;
  for (const QString& id : viewOrderArray_)
    if (showsInMenubar(status, id)) out.append(id);
  return out;
}

QStringList VKMCombinedStatusItemView::viewOrderArrayVisible() const { return visibleIds(moduleStatus()); }

// Only x decides, over the full height of the item. The right edge is excluded, so two views that
// touch never both match; a point in the gap between two views gives a null string.
QString VKMCombinedStatusItemView::toolTipAt(const QPointF& point) const {
  for (const QString& id : viewOrderArrayVisible()) {
    QWidget* view = statusItemViews_.value(id);
    if (!view) continue;
    const QRectF f = frameOf(view);
    // What the module's square on a tray shows: its value, named.
    if (point.x() >= f.x() && point.x() < f.x() + f.width())
      return VKMCompactForm::describe(view, VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(id));
  }
  return {};
}

void VKMCombinedStatusItemView::updateChangeFromSettings() { reOrderViews(); }

// Places the views that have one in the stored order, from left to right, and ends in one of three
// ways: no views at all, the item is removed; views but all hidden, the pictogram is shown;
// otherwise the item takes the summed width. Each exit must clear laying_, or no later layout
// would run.
void VKMCombinedStatusItemView::reOrderViews() {
  // Setting a frame below sends Move and Resize events, which eventFilter turns into another call
  // of this method; without the flag it would call itself while laying out.
  if (laying_) return;
  laying_ = true;
  // Views still gliding from a drag stop where the final layout puts them.
  animationObject_->stopAll();
  const QVariantMap status = moduleStatus();
  const QStringList visible = visibleIds(status);
  const QString lastVisible = visible.isEmpty() ? QString() : visible.last();
  // The coefficient is a percentage of ItemSpacing, rounded down to whole points: were ItemSpacing
  // 5, a coefficient of 50 would give 2.5 and so a gap of 2.
  const float gap = float(std::floor(itemSpacingCoeff_ / 100.0 * ItemSpacing));
  float x = 0;
  int count = 0;
  for (const QString& id : std::as_const(viewOrderArray_)) {
    QWidget* view = statusItemViews_.value(id);
    if (!view) continue;
    ++count;
    if (showsInMenubar(status, id)) {
      view->show();
      const QRectF f = frameOf(view);
      setFrameOf(view, QRectF(x, 0, f.width(), f.height()));
      // The last visible view adds no gap. With widths 30 and 40 and a gap of 6, the views stand
      // at 0 and 36 and the item is 76 wide.
      x += id == lastVisible ? float(f.width()) : gap + float(f.width());
    } else {
      view->hide();
    }
  }
  const double h = menubarHeight();
  VKMOffScreenRenderer* r = isRendererActive_ ? offscreenRenderer_.get() : nullptr;
  if (viewOrderArray_.isEmpty() || count == 0) {
    vkmIconImageView_->hide();
    // Cleared before the delegate is called, so that a layout it sets off in turn is not
    // swallowed.
    laying_ = false;
    removeCombo();
    return;
  }
  // There are views, but none added any width: the pictogram keeps the item visible and clickable.
  if (x == 0) {
    const double w = vkmIconImageView_->frame().width();
    vkmIconImageView_->setFrameOrigin(QPointF(0, 0));
    if (r) r->setFrame(QRectF(0, 0, w, h));
    setFrame(QRectF(0, 0, w, h));
    vkmIconImageView_->show();
    if (r) {
      r->setFrame(QRectF(0, 0, w, h));
      r->updateImage();
    }
    laying_ = false;
    return;
  }
  vkmIconImageView_->hide();
  if (r) {
    r->setFrame(QRectF(0, 0, x, h));
    r->updateImage();
  }
  setFrame(QRectF(0, 0, x, h));
  laying_ = false;
}

void VKMCombinedStatusItemView::removeCombo() { tv::perform(delegate_, "removeCombinedCombo"); }

// Takes either a number or a control, whose floatValue is then read. Anything that does not
// convert to a number leaves the spacing as it was.
void VKMCombinedStatusItemView::updateCombinedSpacing(const QVariant& object) {
  QVariant value = object;
  if (auto* control = object.value<QObject*>()) value = control->property("floatValue");
  bool ok = false;
  const double coeff = value.toDouble(&ok);
  if (!ok) return;
  itemSpacingCoeff_ = double(float(coeff));
  reOrderViews();
}

void VKMCombinedStatusItemView::viewFrameChanged(QWidget* view) {
  // While the user drags, the views move by mouse and by animation; a layout then would snap them
  // back into their slots. mouseUp does the final one after clearing both marks. Views no longer
  // under the host are not this item's to lay out.
  if (!view || view->parentWidget() != hostView() || viewToDrag_ || tracking_) return;
  reOrderViews();
}

bool VKMCombinedStatusItemView::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched->isWidgetType())
    viewFrameChanged(static_cast<QWidget*>(watched));
  return tv::View::eventFilter(watched, event);
}

// --- the window and the image ---

bool VKMCombinedStatusItemView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
      viewDidMoveToWindow();
      break;
    default:
      break;
  }
  return tv::View::event(event);
}

void VKMCombinedStatusItemView::viewDidMoveToWindow() {
  const bool inWindow = tv::View::windowOf(this) != nullptr;
  // Returns early only when the remembered state and the renderer both agree with the window; a
  // renderer that is out of step is set again even if the item itself has not moved.
  if (inWindow == inWindow_ && offscreenRenderer_ && offscreenRenderer_->isActive() == inWindow) return;
  inWindow_ = inWindow;
  // Rendering runs only while the item is shown.
  if (isRendererActive_ && offscreenRenderer_) offscreenRenderer_->setIsActive(inWindow);
}

void VKMCombinedStatusItemView::updateRendering() {
  // Drawn when the item is: a tray that shows the modules apart never draws it.
  if (offscreenRenderer_) update();
}

void VKMCombinedStatusItemView::drawRect(tv::Painter& painter, const QRectF&) {
  if (isRendererActive_ && offscreenRenderer_) {
    if (isImageVisible_) combImage_ = offscreenRenderer_->image();
    if (isImageVisible_ && !combImage_.isNull()) {
      const qreal r = combImage_.devicePixelRatio();
      painter.qt().setRenderHint(QPainter::SmoothPixmapTransform);
      // The image is measured in device pixels, so its size is divided by its ratio: 200 pixels at
      // a ratio of 2 are drawn 100 wide.
      painter.drawImage(combImage_, QRectF(0, 0, combImage_.width() / r, combImage_.height() / r));
    }
    offscreenRenderer_->setEffectiveAppearance(appearanceOf(window()));
    // Shown sharper than rendered (a 2x tray pixmap): render at that scale from now on.
    const qreal ratio = painter.qt().device() ? painter.qt().device()->devicePixelRatioF() : 1.0;
    // The scale only ever grows, so drawing in turn on a 1x and a 2x device does not render anew
    // each time. The new image is queued, to be made after this paint has ended rather than within
    // it.
    if (ratio > offscreenRenderer_->renderScale()) {
      offscreenRenderer_->setRenderScale(ratio);
      QMetaObject::invokeMethod(offscreenRenderer_.get(), "updateImage", Qt::QueuedConnection);
    }
  }
  // The pictogram follows the highlight.
  if (vkmIconImageView_ && !vkmIconImageView_->isHidden()) colorObject_->refreshColorForView(this);
}

// The argument is not used: the colour is read from colorObject_, so a call with any value
// refreshes the pictogram. It may come before the pictogram's view exists, as create binds the
// colour first; prepareIconViewImage then calls again.
void VKMCombinedStatusItemView::setIconColor(const QColor&) {
  iconColor_ = colorObject_ ? colorObject_->statusLabelColor() : QColor();
  if (!vkmIconImageView_) return;
  vkmIconImageView_->setImage(iconColor_.isValid()
                                  ? VKMImageTools::tintedImageWithColor(pictogram_, iconColor_, float(iconColor_.alphaF()))
                                  : pictogram_);
}

// --- reordering by dragging ---

void VKMCombinedStatusItemView::mousePressEvent(QMouseEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // Shift must be the only modifier, the keypad's mark aside, so Shift with Control is passed on
  // like a plain click. With the pictogram up there is nothing to reorder.
  if (event->button() == Qt::LeftButton && modifiers == Qt::ShiftModifier && vkmIconImageView_->isHidden()) {
    mouseDown(yUp(event->position()), modifiers);
    event->accept();
    return;
  }
  // Every other click is the status item's: it opens the window.
  event->ignore();
}

void VKMCombinedStatusItemView::mouseMoveEvent(QMouseEvent* event) {
  if (!viewToDrag_) {
    event->ignore();
    return;
  }
  mouseDragged(yUp(event->position()));
  event->accept();
}

void VKMCombinedStatusItemView::mouseReleaseEvent(QMouseEvent* event) {
  // Tests tracking_ and not viewToDrag_: a press in the gap between two views drags nothing but
  // has already swapped the image for the views, and the release must swap it back.
  if (!tracking_) {
    event->ignore();
    return;
  }
  mouseUp();
  // Passed on, as the platform does.
  event->ignore();
}

void VKMCombinedStatusItemView::mouseDown(const QPointF& point, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ShiftModifier || !vkmIconImageView_->isHidden()) return;
  // Set before the swap, so that frame events caused by moving the content view into the item
  // start no layout.
  tracking_ = true;
  if (isRendererActive_) replaceImageByViews();
  for (const QString& id : std::as_const(viewOrderArray_)) {
    QWidget* view = statusItemViews_.value(id);
    if (!view || view->isHidden()) continue;
    const QRectF f = frameOf(view);
    if (!f.contains(point)) continue;
    viewToDrag_ = view;
    itemDragged_ = id;
    dragPointOrigin_ = point;
    viewToDragPointOrigin_ = f.topLeft();
    return;
  }
}

// The view follows the pointer, and once it has moved by more than its own width it changes place
// by one. With a width of 30, a start at 0 and a press at 10, the pointer at 41 gives x 31 and a
// step to the right. The origins are then reset to 41 and 31, so the next step needs more than 30
// again.
void VKMCombinedStatusItemView::mouseDragged(const QPointF& point) {
  QWidget* view = viewToDrag_;
  if (!view) return;
  const QRectF f = frameOf(view);
  const float x = float(point.x() - dragPointOrigin_.x()) + float(viewToDragPointOrigin_.x());
  animationObject_->stopAnimationForView(view);
  setFrameOf(view, QRectF(x, 0, f.width(), f.height()));
  const float delta = x - float(viewToDragPointOrigin_.x());
  if (std::abs(delta) <= f.width()) return;
  dragPointOrigin_.setX(point.x());
  viewToDragPointOrigin_.setX(x);
  qsizetype i = viewOrderArray_.indexOf(itemDragged_);
  if (i < 0) return;
  // The index is kept within the list, then the identifier is taken out and put back: A in A, B, C
  // goes from 0 to 1, which gives B, A, C.
  i = delta < 0 ? std::max<qsizetype>(i - 1, 0) : std::min<qsizetype>(i + 1, viewOrderArray_.size() - 1);
  viewOrderArray_.removeAll(itemDragged_);
  viewOrderArray_.insert(i, itemDragged_);
  reOrderViewsWhileDragging();
}

void VKMCombinedStatusItemView::reOrderViewsWhileDragging() {
  const QVariantMap status = moduleStatus();
  const QString last = viewOrderArray_.isEmpty() ? QString() : viewOrderArray_.last();
  float x = 0;
  for (const QString& id : std::as_const(viewOrderArray_)) {
    QWidget* view = statusItemViews_.value(id);
    if (!view) continue;
    if (!showsInMenubar(status, id)) {
      view->hide();
      continue;
    }
    const QRectF f = frameOf(view);
    // The dragged view keeps its slot free but is not moved there, as it follows the pointer; the
    // others glide to their new places.
    if (view != viewToDrag_ && f.topLeft() != QPointF(x, 0)) animationObject_->addAnimForView(view, QPointF(x, 0));
    // The spacing factor does not apply while dragging.
    x += float(f.width()) + (id == last ? 0.0f : float(ItemSpacing));
  }
  // Saved at each change of place, not at the release, so the stored order is current even if the
  // drag never ends normally.
  saveViewsOrderDefaults();
}

void VKMCombinedStatusItemView::mouseUp() {
  viewToDrag_ = nullptr;
  tracking_ = false;
  // Runs after both marks are cleared and puts the dropped view into its slot, with the user's
  // spacing again, before the content view goes back to the renderer.
  reOrderViews();
  if (isRendererActive_) replaceViewsByImage();
}

void VKMCombinedStatusItemView::replaceImageByViews() {
  if (!offscreenRenderer_) return;
  tv::View* cview = offscreenRenderer_->contentView();
  if (cview && cview->parentWidget() != this) {
    cview->setParent(nullptr);
    // At the origin and with the item's size, the content view's coordinates match the item's, so
    // mouse points can be compared with the module frames directly.
    cview->setFrame(QRectF(QPointF(0, 0), frame().size()));
    addSubview(cview);
  }
  isImageVisible_ = false;
  update();
}

void VKMCombinedStatusItemView::replaceViewsByImage() {
  if (!offscreenRenderer_) return;
  offscreenRenderer_->putCViewToOffScreenRenderer();
  isImageVisible_ = true;
  update();
}

// --- the stored order ---

QStringList VKMCombinedStatusItemView::getViewsOrderDefaults() const {
  // Entries that are not strings are skipped, and with nothing stored the list is empty;
  // identifiersUpdated then finds a place for each module.
  QStringList order;
  for (const QVariant& v : VKMUserDefaults::getValueFromThePrefDico(QString::fromLatin1(OrderingKey)).toList())
    if (v.typeId() == QMetaType::QString) order.append(v.toString());
  return order;
}

void VKMCombinedStatusItemView::saveViewsOrderDefaults() {
  QVariantList order;
  for (const QString& id : std::as_const(viewOrderArray_)) order.append(id);
  VKMUserDefaults::updateThePrefDicoWithObject(order, QString::fromLatin1(OrderingKey));
}
