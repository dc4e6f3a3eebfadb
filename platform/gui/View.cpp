/*
 * Keeps fractional, y-up frames on top of Qt's whole-pixel, y-down geometry, and adds layout,
 * coordinate conversion and rendering to an image. setFrame stores the frame, applies the rounded
 * geometry and, on a new size, places the children and queues a layout. Changes made by Qt come
 * back through the resize and move events, where applied_ tells them from the view's own. A
 * process-wide localizer, guarded by a mutex, also lives here.
 */
#include "platform/gui/View.h"

#include "platform/gui/LayoutConstraint.h"

#include <QGraphicsOpacityEffect>
#include <QMetaObject>
#include <QPaintEvent>
#include <QWindow>
#include <cmath>
#include <mutex>

namespace tv {
namespace {
// Widgets that are not a View keep their exact frame in this property, as integer geometry would
// lose the fractions.
const char* const kFrameProperty = "tvFrame";

// Edges are rounded, not sizes, so frames that touch still touch in pixels. In a parent 100 high,
// x 0.4, y 10, width 10.3, height 20.4 gives left 0, right 11, top 70, bottom 90; a neighbour
// starting at 10.7 also begins at 11. Negative sizes count as 0.
QRect geometryFor(const QRectF& f, int parentHeight) {
  const int left = int(std::lround(f.x()));
  const int right = int(std::lround(f.x() + std::max(0.0, f.width())));
  const int bottom = parentHeight - int(std::lround(f.y()));
  const int top = parentHeight - int(std::lround(f.y() + std::max(0.0, f.height())));
  return QRect(left, top, right - left, bottom - top);
}

std::mutex gLocalizerMutex;
std::function<QString(const QString&, const QString&)> gLocalizer;
}  // namespace

View::View(QWidget* parent) : QWidget(parent) { setFrame(QRectF()); }

View::View(const QRectF& frame, QWidget* parent) : QWidget(parent) { setFrame(frame); }

QRectF View::frameOf(const QWidget* w) {
  if (auto* v = qobject_cast<const View*>(w)) return v->frame_;
  const QVariant stored = w->property(kFrameProperty);
  const QRect g = w->geometry();
  if (stored.isValid()) {
    const QRectF f = stored.toRectF();
    // Still where we put it? Then the stored frame, fractions and all.
    if (w->parentWidget() && geometryFor(f, w->parentWidget()->height()) == g) return f;
  }
  // Without a parent the height is chosen so that y comes out as 0. In a parent 100 high, a
  // geometry with top 70 and height 20 gives y 10.
  const int ph = (w->parentWidget() && !w->isWindow()) ? w->parentWidget()->height() : g.height() + g.y();
  return QRectF(g.x(), ph - (g.y() + g.height()), g.width(), g.height());
}

// A top-level widget gets only the size; its place on the screen is left alone.
void View::setFrameOf(QWidget* w, const QRectF& frame) {
  if (auto* v = qobject_cast<View*>(w)) {
    v->setFrame(frame);
    return;
  }
  w->setProperty(kFrameProperty, frame);
  if (w->parentWidget() && !w->isWindow())
    w->setGeometry(geometryFor(frame, w->parentWidget()->height()));
  else
    w->resize(geometryFor(frame, 0).size());
}

// The geometry goes first because placeSubviews works from the new height(). A pure move needs no
// layout and emits no signal.
void View::setFrame(const QRectF& frame) {
  const bool resized = frame.size() != frame_.size();
  frame_ = frame;
  applyGeometry();
  if (resized) {
    placeSubviews();
    setNeedsLayout(true);
    emit frameSizeChanged();
  }
}

// applying_ silences the events sent during the call. Those Qt holds back while the view is hidden
// arrive after it is cleared, and applied_ identifies them then.
void View::applyGeometry() {
  applying_ = true;
  QWidget* parent = parentWidget();
  if (parent && !isWindow()) {
    applied_ = geometryFor(frame_, parent->height());
    setGeometry(applied_);
  } else {
    const QRect g = geometryFor(frame_, 0);
    applied_ = QRect(geometry().topLeft(), g.size());
    resize(g.size());
  }
  applying_ = false;
}

// Children hang from the bottom edge, so a new height moves them in Qt's terms: with y 10 and
// height 20, growing from 100 to 120 shifts the top from 70 to 90. Their frames stay the same.
// Plain widgets without a stored frame are not touched.
void View::placeSubviews() {
  for (QWidget* child : subviewsOf(this)) {
    if (auto* v = qobject_cast<View*>(child)) {
      v->applyGeometry();
    } else {
      const QVariant stored = child->property(kFrameProperty);
      if (stored.isValid()) child->setGeometry(geometryFor(stored.toRectF(), height()));
    }
  }
}

void View::syncFromGeometry() {
  if (applying_ || geometry() == applied_) return;
  // Moved or resized from outside (a Qt layout, a window manager): the frame follows.
  const QRect g = geometry();
  const int ph = (parentWidget() && !isWindow()) ? parentWidget()->height() : 0;
  const QRectF f = (parentWidget() && !isWindow()) ? QRectF(g.x(), ph - (g.y() + g.height()), g.width(), g.height())
                                                   : QRectF(frame_.topLeft(), QSizeF(g.size()));
  // Recorded before setFrame so that this geometry is no longer taken for an outside change.
  applied_ = g;
  setFrame(f);
}

void View::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  syncFromGeometry();
}

void View::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  syncFromGeometry();
}

// An unchanged origin is skipped, which spares the geometry work.
void View::setFrameOriginOf(QWidget* widget, const QPointF& origin) {
  if (!widget) return;
  const QRectF f = frameOf(widget);
  if (f.topLeft() != origin) setFrameOf(widget, QRectF(origin, f.size()));
}

void View::setFrameSizeOf(QWidget* widget, const QSizeF& size) {
  if (!widget) return;
  const QRectF f = frameOf(widget);
  if (f.size() != size) setFrameOf(widget, QRectF(f.topLeft(), size));
}

void View::addSubview(QWidget* subview) {
  if (!subview) return;
  // A size given to a hidden view (resize()) reaches its frame only with the
  // pending resize event, which the move below would lose: take it now.
  if (auto* v = qobject_cast<View*>(subview)) v->syncFromGeometry();
  // Must be read before setParent, since converting from geometry needs the old parent's height.
  // setParent also hides the widget, hence the show() at the end.
  const QRectF f = frameOf(subview);
  subview->setParent(this);
  setFrameOf(subview, f);
  subview->show();
}

// Hidden first, because without a parent the view becomes a top-level widget. No parent deletes it
// from then on.
void View::removeFromSuperview() {
  if (!parentWidget()) return;
  hide();
  setParent(nullptr);
}

// Child windows such as dialogs are left out, since they are not placed inside this widget.
QList<QWidget*> View::subviewsOf(const QWidget* widget) {
  QList<QWidget*> out;
  if (!widget) return out;
  for (QObject* child : widget->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && !w->isWindow()) out.append(w);
  }
  return out;
}

QWidget* View::windowOf(const QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* top = widget->window();
  // A parentless widget is its own window(); until it has a native window it counts as being in
  // none.
  if (top == widget && !widget->windowHandle()) return nullptr;
  return top;
}

bool View::isWindowOnScreen(const QWidget* widget) {
  const QWidget* window = windowOf(widget);
  return window && window->isVisible() && !window->isMinimized();
}

// Flips y, maps in Qt's terms and flips back. From a view 50 high at Qt position (20, 30) in a
// target 200 high, (10, 10) becomes (10, 40), then (30, 70), then (30, 130). A null target means
// the source's window.
QPointF View::convertPointOf(const QWidget* from, const QPointF& p, const QWidget* to) {
  if (!from) return p;
  if (!to) to = from->window();
  const QPointF q(p.x(), from->height() - p.y());
  QPointF mapped;
  if (to == from)
    mapped = q;
  else if (to->isAncestorOf(from))
    mapped = from->mapTo(to, q);
  else
    mapped = to->mapFromGlobal(from->mapToGlobal(q));
  return QPointF(mapped.x(), to->height() - mapped.y());
}

QPointF View::convertPoint(const QPointF& point, const QWidget* to) const { return convertPointOf(this, point, to); }

// Several requests before the event loop runs share one queued call. Passing false clears the
// request but does not withdraw a call already queued.
void View::setNeedsLayout(bool needs) {
  needsLayout_ = needs;
  if (!needs || layoutQueued_) return;
  layoutQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the layout runs, so a request made during it can queue another pass.
        layoutQueued_ = false;
        // Lay out from the outermost view that waits, so parents go first.
        View* root = this;
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
          if (auto* v = qobject_cast<View*>(p); v && v->needsLayout_) root = v;
        root->layoutSubtreeIfNeeded();
      },
      Qt::QueuedConnection);
}

void View::layoutSubtreeIfNeeded() {
  if (needsLayout_) {
    // Cleared before layout(), so a request made inside it is kept. Children are visited even when
    // this view itself needs nothing.
    needsLayout_ = false;
    layout();
  }
  for (QWidget* child : subviewsOf(this))
    if (auto* v = qobject_cast<View*>(child)) v->layoutSubtreeIfNeeded();
}

void View::layout() { LayoutConstraint::layoutSubviews(this); }

// Full opacity removes the effect, sparing the detour through an offscreen buffer. alpha_ keeps
// the value as given, while the effect's opacity is held at 0 or more.
void View::setAlphaValue(double alpha) {
  alpha_ = alpha;
  if (alpha >= 1.0) {
    if (graphicsEffect()) setGraphicsEffect(nullptr);
  } else {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(0.0, alpha));
  }
}

void View::setAccessibilityElement(const QString& role, const QString& label) {
  setProperty("accessibilityRole", role);
  setAccessibleName(label);
}

void View::drawRect(Painter&, const QRectF&) {}

void View::paintEvent(QPaintEvent* event) {
  Painter painter(this, height());
  const QRect r = event->rect();
  // Turns Qt's dirty rectangle into y-up coordinates: in a view 100 high, top 70 and height 20
  // becomes y 10.
  drawRect(painter, QRectF(r.x(), height() - (r.y() + r.height()), r.width(), r.height()));
}

void renderToImage(QWidget* widget, QImage& image, double scale) {
  if (!widget) return;
  // A queued layout may not have run yet, so it is done now.
  if (auto* v = qobject_cast<View*>(widget)) v->layoutSubtreeIfNeeded();
  if (scale <= 0) scale = widget->devicePixelRatioF();
  // The small subtraction absorbs floating-point excess: 100 * 1.1 comes out slightly above 110
  // and would round up to 111.
  const QSize px(int(std::ceil(widget->width() * scale - 1e-6)), int(std::ceil(widget->height() * scale - 1e-6)));
  // An image of the right size and format is reused, which saves an allocation on repeated calls.
  if (image.size() != px || image.format() != QImage::Format_ARGB32_Premultiplied)
    image = QImage(px, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  if (px.isEmpty()) return;
  // Leaving out DrawWindowBackground keeps the transparent fill where nothing is painted.
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

QImage renderToImage(QWidget* widget, double scale) {
  QImage image;
  renderToImage(widget, image, scale);
  return image;
}

void setMainBundleLocalizer(std::function<QString(const QString&, const QString&)> localizer) {
  std::lock_guard lock(gLocalizerMutex);
  gLocalizer = std::move(localizer);
}

// The function is copied under the lock and called outside it, so a localizer may use these
// functions itself without deadlock. With none set, the key is returned.
QString mainBundleLocalizedString(const QString& key, const QString& table) {
  std::function<QString(const QString&, const QString&)> localizer;
  {
    std::lock_guard lock(gLocalizerMutex);
    localizer = gLocalizer;
  }
  return localizer ? localizer(key, table) : key;
}

}  // namespace tv
