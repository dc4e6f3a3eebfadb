/*
 * Draws a two-part colour control and turns clicks, drags and drops on it into colour changes. The
 * swatch on the left opens a popover with the preset grid, and the button on the right opens a
 * colour panel that the wells share. The grid, the panel and drops all end in setColor(), which
 * stores the colour, repaints, notifies and closes the popover. initcontrol() supplies the
 * starting colour, the default delegate and the button's image. Geometry and pointer positions are
 * y-up, so the Qt event handlers flip each point before passing it on.
 */
#include "common/kit/KPColorWell.h"

#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorGridViewDefaultDelegate.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Perform.h"
#include "platform/gui/Color.h"

#include <QApplication>
#include <QColorDialog>
#include <QWindow>
#include <QDrag>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

namespace {
// A grey from 0, black, to 1, white, with the opacity a.
QColor white(double w, double a = 1.0) {
  QColor c = QColor::fromRgbF(float(w), float(w), float(w));
  c.setAlphaF(float(a));
  return c;
}
}  // namespace

KPColorWell::KPColorWell(QWidget* parent) : tv::View(parent) {}

KPColorWell::KPColorWell(const QRectF& frame, QWidget* parent) : KPColorWell(parent) { setFrame(frame); }

// The panel stays open for other wells; this one simply stops following it.
KPColorWell::~KPColorWell() { stopObservingColorPanel(); }

QString KPColorWell::frameworkResourcesDir() {
  // The bundle of the well's own class: the framework's folder beside its library.
  tv::Bundle* bundle = tv::Bundle::bundleForClass(&KPColorWell::staticMetaObject);
  return bundle ? bundle->resourcePath() : QString();
}

void KPColorWell::initcontrol() {
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setSizePolicy(policy);
  setAcceptDrops(true);
  setMouseTracking(true);
  // A colour set earlier is kept. The white default goes through setColor(), so it emits
  // colorChanged() like any other change.
  if (!color_.isValid()) setColor(QColor::fromRgbF(1, 1, 1, 1));
  // This replaces a delegate set before the call, so a custom one has to be set afterwards.
  setDelegate(new KPColorGridViewDefaultDelegate(this));
  wheel_ = tv::Image::fromFile(frameworkResourcesDir() + QStringLiteral("/KPColorWheel.png"));
}

// Type 1 selects the smaller measures in the frame and size methods below; any other value gets
// the larger ones.
void KPColorWell::setSizeType(quint64 type) {
  sizeType_ = type;
  awakeFromNib();
}

KPColorWellDelegate* KPColorWell::delegate() const {
  // A delegate that was a QObject and is gone reads as none.
  if (delegate_ && !delegateObject_ && dynamic_cast<QObject*>(delegate_)) return nullptr;
  return delegate_;
}

// A QObject delegate without a parent becomes the well's child and is deleted with it, while one
// that has a parent keeps its owner. Any other delegate is held by plain pointer, so the caller
// must keep it alive as long as the well may ask it.
void KPColorWell::setDelegate(KPColorWellDelegate* delegate) {
  if (auto* object = dynamic_cast<QObject*>(delegate)) {
    if (!object->parent()) object->setParent(this);
    delegateObject_ = object;
  } else {
    delegateObject_ = nullptr;
  }
  delegate_ = delegate;
}

// Invalid colours are ignored, but an unchanged colour still emits the signal and sends the
// action, which opening the panel relies on. The colour is stored first, so receivers that read it
// back get the new value.
void KPColorWell::setColor(const QColor& color) {
  if (!color.isValid()) return;
  color_ = color;
  setNeedsDisplay(true);
  emit colorChanged();
  // The action receives the well itself as its argument, and is left out when the target does not
  // respond to it.
  if (target_ && !action_.isEmpty() && tv::responds(target_, action_))
    tv::perform(target_, action_, {QVariant::fromValue<QObject*>(this)});
  if (isPopoverShown()) popover_->close();
}

bool KPColorWell::isPopoverShown() const { return popover_ && popover_->isVisible(); }

// The origin at 0.25 leaves room for the outer half of the border, whose line is 0.5 wide.
QRectF KPColorWell::controlColorSwatchFrame() const {
  return sizeType_ == 1 ? QRectF(0.25, 0.25, 35, 17) : QRectF(0.25, 0.25, 44, 21);
}

// A square just right of the swatch, 0.25 apart: in the larger size it runs from x 44.5 to 65.5.
QRectF KPColorWell::controlButtonFrame() const {
  const QRectF s = controlColorSwatchFrame();
  const double side = sizeType_ == 1 ? 17 : 21;
  return QRectF(s.x() + s.width() + 0.25, 0.25, side, side);
}

// A circle's box of 13 by 13 that ends 4 before the swatch's right edge: from x 27.25 to 40.25 in
// the larger size.
QRectF KPColorWell::mouseOverIndicatorFrame() const {
  const QRectF s = controlColorSwatchFrame();
  return QRectF(s.x() + s.width() - 17, sizeType_ == 1 ? 2 : 4, 13, 13);
}

QSizeF KPColorWell::intrinsicContentSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The margin is 1 on a primary screen with a ratio of exactly 2, otherwise 2, also when there is
  // no screen. The larger size is thus 66 by 22 or 67 by 23.
  const double e = (screen && screen->devicePixelRatio() == 2.0) ? 1.0 : 2.0;
  return sizeType_ == 1 ? QSizeF(52 + e, 17 + e) : QSizeF(65 + e, 21 + e);
}

QSize KPColorWell::sizeHint() const { return intrinsicContentSize().toSize(); }

QString KPColorWell::toolTipAt(const QPointF& point) const {
  switch (areaAt(point)) {
    case Area::Swatch:
      return QStringLiteral("Click to choose a colour.");
    case Area::Button:
      return QStringLiteral("Click to show more colours or show your own.");
    case Area::None:
      break;
  }
  return {};
}

// The narrow gap between the frames belongs to neither, so x 44.3 in the larger size gives None.
KPColorWell::Area KPColorWell::areaAt(const QPointF& point) const {
  if (controlColorSwatchFrame().contains(point)) return Area::Swatch;
  if (controlButtonFrame().contains(point)) return Area::Button;
  return Area::None;
}

// Drawing

YRBezierPath KPColorWell::generateControlColorSwatchPath() const {
  return YRBezierPath::bezierPathWithRoundedRectCornerLeftSideRadius(controlColorSwatchFrame(), float(radius()));
}

YRBezierPath KPColorWell::controlColorSwatchLowerTrianglePath() const {
  const QRectF s = controlColorSwatchFrame();
  YRBezierPath p;
  p.moveTo(QPointF(s.x() - radius(), s.y() - radius()));
  p.lineTo(QPointF(s.right(), s.bottom()));  // y-up: bottom() is the top edge
  p.lineTo(QPointF(s.right(), s.y()));
  p.closePath();
  return p;
}

YRBezierPath KPColorWell::generatedButtonPath() const {
  return YRBezierPath::bezierPathWithRoundedRectCornerRightSideRadius(controlButtonFrame(), float(radius()));
}

tv::BezierPath KPColorWell::generateControlOuterBorderPath() const {
  return tv::BezierPath::roundedRect(controlColorSwatchFrame().united(controlButtonFrame()), radius(), radius());
}

// Black with a white lower-right half lies under the colour, so a translucent colour shows a dark
// and a light half while an opaque one hides both. The grid paints its cells with this too.
void KPColorWell::drawColorSwatchWithFrame(tv::Painter& painter, const QRectF& r, const QColor& color,
                                           bool shouldDrawBorder) {
  painter.save();
  painter.fillRect(r, Qt::black);
  tv::BezierPath triangle;
  triangle.moveTo(QPointF(r.left(), r.top()));
  triangle.lineTo(QPointF(r.right(), r.bottom()));
  triangle.lineTo(QPointF(r.right(), r.top()));
  triangle.closePath();
  painter.fill(triangle, Qt::white);
  painter.fillRect(r, color);
  if (shouldDrawBorder) {
    tv::BezierPath border = tv::BezierPath::rect(r);
    painter.stroke(border, QColor(64, 64, 64, 128));
  }
  painter.restore();
}

// The border and the separator run along the edges of the two fills, so they are drawn after them;
// the focus ring goes on top of the swatch.
void KPColorWell::drawRect(tv::Painter& painter, const QRectF&) {
  drawControlColorSwatch(painter);
  drawControlButton(painter);
  drawControlOuterBorder(painter);
  drawSeparatorLine(painter);
  if (shouldDrawFocusRing_) drawInternalFocusRingIndicator(painter);
}

void KPColorWell::drawControlColorSwatch(tv::Painter& painter) {
  // The path is built at the first draw and then reused, so a change of radius or size type needs
  // this cache cleared to show.
  if (!controlColorSwatchPath_) controlColorSwatchPath_ = generateControlColorSwatchPath();
  painter.fill(*controlColorSwatchPath_, Qt::black);
  painter.fill(controlColorSwatchLowerTrianglePath(), Qt::white);
  painter.fill(*controlColorSwatchPath_, color_);
  if (shouldDrawMouseOverIndicator_) {
    drawMouseOverIndicator(painter);
    drawMouseOverIndicatorChevron(painter);
  }
}

void KPColorWell::drawMouseOverIndicator(tv::Painter& painter) {
  painter.fill(tv::BezierPath::oval(mouseOverIndicatorFrame()), white(0.4, 0.4));
}

void KPColorWell::drawMouseOverIndicatorChevron(tv::Painter& painter) {
  const QRectF f = mouseOverIndicatorFrame();
  // The V is 3 high and cy is its lower tip, so moving it down 1.5 centres the mark. With the
  // centre at (33.75, 10.5) the tip is at y 9 and the arms end at y 12.
  const double cx = f.center().x(), cy = f.center().y() - 1.5;
  tv::BezierPath chevron;
  chevron.moveTo(QPointF(cx - 3, cy + 3));
  chevron.lineTo(QPointF(cx, cy));
  chevron.lineTo(QPointF(cx + 3, cy + 3));
  chevron.setLineWidth(1.0);
  painter.stroke(chevron, Qt::white);
}

void KPColorWell::drawControlButton(tv::Painter& painter) {
  if (!controlButtonPath_) controlButtonPath_ = generatedButtonPath();
  QColor fill = tv::systemColors::control();
  // The selected look, used while the well follows the panel, wins over the darker hover shade.
  if (shouldDrawButtonRegionWithSelectedColor_)
    fill = tv::systemColors::alternateSelectedControl();
  else if (shouldDrawDarkerButtonRegion_)
    fill = white(0.825);
  painter.fill(*controlButtonPath_, fill);
  if (!wheel_.isNull()) {
    const double inset = imageInset();
    wheel_.draw(painter, controlButtonFrame().adjusted(inset, inset, -inset, -inset));
  }
}

void KPColorWell::drawControlOuterBorder(tv::Painter& painter) {
  if (!controlOuterBorderPath_) controlOuterBorderPath_ = generateControlOuterBorderPath();
  // A copy, so that the line width is not set on the cached path.
  tv::BezierPath border = *controlOuterBorderPath_;
  border.setLineWidth(0.5);
  painter.stroke(border, white(0.5));
}

void KPColorWell::drawSeparatorLine(tv::Painter& painter) {
  const QRectF s = controlColorSwatchFrame();
  tv::BezierPath line;
  line.moveTo(QPointF(s.right(), s.bottom()));
  line.lineTo(QPointF(s.right(), s.top()));
  line.setLineWidth(0.5);
  painter.stroke(line, white(0.5));
}

void KPColorWell::drawInternalFocusRingIndicator(tv::Painter& painter) {
  if (!controlColorSwatchPath_) controlColorSwatchPath_ = generateControlColorSwatchPath();
  tv::BezierPath ring = *controlColorSwatchPath_;
  ring.closePath();
  // The inner rectangle, reversed, so the ring is what lies between.
  const QRectF in = controlColorSwatchFrame().adjusted(4, 4, -4, -4);
  ring.moveTo(in.topLeft());
  ring.lineTo(QPointF(in.left(), in.bottom()));
  ring.lineTo(in.bottomRight());
  ring.lineTo(QPointF(in.right(), in.top()));
  ring.closePath();
  const QColor from = tv::systemColors::alternateSelectedControl();
  QColor to = from;
  // Mixes 60% of the colour with 40% white: a component of 0.5 becomes 0.7. The lighter end is at
  // the top, as bottom() is the upper edge in y-up.
  to.setRgbF(from.redF() * 0.6f + 0.4f, from.greenF() * 0.6f + 0.4f, from.blueF() * 0.6f + 0.4f, from.alphaF());
  const QRectF s = controlColorSwatchFrame();
  QLinearGradient gradient(QPointF(0, s.top()), QPointF(0, s.bottom()));
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.qt().fillPath(ring.qtPath(), gradient);
}

// Pointer

void KPColorWell::mouseEntered(Area area) {
  // The flag is tested first, so entering an area already highlighted causes no repaint.
  if (area == Area::Swatch && !shouldDrawMouseOverIndicator_) {
    shouldDrawMouseOverIndicator_ = true;
    setNeedsDisplay(true);
  } else if (area == Area::Button && !shouldDrawDarkerButtonRegion_) {
    shouldDrawDarkerButtonRegion_ = true;
    setNeedsDisplay(true);
  }
}

void KPColorWell::mouseExited(Area area) {
  if (area == Area::Swatch && shouldDrawMouseOverIndicator_) {
    shouldDrawMouseOverIndicator_ = false;
    setNeedsDisplay(true);
  } else if (area == Area::Button && shouldDrawDarkerButtonRegion_) {
    shouldDrawDarkerButtonRegion_ = false;
    setNeedsDisplay(true);
  }
}

void KPColorWell::mouseUp(const QPointF& point) {
  switch (areaAt(point)) {
    case Area::Swatch:
      handleMouseUpInColorRect();
      break;
    case Area::Button:
      handleMouseUpInButtonRect();
      break;
    case Area::None:
      break;
  }
}

void KPColorWell::handleMouseUpInColorRect() {
  // The grid is made at the first click and reused by later popovers. It starts hidden as a child
  // of the well, so it does not show inside the control.
  if (!colorGridView_) {
    colorGridView_ = new KPColorGridView(QRectF(), this);
    colorGridView_->hide();
    colorGridView_->setColorWell(this);
  }
  if (isPopoverShown()) {
    popover_->close();
    return;
  }
  // A new popover each time, holding the one grid; it closes on a click outside.
  QPointer<QWidget> old = popover_;
  auto* popover = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
  const QSizeF size = colorGridView_->intrinsicContentSize();
  popover->resize(size.toSize());
  colorGridView_->setParent(popover);
  colorGridView_->setFrame(QRectF(QPointF(0, 0), size));
  // Changing a widget's parent hides it, so the grid has to be shown again.
  colorGridView_->show();
  // The old popover may go only once the grid has moved to the new one, since deleting a widget
  // deletes its children.
  if (old) old->deleteLater();
  popover_ = popover;
  const QRectF s = controlColorSwatchFrame();
  // Below the swatch, centred on it: the swatch's bottom edge in Qt's y-down.
  const QPoint anchor = mapToGlobal(QPoint(int(s.center().x()), int(height() - s.y())));
  // The anchor is the middle of the popover's top edge: a popover 286 wide starts 143 to the left
  // of it.
  popover->move(anchor.x() - popover->width() / 2, anchor.y());
  popover->show();
}

// One panel serves all wells and is made at first use. The guarded pointer turns null when the
// panel is deleted, so a later call makes a new one.
QColorDialog* KPColorWell::sharedColorPanel() {
  static QPointer<QColorDialog> panel;
  if (!panel) {
    panel = new QColorDialog();
    panel->setOption(QColorDialog::DontUseNativeDialog, true);
    // Without OK and Cancel there is nothing to confirm: each colour picked is applied at once
    // through currentColorChanged.
    panel->setOption(QColorDialog::NoButtons, true);
    panel->setModal(false);
    // The panel has no parent to delete it, so the end of the application does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
  }
  return panel;
}

void KPColorWell::observeColorPanel(QColorDialog* panel) {
  // Dropping the old connections first keeps a second opening from setting the colour twice for
  // each change.
  stopObservingColorPanel();
  panelColor_ = connect(panel, &QColorDialog::currentColorChanged, this, [this, panel](const QColor&) {
    if (panel == sharedColorPanel()) setColor(panel->currentColor());
  });
}

void KPColorWell::stopObservingColorPanel() {
  if (panelColor_) disconnect(panelColor_);
  if (panelClose_) disconnect(panelClose_);
  panelColor_ = {};
  panelClose_ = {};
}

// Works as a toggle. The selected look doubles as the record that this well follows the panel: a
// first click starts following and opens the panel, a second one closes it.
void KPColorWell::handleMouseUpInButtonRect() {
  QColorDialog* panel = sharedColorPanel();
  if (!shouldDrawButtonRegionWithSelectedColor_) {
    shouldDrawDarkerButtonRegion_ = false;
    shouldDrawButtonRegionWithSelectedColor_ = true;
    setNeedsDisplay(true);
    // The panel is shared, so the alpha setting of the well that opens it is applied each time.
    panel->setOption(QColorDialog::ShowAlphaChannel, isShowAlpha_);
    // Must come before the colour is handed over below, or the well would miss that first report.
    observeColorPanel(panel);
    // The panel reports the colour it is given, so opening it sends the action
    // once with the well's colour (Qt stays silent for an unchanged colour).
    if (panel->currentColor() == color_)
      setColor(color_);
    else
      panel->setCurrentColor(color_);
    // A dialog without a parent window names an unmapped window of Qt's own
    // as its parent (window managers warn of it): it belongs to the window
    // of the well that opens it.
    if (QWidget* owner = window(); owner && owner != panel && owner->windowHandle()) {
      // Asking for the id creates the native window; before the first show windowHandle() would
      // otherwise be null.
      panel->winId();
      if (QWindow* handle = panel->windowHandle()) handle->setTransientParent(owner->windowHandle());
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    // Connected after observeColorPanel(), which clears this connection as well.
    panelClose_ = connect(panel, &QDialog::finished, this, [this] { handleWindowWillCloseNotification(); });
  } else {
    shouldDrawButtonRegionWithSelectedColor_ = false;
    shouldDrawDarkerButtonRegion_ = true;
    // Closing a visible dialog emits finished, which runs the clean-up. A hidden one emits
    // nothing, so the clean-up is called directly.
    if (panel->isVisible())
      panel->close();
    else
      handleWindowWillCloseNotification();
  }
}

void KPColorWell::handleWindowWillCloseNotification() {
  stopObservingColorPanel();
  shouldDrawButtonRegionWithSelectedColor_ = false;
  setNeedsDisplay(true);
}

// Dragging

int KPColorWell::draggingEntered(const QMimeData* data, QObject* source) {
  if (source == this) return kDragOperationNone;
  if (data && data->hasColor()) {
    shouldDrawFocusRing_ = true;
    setNeedsDisplay(true);
  }
  // The answer is a move even for data without a colour; such data is refused at the drop by
  // prepareForDragOperation().
  return kDragOperationMove;
}

bool KPColorWell::prepareForDragOperation(const QMimeData* data) const {
  // Data can carry the colour format and still not convert to a usable colour, hence both tests.
  return data && data->hasColor() && qvariant_cast<QColor>(data->colorData()).isValid();
}

bool KPColorWell::performDragOperation(const QMimeData* data) {
  if (!prepareForDragOperation(data)) return false;
  setColor(qvariant_cast<QColor>(data->colorData()));
  shouldDrawFocusRing_ = false;
  setNeedsDisplay(true);
  return true;
}

void KPColorWell::startDrag() {
  auto* data = new QMimeData;
  data->setColorData(color_);
  const QColor copy = color_;
  QPixmap image(36, 36);
  // 36 pixels at a ratio of 2 make an image of 18 by 18 points.
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the drag
    // receives it.
    tv::Painter painter(&image, 18);
    tv::BezierPath r = tv::BezierPath::roundedRect(QRectF(3, 3, 12, 12), 2, 2);
    r.setLineWidth(0);
    painter.fill(r, copy);
    painter.stroke(r, QColor(64, 64, 64, 128));
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(image);
  // The image covers (5, 0, 18, 18) of the well: the hot spot is the press
  // point measured from the image's top-left corner.
  const QPointF press = pressedAt_.value_or(QPointF(14, 9));
  // The y is turned back to Qt's downward direction: the fallback press at (14, 9) gives (9, 9),
  // the middle of the image.
  drag->setHotSpot(QPoint(int(press.x() - 5), int(18 - press.y())));
  // This returns only when the drag ends. The result is not used, so even a move leaves this
  // well's colour as it was.
  drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// Qt's events, turned into the calls above.

bool KPColorWell::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QString tip = toolTipAt(yUp(help->pos()));
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return tv::View::event(e);
}

void KPColorWell::mousePressEvent(QMouseEvent* event) { pressedAt_ = yUp(event->position()); }

void KPColorWell::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = yUp(event->position());
  if ((event->buttons() & Qt::LeftButton) && pressedAt_) {
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down begins a drag.
    if ((at - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
      startDrag();
      // Cleared after the drag, because startDrag() reads the press point for its hot spot.
      pressedAt_.reset();
    }
    // The hover state stays as it is while a press is being followed.
    return;
  }
  // Tracking follows the pointer while the window is active.
  const Area area = window()->isActiveWindow() ? areaAt(at) : Area::None;
  if (area != hovered_) {
    // The old area is left before the new one is entered, so the two highlights do not show
    // together. An inactive window counts as no area, which ends a highlight at the next move.
    if (hovered_ != Area::None) mouseExited(hovered_);
    if (area != Area::None) mouseEntered(area);
    hovered_ = area;
  }
}

void KPColorWell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedAt_.reset();
  // The area under the release decides what happens, not the one under the press.
  mouseUp(yUp(event->position()));
}

// No move event arrives once the pointer is outside, so the last highlight is removed here.
void KPColorWell::leaveEvent(QEvent*) {
  if (hovered_ != Area::None) mouseExited(hovered_);
  hovered_ = Area::None;
}

void KPColorWell::dragEnterEvent(QDragEnterEvent* event) {
  const int op = draggingEntered(event->mimeData(), event->source());
  if (op == kDragOperationNone) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void KPColorWell::dragMoveEvent(QDragMoveEvent* event) {
  // Qt asks again at each move, so the refusal of the well's own drag is repeated here.
  if (event->source() == this) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void KPColorWell::dropEvent(QDropEvent* event) {
  if (performDragOperation(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}
