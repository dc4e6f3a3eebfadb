/*
 * Builds a module window in code as a registered nib, fills the controller's outlets from it and
 * keeps the window's size tied to the view shown in it. buildWindowNib runs with the controller as
 * owner; awakeFromNib wires the buttons and the mode signal, so the outlets must be set before it
 * runs. The colour, opacity and transparency setters store a value and forward it at that moment.
 * Size travels the other way: a resize of the shown view comes through eventFilter to
 * fitWindowToContent, and fitting_ stops the two from calling each other endlessly. cleanHouse
 * detaches the view before the window goes.
 */
#include "app/core/VKMWindowController.h"

#include <QEvent>
#include <QMenu>
#include <QScopedValueRollback>

#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowContentView.h"
#include "common/kit/YRView.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/LayoutConstraint.h"
#include "platform/status/StatusItem.h"

namespace {
// The window, its content view, the title bar with its traffic lights and its
// right-hand buttons.
void buildWindowNib(tv::NibLoading& nib) {
  // Null when the nib is loaded for another kind of owner: the window is still built, but no
  // outlets are filled.
  auto* owner = qobject_cast<VKMWindowController*>(nib.owner());
  auto* window = nib.make<VKMWindow>();
  window->resize(270, 200);
  auto* content = nib.make<VKMWindowContentView>();
  window->setContentView(content);

  auto* bar = nib.make<JNQWindowTitleBar>(content);
  bar->setFrame(QRectF(0, 0, 270, JNQWindowTitleBar::Height));
  auto* lights = nib.make<JNQTitleBarButtonArea>(bar);
  lights->setFrame(QRectF(8, 7, 54, JNQWindowButton::Size));
  auto* closeButton = nib.make<JNQWindowButton>(lights);
  auto* minimizeButton = nib.make<JNQWindowButton>(lights);
  auto* zoomButton = nib.make<JNQWindowButton>(lights);
  int x = 0;
  for (JNQWindowButton* b : {closeButton, minimizeButton, zoomButton}) {
    tv::View::setFrameOf(b, QRectF(x, 0, JNQWindowButton::Size, JNQWindowButton::Size));
    x += 20;
  }
  lights->closeButton = closeButton;
  lights->minimizeButton = minimizeButton;
  lights->zoomButton = zoomButton;
  bar->setTrafficLightArea(lights);

  auto* right = nib.make<JNQTitleBarButtonAreaRight>(bar);
  // Starts at 218 and ends at 266, 4 points short of the window's right edge; its two 22-point
  // buttons fill 0 to 22 and 24 to 46.
  right->setFrame(QRectF(270 - 52, 3, 48, 22));
  auto* anchor = nib.make<JNQTitleBarImageButton>(right);
  auto* prefs = nib.make<JNQTitleBarImageButton>(right);
  tv::View::setFrameOf(anchor, QRectF(0, 0, 22, 22));
  tv::View::setFrameOf(prefs, QRectF(24, 0, 22, 22));
  right->anchorButton = anchor;
  right->prefsButton = prefs;

  window->setTitlebar(bar);
  if (owner) {
    owner->setWindow(window);
    owner->titleBar = bar;
    owner->titleBarButtonAreaRight = right;
    owner->titleBarButtonPref = prefs;
    owner->titleBarButtonAnchor = anchor;
  }
}
}  // namespace

TV_REGISTER_NIB("VKMWindowController", buildWindowNib)

VKMWindowController::VKMWindowController() = default;

VKMWindowController::~VKMWindowController() {
  if (window_) window_->deleteLater();
}

// A nib that loads without handing over a window through setWindow counts as a failure too.
bool VKMWindowController::initWithWindowNibName(const QString& name) {
  return tv::Nib::load(name, nullptr, this, &nibObjects_) && window_;
}

namespace {
// One slot shared by every controller. It does not own the menu, and reads as null once the menu
// is deleted.
QPointer<tv::Menu>& mainMenuSlot() {
  static QPointer<tv::Menu> menu;
  return menu;
}
}  // namespace

// Open windows are not refreshed here: a controller looks at the menu again only when its window's
// mode next changes.
void VKMWindowController::setMainMenu(tv::Menu* menu) { mainMenuSlot() = menu; }
tv::Menu* VKMWindowController::mainMenu() { return mainMenuSlot(); }

// Asks isHidden rather than isVisible, because a bar that has been switched on inside a window not
// yet shown is not visible but already needs its room.
float VKMWindowController::menubarHeight() const {
  // The shown view starts 22 points down, under the title bar's lower edge;
  // the main menu bar sits wholly under the title bar.
  if (mainMenuBar_ && !mainMenuBar_->isHidden())
    return float(JNQWindowTitleBar::Height) + float(mainMenuBar_->height());
  return 22.0f;
}

// Goes by the window's own mode, not the controller's windowMode_. The bar is built the first time
// it is wanted and kept afterwards, so later calls only show or hide it and its top-level titles
// stay those of the first build.
void VKMWindowController::updateMainMenuBar() {
  if (!window_ || !window_->contentView()) return;
  VKMWindowContentView* content = window_->contentView();
  tv::Menu* menu = mainMenu();
  const bool wanted = window_->windowMode() == 2 && menu;
  if (wanted && !mainMenuBar_) {
    auto* bar = new QMenuBar(content);
    // A native bar would leave the window on platforms with a global menu bar, and the height
    // reserved below would be wrong.
    bar->setNativeMenuBar(false);
    // Each menu is made from the model at every opening, as a menu of the model is.
    for (tv::MenuItem* item : menu->items()) {
      tv::Menu* submenu = item->submenu();
      if (!submenu || item->isHidden()) continue;
      QMenu* shown = bar->addMenu(item->title());
      QPointer<tv::Menu> model = submenu;
      // The menu is held weakly, so if the model has gone the popup simply opens empty. Old
      // submenus go through deleteLater because this runs while the popup is in the middle of
      // opening.
      connect(shown, &QMenu::aboutToShow, shown, [shown, model] {
        for (QMenu* old : shown->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
        shown->clear();
        if (!model) return;
        QMenu* fresh = model->createQMenu(shown);
        shown->addActions(fresh->actions());
      });
    }
    bar->adjustSize();
    const double h = bar->sizeHint().height();
    YRView::addEdgeConstraintWithConstant(5, content, bar, 0);
    YRView::addEdgeConstraintWithConstant(6, content, bar, 0);
    YRView::addEdgeConstraintWithConstant(3, content, bar, float(JNQWindowTitleBar::Height));
    if (tv::LayoutConstraint* c = YRView::edgeConstraint(8, bar, float(h))) c->setActive(true);
    bar->resize(bar->width(), int(h));
    mainMenuBar_ = bar;
  }
  if (mainMenuBar_) mainMenuBar_->setVisible(wanted);
  // The shown view hangs under whatever the top holds now.
  if (windowContentView_)
    for (tv::LayoutConstraint* c : tv::LayoutConstraint::constraintsOf(windowContentView_))
      if (c->firstAttribute() == tv::LayoutConstraint::Top && c->secondItem() == content) c->setConstant(menubarHeight());
  // The top offset is part of the window's height, so the window is refitted after the constant
  // changes; the layout pass is still needed when the size came out the same.
  fitWindowToContent();
  content->setNeedsLayout(true);
  content->layoutSubtreeIfNeeded();
}

// Meant to run once: a second run would connect the anchor button twice, and one click would then
// toggle floating on and straight off again.
void VKMWindowController::awakeFromNib() {
  if (titleBar) {
    titleBar->setFrame(QRectF(0, 0, titleBar->frame().width(), JNQWindowTitleBar::Height));
    titleBar->raise();
  }
  if (titleBarButtonAnchor)
    connect(titleBarButtonAnchor, &QAbstractButton::clicked, this, [this] { setIsFloating(!isFloating_); });
  if (titleBarButtonPref)
    connect(titleBarButtonPref, &QAbstractButton::clicked, this, [this] { actionPressPrefButton(titleBarButtonPref); });
  if (window_) connect(window_, &VKMWindow::windowModeChanged, this, &VKMWindowController::updateMainMenuBar);
}

void VKMWindowController::setWindowBackgroundColorInteger(qint64 index) {
  windowBackgroundColorInteger_ = index;
  if (window_ && window_->contentView()) window_->contentView()->setWindowBackgroundColorInteger(index);
}

// The content view must receive the colour first, since the style given to the right-hand buttons
// is worked out from the colour it holds.
void VKMWindowController::setWindowBackgroundColor(const QColor& colour) {
  windowBackgroundColor_ = colour;
  if (!window_ || !window_->contentView()) return;
  window_->contentView()->setWindowBackgroundColor(colour);
  if (titleBarButtonAreaRight) titleBarButtonAreaRight->setWindowBackgroundStyle(window_->contentView()->windowBackgroundStyle());
}

void VKMWindowController::setBackgroundOpacity(qint64 opacity) {
  backgroundOpacity_ = opacity;
  if (window_ && window_->contentView()) window_->contentView()->setBackgroundOpacity(opacity);
}

void VKMWindowController::setIsWindowTransparency(bool transparent) {
  isWindowTransparency_ = transparent;
  if (window_ && window_->contentView()) window_->contentView()->setIsWindowTransparency(transparent);
}

// The button's checked state is set even when nothing changed, while the signal goes out only on a
// real change.
void VKMWindowController::setIsFloating(bool floating) {
  const bool changed = floating != isFloating_;
  isFloating_ = floating;
  if (titleBarButtonAnchor) titleBarButtonAnchor->setChecked(floating);
  if (changed) emit isFloatingChanged();
}

// Passing null only lets go of the previous view. The order matters: stackUnder works between
// siblings, so the view is reparented first, and reparenting hides a widget, hence the show. The
// event filter comes last so that the resizes made while constraining the view do not refit the
// window early.
void VKMWindowController::setWindowContentView(QWidget* view) {
  if (windowContentView_ && windowContentView_ != view) windowContentView_->removeEventFilter(this);
  windowContentView_ = view;
  if (!view || !window_ || !window_->contentView()) return;
  VKMWindowContentView* content = window_->contentView();
  view->setParent(content);
  if (titleBar) view->stackUnder(titleBar);
  view->show();
  YRView::addEdgeConstraintWithConstant(5, content, view, 0);
  YRView::addEdgeConstraintWithConstant(6, content, view, 0);
  YRView::addEdgeConstraintWithConstant(4, content, view, 0);
  YRView::addEdgeConstraintWithConstant(3, content, view, menubarHeight());
  view->installEventFilter(this);
  fitWindowToContent();
  content->layoutSubtreeIfNeeded();
}

// A view of 270 by 300 under a 22-point top asks for 270 by 322. If the window was 200 high at y
// 500, its top edge is 700, so it moves to y 378 and grows downwards. Resizing the window can
// resize the view, which calls back in here through eventFilter; fitting_ turns that inner call
// away and is reset on each way out.
void VKMWindowController::fitWindowToContent() {
  // The shown view decides the window's size; the window then pins it, up to
  // its screen's height, and the combined stack scrolls beyond.
  if (!window_ || !windowContentView_ || fitting_) return;
  const int top = qRound(menubarHeight());
  const QSize wanted(windowContentView_->width(), windowContentView_->height() + top);
  // A view that has no size yet must not collapse the window.
  if (wanted.width() <= 0 || wanted.height() <= 0) return;
  const QScopedValueRollback<bool> guard(fitting_, true);
  const QRectF before = window_->frame();
  window_->setContentSize(wanted);
  const QSize size = window_->size();
  if (QSizeF(size) != before.size()) {
    // Keep the top edge where it is.
    window_->setFrame(QRectF(before.x(), before.y() + before.height() - size.height(), size.width(), size.height()),
                      true);
    window_->moveWindowAsPerWindowMode();
  }
  // Held shorter than it asked: the view takes what the window has.
  if (windowContentView_->height() != window_->height() - top) {
    VKMWindowContentView* content = window_->contentView();
    content->setNeedsLayout(true);
    content->layoutSubtreeIfNeeded();
  }
}

// Qt has already applied the new geometry when the resize event arrives, so the view's width and
// height are current here. The event is passed on, so the view still handles it.
bool VKMWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowContentView_ && event->type() == QEvent::Resize) fitWindowToContent();
  return QObject::eventFilter(watched, event);
}

// In global coordinates y grows downwards: a 22-point-high button gives a point 30 below its top
// edge.
QPoint VKMWindowController::prefMenuPoint(const QWidget* button) {
  if (!button) return {};
  // The button's frame origin (its bottom left), 8 points lower.
  return button->mapToGlobal(QPoint(0, button->height() + 8));
}

void VKMWindowController::actionPressPrefButton(QObject* sender) {
  auto* button = qobject_cast<QWidget*>(sender);
  if (!prefMenu_ || !button) return;
  prefMenu_->popUp(prefMenuPoint(button));
}

// Mode 0 is left out because a drop-down panel is placed from its anchor, not from a remembered
// position.
void VKMWindowController::restoreWindowPosition() {
  if (window_ && window_->windowMode() != 0) window_->restoreWindowPosition();
}

void VKMWindowController::accessibilityInfo(const QString& label) {
  if (menubarStatusItem_ && menubarStatusItem_->view()) menubarStatusItem_->view()->setAccessibleName(label);
}

// The shown view is unparented before the window is deleted, because Qt deletes a widget's
// children with it and the view would go too.
void VKMWindowController::cleanHouse() {
  if (window_) window_->cleanHouse();
  prefMenu_ = nullptr;
  if (windowContentView_) {
    windowContentView_->removeEventFilter(this);
    windowContentView_->hide();
    windowContentView_->setParent(nullptr);
  }
  windowContentView_ = nullptr;
  if (window_) {
    window_->hide();
    // Not deleted at once: this may run inside one of the window's own calls.
    window_->deleteLater();
  }
  // Clearing the pointer makes later calls stop at their window checks, and leaves the destructor
  // nothing to delete.
  window_ = nullptr;
}
