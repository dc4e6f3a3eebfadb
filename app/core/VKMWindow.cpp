#include "app/core/VKMWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMWindowContentView.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Binding.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/core/UserDefaults.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/ScreenChanges.h"
#include "platform/gui/View.h"
#include "platform/gui/WindowHints.h"
#include "platform/status/StatusItem.h"


using VKMWindowPlacement::Screen;

namespace {
const QString kWindowDidOpen = QStringLiteral("MHWindowDidOpen");
const QString kPreferenceWindowDidOpen = QStringLiteral("JNVKMPreferenceWindowDidOpen");
const QString kScreenPropertiesDidChange = QStringLiteral("MHWindowScreenPropertiesDidChanged");
constexpr double kFrameSaveDelay = 0.5;

std::function<QList<Screen>()>& screenSource() {
  static std::function<QList<Screen>()> source;
  return source;
}
}  // namespace

VKMWindow::VKMWindow(QWidget* parent) : QWidget(parent, nativeFlags(StatusLevel)) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setAttribute(Qt::WA_TranslucentBackground, compositorRunning());
  setAttribute(Qt::WA_NoSystemBackground, compositorRunning());
  setFocusPolicy(Qt::StrongFocus);
  windowMode_ = 0;
  level_ = StatusLevel;
  setVibrantAppearance(vibrantDark_);
}

VKMWindow::~VKMWindow() {
  // Gone before the moves settled: what they did is kept all the same.
  if (frameSaveTimer_) {
    tv::Clock::current().cancelTimer(frameSaveTimer_);
    frameSaveTimer_ = 0;
    saveSettledFrame();
  }
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMWindow::awakeFromNib() { initializeWindow(); }

void VKMWindow::initializeWindow() {
  if (initialized_) return;
  initialized_ = true;
  registerNotification();
  if (contentView_) {
    contentView_->setWindowMode(0);
    tv::bind(contentView_, "windowMode", this, "windowMode");
    contentView_->setIsWindowTransparency(true);
  }
  if (titlebar_) titlebar_->setWindowMode(0);
  setAlphaValue(1.0);
  setAccessibleName(QStringLiteral("Tally Vane Window"));
  setWindowTitle(QStringLiteral("Tally Vane Window"));
}

void VKMWindow::registerNotification() {
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, kPreferenceWindowDidOpen, [this](const tv::Notification&) {
    if (isVisible() && windowMode_ == 0) closeWindow();
  });
  // Every change of the screens: one added or removed, a resolution or an
  // arrangement changed.
  delete screenChanges_;
  screenChanges_ = new tv::ScreenChanges(this);
  connect(screenChanges_, &tv::ScreenChanges::changed, this, [this] {
    windowDidEndMove();
    screensConfigurationDidChange();
  });
}

void VKMWindow::registerNotification2() {
  // Any screen's usable area changing may change the cap.
  for (QScreen* screen : QGuiApplication::screens())
    connect(screen, &QScreen::availableGeometryChanged, this, &VKMWindow::updateMaxContentViewHeight,
            Qt::UniqueConnection);
  connect(qApp, &QGuiApplication::screenAdded, this, &VKMWindow::updateMaxContentViewHeight, Qt::UniqueConnection);
}

void VKMWindow::cleanHouse() {
  if (contentView_) tv::unbind(contentView_, "windowMode");
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  disconnect(qApp, nullptr, this, nullptr);
  delete screenChanges_;
  if (frameSaveTimer_) {
    // Closed before the moves settled: what they did is kept all the same.
    tv::Clock::current().cancelTimer(frameSaveTimer_);
    frameSaveTimer_ = 0;
    saveSettledFrame();
  }
}

void VKMWindow::setContentView(VKMWindowContentView* view) {
  if (contentView_ == view) return;
  if (contentView_) tv::unbind(contentView_, "windowMode");
  contentView_ = view;
  if (view) {
    view->setParent(this);
    view->setFrame(QRectF(0, 0, width(), height()));
    view->show();
    if (initialized_) tv::bind(view, "windowMode", this, "windowMode");
  }
  createConstraintMaxContentViewHeight();
  registerNotification2();
}

void VKMWindow::setBundleIdentifier(const QString& identifier) { bundleIdentifier_ = identifier; }

void VKMWindow::setContentSize(const QSize& size) {
  if (size.isEmpty()) return;
  contentSize_ = size;
  applySizeLimits();
}

void VKMWindow::applySizeLimits() {
  const int cap = maxContentViewHeight_ > 0 ? qRound(maxContentViewHeight_) : QWIDGETSIZE_MAX;
  if (contentSize_.isEmpty()) {
    setMaximumHeight(cap);
    return;
  }
  const QSize fixed(contentSize_.width(), std::min(contentSize_.height(), cap));
  if (minimumSize() == fixed && maximumSize() == fixed) return;
  // Not a move or resize of the user's: nothing to remember.
  const QScopedValueRollback<bool> guard(applyingFrame_, true);
  setFixedSize(fixed);
  if (contentView_) contentView_->setFrame(QRectF(0, 0, width(), height()));
}

tv::StatusItem* VKMWindow::statusItem() const { return statusItem_; }
void VKMWindow::setStatusItem(tv::StatusItem* item) {
  if (statusItem_) disconnect(statusItem_, &tv::StatusItem::placeMoved, this, nullptr);
  statusItem_ = item;
  // The item moved under an open drop-down panel (the strip laid out anew, a
  // tray packed its squares anew): the panel goes with it.
  if (item)
    connect(item, &tv::StatusItem::placeMoved, this, [this] {
      if (windowMode_ == 0 && isVisible() && !isMinimized()) moveWindowAsPerWindowMode();
    });
}

// --- modes ---

void VKMWindow::applyKindHints() {
  tv::WindowHints::setSkipTaskbar(this, windowMode_ != 2);
  tv::WindowHints::setUtility(this, windowMode_ != 2);
}

Qt::WindowFlags VKMWindow::nativeFlags(int level) {
  // Our own title bar replaces the window manager's; only the application-style
  // window has a taskbar entry (the panels skip it, and are marked utility
  // windows as they show). Not Qt::Tool: Qt names an unmapped window of its
  // own as the parent of a transient window without one.
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Window;
  if (level > NormalLevel) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

void VKMWindow::setWindowMode(qint64 mode) {
  // A mode change shows no window. A minimised one, or one that would turn
  // into a drop-down panel, closes: the next click opens it under its item,
  // whose place a tray tells only with a click.
  if (mode != windowMode_ && (isMiniaturized() || (mode == 0 && isVisible()))) {
    closeWindow();
    moveWindowAsPerWindowMode();
  }
  windowMode_ = mode;
  if (mode == 0) {
    level_ = StatusLevel;
    movable_ = false;
    collectionBehavior_ = CanJoinAllSpaces;
    styleMask_ = UtilityWindow | NonactivatingPanel;
  } else if (mode == 1 || mode == 2) {
    level_ = isFloating_ ? StatusLevel : NormalLevel;
    if (mode == 1)
      collectionBehavior_ = isInAllSpace_ ? qint64(CanJoinAllSpaces | Transient) : qint64(Transient);
    else
      collectionBehavior_ = isInAllSpace_ ? qint64(CanJoinAllSpaces) : qint64(0);
    movable_ = true;
    styleMask_ = Closable | Miniaturizable | NonactivatingPanel;
    if (!bundleIdentifier_.isEmpty()) setFrameAutosaveName(bundleIdentifier_);
  }
  applyNativeFlags();
  applyWorkspaces();
  // A shown window keeps its native window when only its kind changes.
  if (testAttribute(Qt::WA_WState_Created)) applyKindHints();
  update();
  moveWindowAsPerWindowMode();
  if (titlebar_) titlebar_->setWindowMode(mode);
  emit windowModeChanged();
}

void VKMWindow::setIsFloating(bool floating) {
  isFloating_ = floating;
  setLevel(floating || windowMode_ == 0 ? StatusLevel : NormalLevel);
}

void VKMWindow::setIsInAllSpace(bool inAllSpace) {
  isInAllSpace_ = inAllSpace;
  qint64 behavior = collectionBehavior_;
  if (windowMode_ == 0 || inAllSpace)
    behavior |= CanJoinAllSpaces;
  else
    behavior &= ~qint64(CanJoinAllSpaces);
  setCollectionBehavior(behavior);
}

void VKMWindow::setLevel(int level) {
  level_ = level;
  applyNativeFlags();
}

void VKMWindow::setCollectionBehavior(qint64 behavior) {
  collectionBehavior_ = behavior;
  applyWorkspaces();
}

void VKMWindow::setStyleMask(qint64 mask) { styleMask_ = mask; }

void VKMWindow::applyNativeFlags() {
  const Qt::WindowFlags wanted = nativeFlags(level_);
  if (windowFlags() == wanted) return;
  // Changing the flags of a shown window destroys its native window: show the
  // new one, without that counting as a close or a loss of activation.
  const bool wasVisible = isVisible();
  reshowing_ = true;
  setWindowFlags(wanted);
  if (wasVisible) {
    show();
    raise();
    activateWindow();
  }
  reshowing_ = false;
  updateShapeMask();
}

void VKMWindow::reorderFront() {
  reshowing_ = true;
  hide();
  show();
  raise();
  activateWindow();
  reshowing_ = false;
}

void VKMWindow::applyWorkspaces() {
  if (testAttribute(Qt::WA_WState_Created)) setOnAllWorkspaces(this, collectionBehavior_ & CanJoinAllSpaces);
}

void VKMWindow::setOnAllWorkspaces(QWidget* window, bool all) { tv::WindowHints::setOnAllDesktops(window, all); }

bool VKMWindow::compositorRunning() { return tv::WindowHints::compositorRunning(); }

QRegion VKMWindow::outlineRegion() const {
  const QPainterPath outline = contentView_->pathForWindowMode().qtPath();
  const QTransform flip(1, 0, 0, -1, 0, contentView_->height());
  return QRegion(flip.map(outline).toFillPolygon().toPolygon());
}

void VKMWindow::updateShapeMask() {
  if (compositorRunning() || !contentView_) {
    if (!mask().isEmpty()) clearMask();
  } else {
    setMask(outlineRegion());
  }
  updateBlurBehind();
}

void VKMWindow::updateBlurBehind() {
  const bool wanted =
      blurOffered_ && contentView_ && contentView_->isWindowTransparency() && VKMWindowContentView::compositing();
  if (testAttribute(Qt::WA_WState_Created))
    tv::WindowHints::setBlurBehind(this, wanted ? std::optional<QRegion>(outlineRegion()) : std::nullopt);
  if (contentView_ && contentView_->vibrancyView()) contentView_->vibrancyView()->setBlurred(wanted);
}

// --- screens and placement ---

QRectF VKMWindow::primaryQtGeometry() {
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? QRectF(primary->geometry()) : QRectF();
}

QList<Screen> VKMWindow::screens() {
  if (screenSource()) return screenSource()();
  QList<Screen> out;
  const QRectF primary = primaryQtGeometry();
  QScreen* main = QGuiApplication::primaryScreen();
  // The primary screen first: it stands for the main screen.
  QList<QScreen*> all = QGuiApplication::screens();
  if (main) {
    all.removeAll(main);
    all.prepend(main);
  }
  for (QScreen* s : all)
    out.append(Screen{VKMWindowPlacement::placementRect(s->geometry(), primary),
                      VKMWindowPlacement::placementRect(s->availableGeometry(), primary)});
  return out;
}

void VKMWindow::setScreenSource(std::function<QList<Screen>()> source) { screenSource() = std::move(source); }

VKMWindowPlacement::Anchor VKMWindow::anchor() const {
  VKMWindowPlacement::Anchor a;
  if (!statusItem_) return a;
  const QRectF primary = primaryQtGeometry();
  if (!statusItem_->frame().isEmpty()) a.itemFrame = VKMWindowPlacement::placementRect(statusItem_->frame(), primary);
  if (!statusItem_->anchorPoint().isNull())
    a.point = VKMWindowPlacement::placementPoint(statusItem_->anchorPoint(), primary);
  a.exactFrame = statusItem_->isFrameExact();
  return a;
}

std::optional<Screen> VKMWindow::windowScreen() const {
  const QList<Screen> all = screens();
  const VKMWindowPlacement::Anchor a = anchor();
  if (a.point)
    if (auto s = VKMWindowPlacement::screenContaining(all, *a.point)) return s;
  if (all.isEmpty()) return std::nullopt;
  return all.first();
}

std::optional<Screen> VKMWindow::currentScreen() const {
  const QList<Screen> all = screens();
  return VKMWindowPlacement::screenHoldingMost(all, frame(),
                                               all.isEmpty() ? std::nullopt : std::optional<Screen>(all.first()));
}

float VKMWindow::menubarHeight(const std::optional<Screen>&) const {
  // No camera housing reaches into a Linux screen.
  return 25.0f;
}

QRectF VKMWindow::menubarWindowConstraintsForScreen(const std::optional<Screen>& screen, const QRectF& frame) {
  QRectF r = frame.isNull() ? this->frame() : frame;
  return VKMWindowPlacement::dropDownFrame(screen.value_or(Screen{}), r, anchor(), menubarHeight(screen));
}

void VKMWindow::moveWindowAsPerWindowMode() {
  if (windowMode_ != 0) return;
  setFrame(menubarWindowConstraintsForScreen(windowScreen(), QRectF()), true);
}

QRectF VKMWindow::frame() const { return VKMWindowPlacement::placementRect(QRectF(geometry()), primaryQtGeometry()); }

QRectF VKMWindow::constrainFrameRect(const QRectF& f, const std::optional<Screen>&) const {
  return VKMWindowPlacement::constrainFrameRect(f, windowMode_, screens(), currentScreen(), windowScreen(), anchor());
}

void VKMWindow::setFrame(const QRectF& f, bool display) {
  updateMaxContentViewHeight();
  const QRectF r = constrainFrameRect(f, currentScreen());
  const QRect target = VKMWindowPlacement::qtRect(r, primaryQtGeometry()).toRect();
  applyingFrame_ = true;
  tv::WindowHints::setBaseSizeToSize(this, target.size());
  setGeometry(target);
  // A hidden window hears of its new size only when shown; its content must now.
  // The size is the window's own: its maximum height may have cut the target's.
  if (contentView_) contentView_->setFrame(QRectF(0, 0, width(), height()));
  applyingFrame_ = false;
  if (display) update();
}

// --- frame memory ---

QString VKMWindow::mhExtraWindowFrameForIdentifier() const {
  return QStringLiteral("mhExtraWindowFrame-%1").arg(bundleIdentifier_);
}

QString VKMWindow::loadExistingFrame() const {
  return tv::UserDefaults::standard().object(QStringLiteral("NSWindow Frame %1").arg(bundleIdentifier_)).toString();
}

std::optional<QRectF> VKMWindow::reAdjustSavedFrameWithCurrentHeight(const QString& text) const {
  return VKMWindowPlacement::reAdjustSavedFrameWithCurrentHeight(text);
}

void VKMWindow::setFrameAutosaveName(const QString& name) {
  if (frameAutosaveName_ == name) return;
  frameAutosaveName_ = name;
  if (!name.isEmpty()) setFrameUsingName(name);
}

bool VKMWindow::setFrameUsingName(const QString& name) {
  const QRectF current = frame();
  if (current.y() + current.height() < 0) return false;
  const auto stored =
      VKMWindowPlacement::rectFromString(tv::UserDefaults::standard().object(QStringLiteral("NSWindow Frame %1").arg(name)).toString());
  if (!stored) return false;
  setFrame(*stored, true);
  return true;
}

void VKMWindow::restoreWindowPosition() {
  const QString stored = loadExistingFrame();
  setFrameAutosaveName(bundleIdentifier_);
  if (!stored.isEmpty())
    if (auto r = reAdjustSavedFrameWithCurrentHeight(stored)) setFrame(*r, true);
  loadExtraWindowFrame();
}

void VKMWindow::saveWindowPosition() {
  if (!holdWindowPosition()) return;
  writeHeld(heldScreensFrame_, windowFrameString_);
}

bool VKMWindow::holdWindowPosition() {
  if (windowMode_ == 0 || screens().size() == 1) return false;
  windowFrameString_ = VKMWindowPlacement::stringFromRect(frame());
  hold(heldScreensFrame_, VKMUserDefaults::appUserDefaults(), mhExtraWindowFrameForIdentifier());
  return true;
}

void VKMWindow::hold(HeldFrame& held, const tv::UserDefaults& suite, const QString& key) {
  if (held.held && held.key == key) return;
  held.held = true;
  held.key = key;
  held.suite = suite.filePath();
  held.before = suite.object(key);
}

void VKMWindow::writeHeld(HeldFrame& held, const QString& value) {
  if (!std::exchange(held.held, false)) return;
  tv::UserDefaults suite(held.suite);
  // Saved by another since the first move (a restored backup, the settings
  // tool): that save is newer than this move and stands.
  if (suite.object(held.key) != held.before) return;
  suite.setObject(held.key, value);
}

void VKMWindow::loadExtraWindowFrame() {
  windowFrameString_ = VKMUserDefaults::getValueFromThePrefDico(mhExtraWindowFrameForIdentifier()).toString();
  screensConfigurationDidChange();
}

void VKMWindow::screensConfigurationDidChange() {
  const QList<Screen> all = screens();
  if (windowMode_ == 0 || all.size() == 1 || windowFrameString_.isEmpty()) return;
  const auto remembered = VKMWindowPlacement::rectFromString(windowFrameString_);
  if (!remembered) return;
  const std::optional<Screen> current = currentScreen();
  if (auto origin = VKMWindowPlacement::restoredOrigin(*remembered, current ? current->frame : QRectF(), all))
    setFrame(QRectF(*origin, frame().size()), true);
}

void VKMWindow::scheduleFrameSave() {
  if (windowMode_ == 0) return;
  if (!frameAutosaveName_.isEmpty())
    hold(heldFrame_, tv::UserDefaults::standard(), QStringLiteral("NSWindow Frame %1").arg(frameAutosaveName_));
  if (!heldFrame_.held && !heldScreensFrame_.held) return;
  if (frameSaveTimer_) tv::Clock::current().cancelTimer(frameSaveTimer_);
  QPointer<VKMWindow> self(this);
  // Moves come in bursts while the user drags: write once they settle.
  frameSaveTimer_ = tv::Clock::current().startTimer(kFrameSaveDelay, false, [self] {
    if (!self) return;
    self->frameSaveTimer_ = 0;
    self->saveSettledFrame();
  });
}

void VKMWindow::saveSettledFrame() {
  // The window manager keeps the release of a system move: the move has
  // ended once the moves settle.
  windowDidEndMove();
  writeHeld(heldFrame_, VKMWindowPlacement::stringFromRect(frame()));
  // Where the user's own moves last took it, for the screens.
  writeHeld(heldScreensFrame_, windowFrameString_);
}

// --- content height ---

void VKMWindow::createConstraintMaxContentViewHeight() {
  maxContentViewHeight_ = -1;
  updateMaxContentViewHeight();
}

QRectF VKMWindow::currentMaxFrame() const {
  const std::optional<Screen> s = currentScreen();
  return s ? s->visibleFrame : QRectF();
}

void VKMWindow::updateMaxContentViewHeight() {
  const float cap = float(currentMaxFrame().height()) - titlebarHeight();
  if (double(cap) == maxContentViewHeight_) return;
  maxContentViewHeight_ = cap;
  applySizeLimits();
}

// --- opening and closing ---

void VKMWindow::sendToStatusItemView(const char* selector) {
  if (statusItem_ && statusItem_->view()) tv::perform(statusItem_->view(), selector);
}

void VKMWindow::openWindow() {
  setAlphaValue(1.0);
  // Qt counts a minimised window as visible: the click brings it back instead.
  if (isMinimized())
    setWindowState(windowState() & ~Qt::WindowMinimized);
  else if (isVisible() && windowMode_ != 2) {
    closeWindow();
    return;
  }
  moveWindowAsPerWindowMode();
  setFocus();
  sendToStatusItemView("dropWindowOpened");
  show();
  raise();
  activateWindow();
  if (windowMode_ != 0) {
    activateWindow();
    raise();
  }
  tv::NotificationCenter::defaultCenter().post(kWindowDidOpen, QVariant::fromValue<QObject*>(this));
}

void VKMWindow::closeWindow() {
  closing_ = true;
  hide();
  closing_ = false;
  sendToStatusItemView("dropWindowClosed");
  setAlphaValue(1.0);
  // The focus stays where it was: a screen reader hears that the panel went.
  const QString closed = tv::mainBundleLocalizedString(QStringLiteral("AccessTallyVaneWindowClosed"));
  if (closed != QLatin1String("AccessTallyVaneWindowClosed")) tv::accessibility::postAnnouncement(this, closed);
}

void VKMWindow::setVibrantAppearance(bool dark) {
  vibrantDark_ = dark;
  const QPalette base = QGuiApplication::palette();
  setPalette(dark ? tv::Appearance::darkPalette(base) : tv::Appearance::lightPalette(base));
}

void VKMWindow::notifyActivationLost() { emit activationLost(); }

// --- events ---

bool VKMWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (titlebar_) titlebar_->updateTitleBarStatus(1);
      emit didBecomeKey();
      break;
    case QEvent::WindowDeactivate:
      if (titlebar_) titlebar_->updateTitleBarStatus(0);
      emit didResignKey();
      if (!reshowing_) {
        // Only a loss to another application counts; our own menus and
        // windows do not close the panel. Decided once focus has settled.
        QPointer<VKMWindow> self(this);
        QTimer::singleShot(0, this, [self] {
          if (!self || self->reshowing_ || !self->isVisible()) return;
          if (QGuiApplication::applicationState() != Qt::ApplicationActive || !QGuiApplication::focusWindow())
            self->notifyActivationLost();
        });
      }
      break;
    case QEvent::ScreenChangeInternal:
      tv::NotificationCenter::defaultCenter().post(kScreenPropertiesDidChange, QVariant::fromValue<QObject*>(this));
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void VKMWindow::keyPressEvent(QKeyEvent* e) {
  if (closeKey_.keyEvent(e)) return;
  // The command key is Ctrl here; W without it is swallowed.
  if (e->key() == Qt::Key_W) return;
  QWidget::keyPressEvent(e);
}

void VKMWindow::keyReleaseEvent(QKeyEvent* e) {
  if (!closeKey_.keyEvent(e)) QWidget::keyReleaseEvent(e);
}

void VKMWindow::mousePressEvent(QMouseEvent* e) {
  if (movable_ && e->button() == Qt::LeftButton && windowHandle()) {
    windowWillMove();
    if (!windowHandle()->startSystemMove()) windowDidEndMove();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void VKMWindow::mouseReleaseEvent(QMouseEvent* e) {
  windowDidEndMove();
  QWidget::mouseReleaseEvent(e);
}

void VKMWindow::windowWillMove() { isWindowBeingManuallyMoved_ = true; }

void VKMWindow::windowDidEndMove() { isWindowBeingManuallyMoved_ = false; }

void VKMWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (applyingFrame_ || !isVisible()) return;
  // Only the user's own moves are remembered for the screens: the window
  // manager moving the window off a screen that went away is not one. Each
  // step of a drag is held; the file is written once the moves settle.
  if (isWindowBeingManuallyMoved_) holdWindowPosition();
  scheduleFrameSave();
}

void VKMWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (contentView_) contentView_->setFrame(QRectF(0, 0, width(), height()));
  updateShapeMask();
  if (!applyingFrame_ && isVisible()) scheduleFrameSave();
}

void VKMWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Before each mapping: panels stay out of taskbars and pagers; the
  // application-style window keeps its entry.
  applyKindHints();
  tv::WindowHints::setBaseSizeToSize(this, size());
  applyWorkspaces();
  blurOffered_ = tv::WindowHints::blurBehindOffered();
  updateBlurBehind();
  // Qt makes a new native window as it shows one whose level changed: that
  // one learns the same once shown.
  QPointer<VKMWindow> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->isVisible()) return;
    self->applyKindHints();
    self->applyWorkspaces();
    self->updateBlurBehind();
  });
}

void VKMWindow::closeEvent(QCloseEvent* e) {
  // Closed from outside (the window manager, the close button): the item lets go.
  e->accept();
  if (!closing_ && !reshowing_) sendToStatusItemView("dropWindowClosed");
}

void VKMWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange && !isMinimized() && windowMode_ != 2) {
    auto* change = static_cast<QWindowStateChangeEvent*>(e);
    if (change->oldState() & Qt::WindowMinimized) activateWindow();
  }
}
