/*
 * Draws and drives a window's own title bar: three round buttons on the left, two picture buttons
 * on the right, and the bar that holds both at the top of its superview. The left area turns
 * pointer and window changes into a status number that it hands to its buttons, which choose their
 * drawing from it. The right area tints its pictures when the window gains or loses activation.
 * The bar follows its superview's size through an event filter and passes window mode and status
 * down to the left area. Each area's awakeFromNib has to run after its button pointers are set,
 * because it configures just the buttons it finds.
 */
#include "app/core/JNQWindowTitleBar.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindowStateChangeEvent>

#include "common/kit/VKMColor.h"
#include "common/kit/VKMImageTools.h"
#include "platform/core/NotificationCenter.h"

namespace {
QColor rgb(double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
QRectF oval(double x, double y, double w, double h) { return QRectF(x, y, w, h); }

tv::BezierPath ovalPath(const QRectF& r) { return tv::BezierPath::oval(r); }
tv::BezierPath roundedRect(const QRectF& r, double radius) { return tv::BezierPath::roundedRect(r, radius, radius); }

// Translucent black, so the disc's own colour shows through the symbol.
const QColor kGlyph = rgb(0, 0, 0, 0.58);
}  // namespace

// --- JNQWindowButton ---

JNQWindowButton::JNQWindowButton(QWidget* parent) : tv::Button(parent) {
  setFlat(true);
  // Clicking a title bar button must not take keyboard focus away from the window's content.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(Size, Size);
  setMouseTracking(false);
}

JNQWindowButton::~JNQWindowButton() = default;

// Until this has run, drawInactiveButton() falls back to a fixed grey.
void JNQWindowButton::initColor() { colorObject_ = std::make_unique<VKMColor>(); }

// The type selects both the drawing and the click action: 0 closes, 1 minimises. Earlier click
// connections to this button are removed first, so setting the type twice does not run an action
// twice per click.
void JNQWindowButton::setType(qint32 type) {
  type_ = type;
  disconnect(this, &QAbstractButton::clicked, this, nullptr);
  if (type == 0)
    connect(this, &QAbstractButton::clicked, this, [this] { closing(this); });
  else if (type == 1)
    connect(this, &QAbstractButton::clicked, this, [this] { miniature(this); });
  update();
}

// Status 0 draws the grey disc, 1 the coloured disc alone, 2 adds the symbol while the pointer is
// over the area, and 3 marks a press. An unchanged status causes no repaint.
void JNQWindowButton::setStatus(qint32 status) {
  if (status == status_) return;
  status_ = status;
  update();
}

void JNQWindowButton::setAltKeyPressed(bool pressed) {
  altKeyPressed_ = pressed;
  if (status_ == 2) update();
}

// Tells whether the view that holds the title bar is showing; the click actions do nothing
// otherwise. It relies on the exact nesting of the widgets, so an extra container between button
// and bar would make it test the wrong one. A tv::View counts as hidden at alpha 0 even if Qt has
// it visible, and a missing ancestor counts as not visible.
bool JNQWindowButton::contentVisible() const {
  // button -> area -> bar -> the bar's superview
  const QWidget* area = parentWidget();
  const QWidget* bar = area ? area->parentWidget() : nullptr;
  const QWidget* content = bar ? bar->parentWidget() : nullptr;
  if (!content) return false;
  if (auto* view = qobject_cast<const tv::View*>(content)) return view->alphaValue() != 0;
  return content->isVisible();
}

void JNQWindowButton::closing(QObject*) {
  if (contentVisible() && window()) window()->close();
}

void JNQWindowButton::miniature(QObject*) {
  if (contentVisible() && window()) window()->showMinimized();
}

void JNQWindowButton::zoomButtonAction(QObject*) {
  if (!contentVisible() || !window()) return;
  QWidget* w = window();
  // With the alt key flag set this toggles between maximised and normal, without it between full
  // screen and normal.
  if (altKeyPressed_)
    w->isMaximized() ? w->showNormal() : w->showMaximized();
  else
    w->isFullScreen() ? w->showNormal() : w->showFullScreen();
}

void JNQWindowButton::mousePressEvent(QMouseEvent* e) {
  // The base class goes first because it decides whether this press takes the button down; a press
  // with another mouse button leaves the status alone.
  tv::Button::mousePressEvent(e);
  if (isDown()) setStatus(3);
}

void JNQWindowButton::mouseMoveEvent(QMouseEvent* e) {
  tv::Button::mouseMoveEvent(e);
  // While the left button is held, dragging off the button drops it to the hover status and
  // dragging back makes it pressed again.
  if (e->buttons() & Qt::LeftButton) setStatus(rect().contains(e->position().toPoint()) ? 3 : 2);
}

void JNQWindowButton::mouseReleaseEvent(QMouseEvent* e) {
  // The hover status is put back before the base class emits clicked, so a status set by the
  // click's effect, such as 0 on minimising, is the one that stays.
  if (status_ == 3) setStatus(2);
  tv::Button::mouseReleaseEvent(e);
}

// The fill is half a unit smaller than the ring on every side: the ring spans 1 to 13 and the fill
// 1.5 to 12.5, which leaves a thin rim in the ring colour.
void JNQWindowButton::drawDisc(tv::Painter& painter, const QColor& ring, const QColor& fill) {
  painter.fill(ovalPath(oval(1, 1, 12, 12)), ring);
  painter.fill(ovalPath(oval(1.5, 1.5, 11, 11)), fill);
}

void JNQWindowButton::drawCloseButton(tv::Painter& painter) {
  drawDisc(painter, rgb(0.923, 0.191, 0.197), rgb(0.986, 0.273, 0.274));
  // The symbol appears on hover or while pressed. The isDown() test covers status 3, which would
  // otherwise lose it.
  if (!(isDown() || status_ == 2)) return;
  tv::BezierPath cross;
  cross.moveTo(QPointF(4.6, 4.6));
  cross.lineTo(QPointF(9.6, 9.6));
  cross.moveTo(QPointF(4.6, 9.6));
  cross.lineTo(QPointF(9.6, 4.6));
  cross.setLineWidth(1.2);
  cross.setLineCapStyle(Qt::RoundCap);
  painter.stroke(cross, kGlyph);
}

void JNQWindowButton::drawMinimizeButton(tv::Painter& painter) {
  drawDisc(painter, rgb(0.842, 0.553, 0.082), rgb(0.992, 0.693, 0.143));
  if (!(isDown() || status_ == 2)) return;
  // The bar runs from 3 to 11 and from 6.5 to 7.5, so it is centred on the disc's middle at 7.
  painter.fill(roundedRect(QRectF(3, 6.5, 8, 1), 0.5), kGlyph);
}

void JNQWindowButton::drawZoomButton(tv::Painter& painter) {
  drawDisc(painter, rgb(0.145, 0.69, 0.208), rgb(0.153, 0.788, 0.247));
  if (!(isDown() || status_ == 2)) return;
  // The symbol matches what zoomButtonAction() would do: a plus for maximising, two triangles
  // pointing to opposite corners for full screen.
  if (altKeyPressed_) {
    painter.fillRect(QRectF(3, 6.5, 8, 1), kGlyph);
    painter.fillRect(QRectF(6.5, 3, 1, 8), kGlyph);
    return;
  }
  tv::BezierPath a;
  a.moveTo(QPointF(10, 4));
  a.lineTo(QPointF(5.5, 4));
  a.lineTo(QPointF(10, 8.5));
  a.closePath();
  tv::BezierPath b;
  b.moveTo(QPointF(4, 10));
  b.lineTo(QPointF(8.5, 10));
  b.lineTo(QPointF(4, 5.5));
  b.closePath();
  painter.fill(a, kGlyph);
  painter.fill(b, kGlyph);
}

void JNQWindowButton::drawInactiveButton(tv::Painter& painter) {
  const QColor grey = colorObject_ ? colorObject_->windowTrafficLightInactiveColor() : rgb(0.8, 0.8, 0.8);
  drawDisc(painter, grey, grey);
}

void JNQWindowButton::paintEvent(QPaintEvent*) {
  tv::Painter painter(this, height());
  painter.qt().setRenderHint(QPainter::Antialiasing);
  // Status 0 overrides the type, so all the buttons look the same when inactive and show neither
  // symbol nor press shade.
  if (status_ == 0) {
    drawInactiveButton(painter);
    return;
  }
  switch (type_) {
    case 0:
      drawCloseButton(painter);
      break;
    case 1:
      drawMinimizeButton(painter);
      break;
    case 2:
      drawZoomButton(painter);
      break;
    default:
      return;
  }
  // The press shade goes on last and covers the symbol as well as the disc.
  if (isDown()) painter.fill(ovalPath(oval(1, 1, 12, 12)), rgb(0, 0, 0, 0.197));
}

// --- JNQTitleBarButtonArea ---

JNQTitleBarButtonArea::JNQTitleBarButtonArea(QWidget* parent) : tv::View(parent) {
  setAttribute(Qt::WA_Hover);
}

// The observers added in awakeFromNib() capture this object, so they must not outlive it.
JNQTitleBarButtonArea::~JNQTitleBarButtonArea() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void JNQTitleBarButtonArea::awakeFromNib() {
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, vkm::kWindowBackgroundStyleLight, [this](const tv::Notification&) { updateTrafficLightsColor(); });
  centre.addObserver(this, vkm::kWindowBackgroundStyleDark, [this](const tv::Notification&) { updateTrafficLightsColor(); });
  const struct {
    JNQWindowButton* button;
    qint32 type;
    const char* key;
  } buttons[] = {{closeButton, 0, "AccessCloseBtn"}, {minimizeButton, 1, "AccessMinizeBtn"}, {zoomButton, 2, "AccessZoomBtn"}};
  for (const auto& b : buttons) {
    if (!b.button) continue;
    b.button->initColor();
    b.button->setType(b.type);
    b.button->setAccessibleName(tv::mainBundleLocalizedString(QString::fromLatin1(b.key)));
  }
  // The zoom button is disabled here, and updateButtonStatus() keeps it at status 0, so it stays a
  // grey disc.
  if (zoomButton) zoomButton->setEnabled(false);
}

// Asks for the pointer's position outright, since the area may appear beneath a resting pointer.
void JNQTitleBarButtonArea::updateTrackingAreas() {
  if (rect().contains(mapFromGlobal(QCursor::pos())))
    mouseEntered();
  else
    mouseExited();
}

void JNQTitleBarButtonArea::showEvent(QShowEvent* e) {
  tv::View::showEvent(e);
  // The area may have moved to another window since it was last shown, so the filter moves along
  // with it. If the area is itself the window, no filter is installed, as it would then filter its
  // own events.
  if (window() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  }
  updateTrackingAreas();
}

bool JNQTitleBarButtonArea::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watchedWindow_) {
    // Activation changes just repaint the buttons; their status changes through
    // updateTitleBarStatus(), the pointer or minimising.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) mainWindowChanged();
    if (e->type() == QEvent::WindowStateChange && watchedWindow_->isMinimized()) goMiniature();
  }
  return tv::View::eventFilter(watched, e);
}

void JNQTitleBarButtonArea::enterEvent(QEnterEvent* e) {
  tv::View::enterEvent(e);
  mouseEntered();
}

void JNQTitleBarButtonArea::leaveEvent(QEvent* e) {
  tv::View::leaveEvent(e);
  mouseExited();
}

void JNQTitleBarButtonArea::mouseEntered() {
  isMouseInTrafficLightArea_ = true;
  updateButtonStatus(2);
}

// Leaving restores the status the window last had. With window status 2, where the bar is hidden,
// neither branch applies and the buttons keep what they show.
void JNQTitleBarButtonArea::mouseExited() {
  isMouseInTrafficLightArea_ = false;
  if (theWindowStatus_ == 1)
    updateButtonStatus(1);
  else if (theWindowStatus_ == 0)
    updateButtonStatus(0);
}

// Greys the buttons without waiting for the pointer to leave, and takes one override cursor off
// the application's stack; with none set, that call has no effect.
void JNQTitleBarButtonArea::goMiniature() {
  updateButtonStatus(0);
  QGuiApplication::restoreOverrideCursor();
}

void JNQTitleBarButtonArea::mainWindowChanged() {
  for (JNQWindowButton* b : {closeButton, minimizeButton, zoomButton})
    if (b) b->update();
}

void JNQTitleBarButtonArea::updateTrafficLightsColor() { mainWindowChanged(); }

void JNQTitleBarButtonArea::updateButtonStatus(qint32 status) {
  if (closeButton) closeButton->setStatus(status);
  if (minimizeButton) minimizeButton->setStatus(status);
  // The status passed in is deliberately not used for the zoom button, even on hover.
  if (zoomButton) zoomButton->setStatus(0);
}

void JNQTitleBarButtonArea::updateTitleBarStatus(qint64 status) {
  theWindowStatus_ = qint32(status);
  // Status 2 is remembered but not handed to the buttons, for which 2 would mean hover and draw
  // their symbols.
  if (status < 2) updateButtonStatus(qint32(status));
}

// Mode 0 hides the buttons, while 1 and 2 show them. Any other value, such as 3, is stored but
// leaves their visibility as it was.
void JNQTitleBarButtonArea::setWindowMode(qint64 mode) {
  windowMode_ = mode;
  if (mode != 0 && mode != 1 && mode != 2) return;
  for (JNQWindowButton* b : {closeButton, minimizeButton, zoomButton})
    if (b) b->setVisible(mode != 0);
}

// --- JNQTitleBarImageButton ---

JNQTitleBarImageButton::JNQTitleBarImageButton(QWidget* parent) : tv::Button(parent) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
}

void JNQTitleBarImageButton::setImage(const tv::Image& image) {
  image_ = image;
  update();
}

void JNQTitleBarImageButton::setAlternateImage(const tv::Image& image) {
  alternate_ = image;
  update();
}

void JNQTitleBarImageButton::paintEvent(QPaintEvent*) {
  tv::Painter painter(this, height());
  // A checked button keeps its alternate picture after release, which is how the anchor button
  // shows that it is on. Without an alternate picture the normal one serves for both states.
  const tv::Image& shown = (isDown() || isChecked()) && !alternate_.isNull() ? alternate_ : image_;
  if (shown.isNull()) return;
  const QSizeF s = shown.size();
  // Centres the picture at its own size, without scaling: a 14-wide picture in a 20-wide button
  // starts at x 3, and in a 10-wide one at -2, with the edges cut off.
  const QRectF r((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
  shown.draw(painter, r);
}

// --- JNQTitleBarButtonAreaRight ---

JNQTitleBarButtonAreaRight::JNQTitleBarButtonAreaRight(QWidget* parent) : tv::View(parent) {}

JNQTitleBarButtonAreaRight::~JNQTitleBarButtonAreaRight() = default;

// Returns a null picture for a name it does not know. The shapes have to stay opaque black on a
// clear ground, since tinting supplies the colour.
tv::Image JNQTitleBarButtonAreaRight::pictoImage(const QString& name) {
  // Black shapes; the buttons tint them.
  static const QByteArray prefs =
      "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14' viewBox='0 0 14 14'>"
      "<circle cx='7' cy='7' r='5.6' fill='none' stroke='black' stroke-width='1.3'/>"
      "<circle cx='4.2' cy='7' r='1' fill='black'/><circle cx='7' cy='7' r='1' fill='black'/>"
      "<circle cx='9.8' cy='7' r='1' fill='black'/></svg>";
  static const QByteArray anchor =
      "<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14' viewBox='0 0 14 14'>"
      "<path d='M4.5 1.5h5l-0.8 4.2 2.3 2.3H3l2.3-2.3z' fill='black'/>"
      "<rect x='6.4' y='8' width='1.2' height='5' rx='0.6' fill='black'/></svg>";
  if (name == QLatin1String("picto_prefs")) return tv::Image::fromSvgData(prefs);
  if (name == QLatin1String("picto_anchor")) return tv::Image::fromSvgData(anchor);
  return {};
}

void JNQTitleBarButtonAreaRight::awakeFromNib() {
  // The colours have to exist before the last call here, because updateButtonColorAsPer() returns
  // at once without them.
  colorObject_ = std::make_unique<VKMColor>();
  if (anchorButton) {
    anchorButton->setCheckable(true);
    // The checked picture takes the palette's highlight colour once, here; later tint changes
    // replace just the unchecked picture.
    QColor selected = palette().color(QPalette::Highlight);
    anchorButton->setAlternateImage(VKMImageTools::tintedImageWithColor(pictoImage(QStringLiteral("picto_anchor")), selected, 1.0f));
    anchorButton->setAccessibleName(tv::mainBundleLocalizedString(QStringLiteral("AccessFloatOnTopBtn")));
    anchorButton->setToolTip(tv::mainBundleLocalizedString(QStringLiteral("Float on Top")));
  }
  if (prefsButton) prefsButton->setAccessibleName(tv::mainBundleLocalizedString(QStringLiteral("AccessContextualBtn")));
  updateButtonColorAsPerWindowBackground();
}

bool JNQTitleBarButtonAreaRight::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watchedWindow_) {
    if (e->type() == QEvent::WindowActivate) windowDidBecomeKey();
    if (e->type() == QEvent::WindowDeactivate) windowDidResignKey();
  }
  return tv::View::eventFilter(watched, e);
}

void JNQTitleBarButtonAreaRight::windowDidBecomeKey() { updateButtonColorAsPerWindowBackground(); }
void JNQTitleBarButtonAreaRight::windowDidResignKey() { updateButtonColorAsPerWindowInactive(); }

// The style goes to the colour object first, since the tint that follows reads its colours from
// there. Activation events are followed from this call on, so the area should already sit in its
// window; a later call moves the filter if that window has changed.
void JNQTitleBarButtonAreaRight::setWindowBackgroundStyle(qint64 style) {
  windowBackgroundStyle_ = style;
  if (colorObject_) colorObject_->setWindowBackgroundStyle(style);
  // A module window never reports itself the main window: the inactive tint
  // stays until it next becomes key.
  lastTint_ = -1;
  updateButtonColorAsPerWindowInactive();
  if (window() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  }
}

// An active value of 1 picks the active colour and any other value the inactive one. The pressed
// picture of the prefs button is made by tinting the already tinted one, so it has to be rebuilt
// each time as well.
void JNQTitleBarButtonAreaRight::updateButtonColorAsPer(qint64 active) {
  if (!colorObject_) return;
  const QColor c = active == 1 ? colorObject_->windowIconActiveColor() : colorObject_->windowIconInactiveColor();
  const QColor pushed = colorObject_->windowIconPushedColor();
  if (prefsButton) {
    const tv::Image image = VKMImageTools::tintedImageWithColor(pictoImage(QStringLiteral("picto_prefs")), c, 0.6f);
    prefsButton->setImage(image);
    prefsButton->setAlternateImage(VKMImageTools::tintedImageWithColor(image, pushed, float(pushed.alphaF())));
  }
  if (anchorButton)
    anchorButton->setImage(VKMImageTools::tintedImageWithColor(pictoImage(QStringLiteral("picto_anchor")), c, 0.6f));
  lastTint_ = active;
}

// --- JNQWindowTitleBar ---

JNQWindowTitleBar::JNQWindowTitleBar(QWidget* parent) : tv::View(parent) {}

// Keeps the given size and x but replaces y, so the bar always ends up at the top. Frames count y
// from the bottom: a bar 22 high in a superview 300 high gets y 278.
void JNQWindowTitleBar::setFrame(const QRectF& frame) {
  QRectF f = frame;
  // The superview's widget height, not its frame: during the superview's resize
  // event its frame still holds the old height.
  if (QWidget* super = parentWidget()) f.moveTop(super->height() - frame.height());
  tv::View::setFrame(f);
}

void JNQWindowTitleBar::showEvent(QShowEvent* e) {
  tv::View::showEvent(e);
  // The flag keeps the filter installation to the first show that finds a superview; later shows
  // just fit the bar again.
  if (!watching_ && parentWidget()) {
    parentWidget()->installEventFilter(this);
    watching_ = true;
  }
  // The superview may have been resized while the bar was hidden and unwatched.
  if (parentWidget()) setFrame(QRectF(0, 0, parentWidget()->width(), frame().height()));
}

bool JNQWindowTitleBar::eventFilter(QObject* watched, QEvent* e) {
  // The bar spans its superview's width at the top, whatever size that takes.
  if (watched == parentWidget() && e->type() == QEvent::Resize)
    setFrame(QRectF(0, 0, parentWidget()->width(), frame().height()));
  return tv::View::eventFilter(watched, e);
}

void JNQWindowTitleBar::resizeEvent(QResizeEvent* e) {
  tv::View::resizeEvent(e);
  // The right-hand buttons stay at the right end.
  for (QWidget* sub : subviews())
    if (auto* right = qobject_cast<JNQTitleBarButtonAreaRight*>(sub)) {
      // Keeps a gap of 4 at the right edge: in a bar 400 wide, an area 60 wide starts at 336. Its
      // height and vertical place are left as they are.
      const QRectF f = right->frame();
      right->setFrame(QRectF(width() - f.width() - 4, f.y(), f.width(), f.height()));
    }
}

void JNQWindowTitleBar::setWindowMode(qint64 mode) {
  windowMode_ = mode;
  if (trafficLightArea_) trafficLightArea_->setWindowMode(mode);
}

// Status 2 hides the bar and 1 shows it, while 0 leaves its visibility alone and just greys the
// buttons.
void JNQWindowTitleBar::updateTitleBarStatus(qint64 status) {
  theWindowStatus_ = qint32(status);
  if (status == 2)
    hide();
  else if (status == 1)
    show();
  // The status goes to the first subview and to no other, so the left button area has to stay
  // first in the bar; anything placed before it would stop its buttons from following the window.
  const QList<QWidget*> subs = subviews();
  if (!subs.isEmpty())
    if (auto* area = qobject_cast<JNQTitleBarButtonArea*>(subs.first())) area->updateTitleBarStatus(status);
}
