#include "app/core/VKMStatusItemView.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <utility>

#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMOutsideClickMonitor.h"
#include "app/core/VKMWindow.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/gui/Session.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"

namespace {
const QString kStatusItemSelectedChanged = QStringLiteral("VKMStatusItemSelectedChanged");
const QString kMenubarHighlightMode = QStringLiteral("VKMMenubarHighlightMode");
}  // namespace

VKMStatusItemView::VKMStatusItemView(const QRectF& frame, QWidget* parent) : tv::View(frame, parent) {
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, kStatusItemSelectedChanged,
                     [this](const tv::Notification& n) { statusItemSelectedChanged(n); });
  centre.addObserver(this, kMenubarHighlightMode, [this](const tv::Notification&) { menubarHighlightMode(); });
  menubarHighlightMode();
  setAccessibilityElement(QStringLiteral("button"), QString());
  setEnabled(true);
}

VKMStatusItemView::~VKMStatusItemView() {
  stopMonitorMouseEvent();
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

QVariant VKMStatusItemView::getValueFromThePrefDico(const QString& key) const {
  return VKMUserDefaults::getValueFromThePrefDico(key);
}

void VKMStatusItemView::menubarHighlightMode() {
  const QVariant v = getValueFromThePrefDico(QStringLiteral("vkmMenubarHighlightType"));
  menuBarHighlightMode_ = tv::UserDefaults::boolValue(v);
  update();
}

void VKMStatusItemView::setStatusBarHighlight(bool highlight) {
  statusBarHighlight_ = highlight;
  update();
}

void VKMStatusItemView::setStatusItem(tv::StatusItem* item) {
  if (statusItem_) disconnect(statusItem_, &tv::StatusItem::placeMoved, this, nullptr);
  statusItem_ = item;
  if (item) connect(item, &tv::StatusItem::placeMoved, this, &VKMStatusItemView::itemMoved);
}

void VKMStatusItemView::itemMoved() {
  // The panel follows its square (VKMWindow): so does where a click counts
  // as one on the square it opened from.
  if (!panelShown_ || !statusItem_) return;
  const int part = statusItem_->placePart();
  if (!openedKey_.isEmpty() && statusItem_->placeKey() != openedKey_) return;
  openedFrame_ = statusItem_->frame();
  openedPart_ = part;
}

void VKMStatusItemView::drawRect(tv::Painter& painter, const QRectF&) {
  // The item's own drawing goes to its status item, whose background is ours.
  if (!statusItem_) return;
  const bool highlighted = statusBarHighlight_ && !menuBarHighlightMode_;
  painter.save();
  // The status bar background is drawn in Qt's orientation.
  painter.scale(1, -1);
  painter.translate(0, -height());
  statusItem_->drawStatusBarBackground(&painter.qt(), QRectF(0, 0, width(), height()), highlighted);
  painter.restore();
}

void VKMStatusItemView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return tv::View::mousePressEvent(event);
  mouseDownNoEvent();
}

void VKMStatusItemView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return tv::View::mouseReleaseEvent(event);
  mouseUpNoEvent();
}

void VKMStatusItemView::itemClicked(const QPoint& screenPoint) {
  // The presenter told the item which of its squares was clicked.
  const int part = statusItem_ ? statusItem_->placePart() : -1;
  trayClicked(screenPoint, part);
  if (isClickOfClosingPress(screenPoint, part)) return;
  QPointer<VKMStatusItemView> self(this);
  mouseDownNoEvent();
  if (self) mouseUpNoEvent();
}

bool VKMStatusItemView::isClickOfClosingPress(const QPoint& clickPoint, int part) {
  const ClosingPress press = std::exchange(closingPress_, ClosingPress{});
  if (press.at < 0 || tv::Clock::current().monotonic() - press.at >= ClickAfterCloseWindow) return false;
  if (press.part >= 0 && part >= 0) {
    // A click on another square than the panel's is one of its own, wherever
    // the press was; where the press was not seen, one on the panel's square
    // is its click.
    if (!isSameSquare(part, press.part, press.key)) return false;
    if (!press.area.isNull()) return true;
  }
  // Where the press was not seen, anywhere on the item it closed from.
  if (!press.area.isNull()) return press.area.contains(clickPoint);
  // A press elsewhere (the desktop, another application) closed it: a click
  // on the item right after is a click of its own.
  return (clickPoint - press.point).manhattanLength() <= QApplication::startDragDistance();
}

void VKMStatusItemView::mouseDownNoEvent() {
  tv::perform(delegate_, "openWindowController");
  tv::NotificationCenter::defaultCenter().post(kStatusItemSelectedChanged, QVariant::fromValue<QObject*>(this));
}

void VKMStatusItemView::mouseUpNoEvent() { updateMouseMonitor(); }

void VKMStatusItemView::mouseDownSimulate() {
  closingPress_ = ClosingPress{};
  mouseDownNoEvent();
  mouseUpNoEvent();
}

bool VKMStatusItemView::accessibilityPerformPress() {
  mouseDownNoEvent();
  return true;
}

void VKMStatusItemView::closeItem(QObject*) { tv::perform(delegate_, "closeWindow"); }

void VKMStatusItemView::dropWindowOpened() {
  panelShown_ = true;
  openedAt_ = tv::Clock::current().monotonic();
  openedFrame_ = statusItem_ ? statusItem_->frame() : QRect();
  openedPart_ = statusItem_ ? statusItem_->placePart() : -1;
  openedKey_ = openedPart_ >= 0 ? statusItem_->compactKey(openedPart_) : QString();
  if (windowMode_ != 2) setStatusBarHighlight(true);
  updateMouseMonitor();
  update();
}

void VKMStatusItemView::dropWindowClosed() {
  panelShown_ = false;
  setStatusBarHighlight(false);
  stopMonitorMouseEvent();
  update();
  tv::perform(delegate_, "closeWindowController");
}

QWidget* VKMStatusItemView::delegateWindow() const {
  auto* controller = qobject_cast<VKMMenubarItemController*>(delegate_);
  return controller ? controller->menubarWindow() : nullptr;
}

void VKMStatusItemView::startMonitorMouseEvent() {
  // The window comes and goes with each opening: follow the current one.
  auto* window = qobject_cast<VKMWindow*>(delegateWindow());
  if (monitoring_ && monitoredWindow_ == window) return;
  disconnect(monitorConnection_);
  disconnect(trayMenuConnection_);
  monitoring_ = true;
  monitoredWindow_ = window;
  if (window)
    monitorConnection_ = connect(window, &VKMWindow::activationLost, this, [this] {
      // Where the pointer is seen only over our own windows (Wayland), where
      // it was last seen says nothing of where the user went.
      if (tv::session::pointerReadable())
        handleOutsideEvent(QCursor::pos());
      else
        closeFromOutside(ClosingPress{tv::Clock::current().monotonic(), {}, itemArea()});
    });
  // Where the window system reports other applications' clicks (X11), or our
  // own cover takes them (Xwayland), they close the panel even though it
  // never had the focus to lose.
  if (!clickMonitor_) {
    QPointer<VKMStatusItemView> self(this);
    clickMonitor_ = std::make_unique<VKMOutsideClickMonitor>(
        [self](const QPoint& point) {
          if (self) self->displayPressed(point);
        },
        window);
  } else {
    clickMonitor_->setPanel(window);
  }
  // Where presses on the tray go unheard (Wayland), one on an item of ours
  // that opens its menu is a click outside all the same.
  if (!hearsTrayPresses())
    trayMenuConnection_ =
        connect(tv::StatusBar::systemStatusBar(), &tv::StatusBar::menuShown, this,
                [this] { closeFromOutside(ClosingPress{tv::Clock::current().monotonic(), {}, itemArea()}); });
}

void VKMStatusItemView::updateMouseMonitor() {
  // On X11 a monitor hears every press of the display: none runs while no
  // panel that closes on an outside click is shown.
  if (panelShown_ && !isFloating_ && (windowMode_ == 0 || windowMode_ == 1))
    startMonitorMouseEvent();
  else
    stopMonitorMouseEvent();
}

void VKMStatusItemView::stopMonitorMouseEvent() {
  monitoring_ = false;
  monitoredWindow_ = nullptr;
  disconnect(monitorConnection_);
  disconnect(trayMenuConnection_);
  clickMonitor_.reset();
}

void VKMStatusItemView::handleOutsideEvent(const QPoint& screenPoint) {
  if (!monitoring_) return;
  QWidget* window = delegateWindow();
  const QRect frame = window ? window->geometry() : QRect();
  if (frame.contains(screenPoint)) return;
  closeFromOutside(ClosingPress{tv::Clock::current().monotonic(), screenPoint, {}});
}

QRect VKMStatusItemView::itemArea() const {
  // A click's point lies on the item, or (the strip) just under it.
  return openedFrame_.adjusted(0, 0, 0, 1);
}

bool VKMStatusItemView::hearsTrayPresses() const {
  return clickMonitor_ && clickMonitor_->kind() == VKMOutsideClickMonitor::Kind::RawPresses;
}

bool VKMStatusItemView::isOnOpenedSquare(const QPoint& point, int part) const {
  // The squares of one item lie within the rectangle a point gives: the
  // square told decides where both are known.
  if (part >= 0 && openedPart_ >= 0) return isSameSquare(part, openedPart_, openedKey_);
  return itemArea().contains(point);
}

bool VKMStatusItemView::isSameSquare(int part, int opened, const QString& key) const {
  if (!key.isEmpty() && statusItem_) return statusItem_->compactKey(part) == key;
  return part == opened;
}

void VKMStatusItemView::trayClicked(const QPoint& screenPoint, int part) {
  if (!monitoring_ || isOnOpenedSquare(screenPoint, part)) return;
  // Where the press itself was heard it closed the panel already, unless the
  // tray's click came first: a click on another square (told) closes it now.
  if (hearsTrayPresses() && (part < 0 || openedPart_ < 0)) return;
  QWidget* window = delegateWindow();
  if (!window || !window->isVisible()) return;
  // Off the square it opened from, it is first the click outside, as its
  // press would have been; then the click itself opens the panel there.
  closeItem(nullptr);
}

void VKMStatusItemView::closeFromOutside(const ClosingPress& press) {
  if (!monitoring_) return;
  // Only while the panel shows: a click that raced its closing changes nothing.
  QWidget* window = delegateWindow();
  if (!window || !window->isVisible()) return;
  closingPress_ = press;
  closingPress_.part = openedPart_;
  closingPress_.key = openedKey_;
  closeItem(nullptr);
}

void VKMStatusItemView::displayPressed(const QPoint& screenPoint) {
  // Our own windows (a menu popped up from the panel, the strip) are no
  // outside; the cover laid over the rest of the screens is.
  if (QWidget* own = QApplication::topLevelAt(screenPoint); own && !VKMOutsideClickMonitor::isCover(own)) return;
  if (openedAt_ >= 0 && tv::Clock::current().monotonic() - openedAt_ < ClickAfterCloseWindow &&
      openedFrame_.contains(screenPoint))
    return;
  handleOutsideEvent(screenPoint);
}

void VKMStatusItemView::statusItemSelectedChanged(const tv::Notification& n) {
  if (n.objectAsQObject() == this) return;
  if (statusBarHighlight_ && !isFloating_ && windowMode_ != 2) closeItem(nullptr);
}

void VKMStatusItemView::setWindowMode(qint64 mode) {
  windowMode_ = mode;
  updateMouseMonitor();
  if (mode == 2)
    setStatusBarHighlight(false);
  else if (mode == 0 || mode == 1)
    if (QWidget* w = delegateWindow(); w && w->isVisible()) setStatusBarHighlight(true);
}

void VKMStatusItemView::setIsFloating(bool floating) {
  isFloating_ = floating;
  updateMouseMonitor();
}
