#include "platform/status/StatusItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "platform/menu/Menu.h"

namespace tv {

namespace {
bool sameRatio(qreal a, qreal b) { return std::abs(a - b) < 0.001; }

bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  if (a.isNull()) return true;
  if (a.bytesPerLine() == b.bytesPerLine()) return std::memcmp(a.constBits(), b.constBits(), a.sizeInBytes()) == 0;
  const int rowBytes = a.width() * a.depth() / 8;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
  return true;
}
}  // namespace

StatusItem::StatusItem(double length, QObject* parent) : QObject(parent), length_(length) {
  lastLength_ = effectiveLength();
}

StatusItem::~StatusItem() {
  // Once the application is being torn down, widgets can no longer be touched.
  if (QCoreApplication::closingDown()) return;
  detachView();
  delete holder_;
}

void StatusItem::setLength(double length) {
  if (length_ == length) return;
  length_ = length;
  checkLength();
  setNeedsDisplay();
}

double StatusItem::effectiveLength() const {
  if (length_ >= 0) return length_;
  if (length_ == SquareLength) return Thickness;
  if (renderer_) return renderedLength_;
  if (view_) return view_->width();
  return 0;
}

void StatusItem::checkLength() {
  const double now = effectiveLength();
  if (now == lastLength_) return;
  lastLength_ = now;
  emit lengthChanged(this);
}

void StatusItem::detachView() {
  if (!view_) return;
  view_->removeEventFilter(this);
  view_->hide();
  view_->setParent(nullptr);
  view_ = nullptr;
}

void StatusItem::setView(QWidget* view) {
  if (view_ == view) return;
  detachView();
  view_ = view;
  if (view_) {
    if (!holder_) {
      // A shown but never mapped top-level: a repaint that anything inside the
      // view asks for reaches the holder as an update request, which is our cue
      // to re-render.
      holder_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
      holder_->setAttribute(Qt::WA_DontShowOnScreen);
      holder_->setAttribute(Qt::WA_QuitOnClose, false);
      holder_->installEventFilter(this);
    }
    view_->setParent(holder_);
    view_->move(0, 0);
    view_->installEventFilter(this);
    view_->show();
    holder_->resize(view_->size().expandedTo(QSize(1, 1)));
    holder_->show();
  }
  checkLength();
  setNeedsDisplay();
}

void StatusItem::setRenderer(Renderer renderer) {
  renderer_ = std::move(renderer);
  if (renderer_ && length_ == VariableLength) {
    const QImage first = renderer_(1.0);
    renderedLength_ = first.width();
  }
  for (Rendition& r : renditions_) r.valid = false;
  checkLength();
  setNeedsDisplay();
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
  if (deliveringMouse_ && watched == view_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        // Nobody below the view took it: the view's own handling is the click,
        // which the presenter makes.
        mouseReachedView_ = true;
        event->accept();
        return true;
      default:
        break;
    }
  }
  if (watched == holder_) {
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::ChildRemoved) setNeedsDisplay();
    if (event->type() == QEvent::ChildRemoved && !view_) checkLength();
  } else if (watched == view_ && event->type() == QEvent::Resize) {
    if (holder_) holder_->resize(view_->size().expandedTo(QSize(1, 1)));
    checkLength();
    setNeedsDisplay();
  }
  return QObject::eventFilter(watched, event);
}

void StatusItem::render(qreal ratio, QImage& into) {
  QImage content;
  QSize pixels;
  if (renderer_) {
    content = renderer_(ratio);
    if (length_ == VariableLength) {
      pixels = content.size();
      renderedLength_ = pixels.width() / ratio;
    } else
      pixels = QSize(qRound(effectiveLength() * ratio), qRound(Thickness * ratio));
  } else {
    pixels = QSize(qRound(effectiveLength() * ratio), qRound(Thickness * ratio));
  }
  if (into.size() != pixels || into.format() != QImage::Format_ARGB32_Premultiplied)
    into = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  into.setDevicePixelRatio(ratio);
  into.fill(Qt::transparent);
  if (into.isNull()) return;

  QPainter p(&into);
  const QRectF bounds(0, 0, pixels.width() / ratio, pixels.height() / ratio);
  if (highlighted_) drawStatusBarBackground(&p, bounds, true);
  if (renderer_) {
    if (!content.isNull()) {
      content.setDevicePixelRatio(ratio);
      p.drawImage(QPointF(0, 0), content);
    }
  } else if (view_) {
    view_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
}

QImage StatusItem::image(qreal ratio) {
  for (Rendition& r : renditions_) {
    if (!sameRatio(r.ratio, ratio)) continue;
    if (!r.valid) {
      render(ratio, r.image);
      r.valid = true;
      checkLength();
    }
    return r.image;
  }
  Rendition r;
  r.ratio = ratio;
  render(ratio, r.image);
  r.valid = true;
  renditions_.push_back(std::move(r));
  checkLength();
  return renditions_.back().image;
}

void StatusItem::setNeedsDisplay() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (pending_) refresh();
      },
      Qt::QueuedConnection);
}

bool StatusItem::refresh() {
  pending_ = false;
  bool changed = false;
  for (Rendition& r : renditions_) {
    render(r.ratio, scratch_);
    if (r.valid && samePixels(scratch_, r.image)) continue;
    std::swap(scratch_, r.image);
    r.valid = true;
    changed = true;
  }
  checkLength();
  if (changed) emit imageChanged(this);
  return changed;
}

void StatusItem::releaseImages() {
  renditions_.clear();
  scratch_ = QImage();
}

void StatusItem::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void StatusItem::drawStatusBarBackground(QPainter* painter, const QRectF& rect, bool highlight) const {
  if (!highlight || !painter) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QColor colour = QGuiApplication::palette().color(QPalette::Highlight);
  colour.setAlphaF(0.75f);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawRoundedRect(rect.adjusted(0, 1, 0, -1), 4, 4);
  painter->restore();
}

void StatusItem::setIdentifier(const QString& identifier) { identifier_ = identifier; }

void StatusItem::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged(this);
}

void StatusItem::setToolTip(const QString& toolTip) {
  if (toolTip_ == toolTip) return;
  toolTip_ = toolTip;
  emit toolTipChanged(this);
}

void StatusItem::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  emit visibleChanged(this);
}

void StatusItem::setMenu(Menu* menu) {
  if (menu_ == menu) return;
  menu_ = menu;
  emit menuChanged(this);
}

QRect StatusItem::frameAround(const QPoint& p) const {
  const int w = qRound(effectiveLength());
  const int h = qRound(Thickness);
  return QRect(p.x() - w / 2, p.y() - h / 2, w, h);
}

void StatusItem::click(const QPoint& screenPoint, const QRect& frame) {
  frame_ = frame;
  anchor_ = screenPoint;
  QPointer<StatusItem> self(this);
  emit clicked(screenPoint);
  if (self && clickHandler_) {
    ClickHandler h = clickHandler_;
    h(screenPoint);
  }
}

void StatusItem::requestMenu(const QPoint& screenPoint) {
  QPointer<StatusItem> self(this);
  emit menuRequested(screenPoint);
  if (!self) return;
  if (menuHandler_) {
    ClickHandler h = menuHandler_;
    h(screenPoint);
  } else if (menu_) {
    menu_->popUp(screenPoint);
  }
}

bool StatusItem::deliverMouse(QWidget* target, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
                              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if (!target || !view_) return false;
  const QPointF local = target == view_ ? point : target->mapFrom(view_.data(), point);
  const QPointF global = view_->mapToGlobal(point);
  QMouseEvent event(type, local, local, global, button, buttons, modifiers);
  deliveringMouse_ = true;
  mouseReachedView_ = false;
  QCoreApplication::sendEvent(target, &event);
  deliveringMouse_ = false;
  return !mouseReachedView_ && event.isAccepted();
}

bool StatusItem::mousePress(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  mouseTarget_ = nullptr;
  if (!view_ || renderer_ || button != Qt::LeftButton) return false;
  QWidget* target = view_->childAt(point.toPoint());
  if (!target) return false;
  QPointer<QWidget> guard(target);
  if (!deliverMouse(target, QEvent::MouseButtonPress, point, button, button, modifiers)) return false;
  mouseTarget_ = guard;
  return true;
}

void StatusItem::mouseMove(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if (mouseTarget_) deliverMouse(mouseTarget_, QEvent::MouseMove, point, Qt::NoButton, buttons, modifiers);
}

void StatusItem::mouseRelease(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  QPointer<QWidget> target = mouseTarget_;
  mouseTarget_ = nullptr;
  if (target) deliverMouse(target, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

void StatusItem::secondaryClick(const QPoint& screenPoint) { emit secondaryClicked(screenPoint); }

void StatusItem::scroll(int delta, Qt::Orientation orientation) { emit scrolled(delta, orientation); }

}  // namespace tv
