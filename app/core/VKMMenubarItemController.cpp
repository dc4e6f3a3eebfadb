/*
 * Ties together a status item, the view inside it and the panel it opens. A click reaches the item
 * view, and openWindow simulates one. openWindowController builds the window controller on demand
 * and replays the stored settings into it, while later changes reach it through the setters or
 * through bindings. Events of the content view arrive in eventFilter and adjust the item's size
 * and tool tip. cleanHouse takes it all apart in a fixed order and does its work only once.
 */
#include "app/core/VKMMenubarItemController.h"

#include <QEvent>

#include "common/kit/VKMCompactForm.h"
#include "app/core/VKMStatusItemView.h"
#include "app/core/VKMWindow.h"
#include "app/core/VKMWindowController.h"
#include "platform/bundle/Binding.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusItem.h"

VKMMenubarItemController::VKMMenubarItemController(int order) {
  menubarStatusItem_ = tv::StatusBar::systemStatusBar()->statusItem(tv::StatusItem::VariableLength, this, order);
  statusItemView_ = new VKMStatusItemView(QRectF(0, 0, 40, 22));
  statusItemView_->setDelegate(this);
  menubarStatusItem_->setView(statusItemView_);
  statusItemView_->setStatusItem(menubarStatusItem_);
  // The handler is kept by the status item and may outlive the view, so it holds a guarded pointer
  // that turns null when the view is deleted.
  QPointer<VKMStatusItemView> view = statusItemView_;
  menubarStatusItem_->setClickHandler([view](const QPoint& point) {
    if (view) view->itemClicked(point);
  });
  bindVariables();
}

VKMMenubarItemController::~VKMMenubarItemController() { cleanHouse(); }

void VKMMenubarItemController::bindVariables() {
  tv::bind(statusItemView_, "isFloating", this, "isFloating");
  tv::bind(statusItemView_, "windowMode", this, "windowMode");
}

void VKMMenubarItemController::unbindVariables() {
  if (!statusItemView_) return;
  tv::unbind(statusItemView_, "isFloating");
  tv::unbind(statusItemView_, "windowMode");
}

void VKMMenubarItemController::bindWindowVariables() {
  VKMWindow* w = menubarWindow();
  if (!w) return;
  tv::bind(w, "bundleIdentifier", this, "bundleIdentifier");
  tv::bind(w, "windowMode", this, "windowMode");
  tv::bind(w, "isInAllSpace", this, "isInAllSpace");
  tv::bind(w, "isFloating", this, "isFloating");
  // This one runs the other way: here the controller follows the window controller, so that
  // floating switched at the panel comes back. A window exists only through windowController_, so
  // the pointer is not null here.
  tv::bind(this, "isFloating", windowController_.get(), "isFloating");
}

void VKMMenubarItemController::unbindWindowVariables() {
  if (VKMWindow* w = menubarWindow()) {
    tv::unbind(w, "bundleIdentifier");
    tv::unbind(w, "windowMode");
    tv::unbind(w, "isInAllSpace");
    tv::unbind(w, "isFloating");
  }
  // Outside the test, because this binding sits on the controller itself and not on the window.
  tv::unbind(this, "isFloating");
}

VKMWindow* VKMMenubarItemController::menubarWindow() const {
  return windowController_ ? windowController_->window() : nullptr;
}

void VKMMenubarItemController::openWindow() {
  if (statusItemView_) statusItemView_->mouseDownSimulate();
}

void VKMMenubarItemController::showWindow() {
  VKMWindow* w = menubarWindow();
  // A minimized window counts as not shown and takes the way of a click, like a closed one.
  if (w && w->isVisible() && !w->isMinimized()) {
    w->raise();
    return;
  }
  openWindow();
}

void VKMMenubarItemController::closeWindow() {
  if (VKMWindow* w = menubarWindow()) w->closeWindow();
}

void VKMMenubarItemController::openWindowController() {
  if (!windowController_) {
    auto controller = std::make_unique<VKMWindowController>();
    // The member is set only after the nib has loaded. On failure it stays empty, and the next
    // call tries again.
    if (!controller->initWithWindowNibName(QString::fromLatin1(VKMWindowController::NibName))) return;
    windowController_ = std::move(controller);
    VKMWindow* w = windowController_->window();
    w->setStatusItem(menubarStatusItem_);
    windowController_->setMenubarStatusItem(menubarStatusItem_);
    w->setWindowMode(0);
    // Set before bindWindowVariables, so both sides agree when this object starts to follow the
    // window controller's isFloating.
    windowController_->setIsFloating(isFloating_);
    bindWindowVariables();
    // The setters had no window controller to pass these values to until now, so the stored ones
    // are handed over here. A setting added to this class needs a line here as well as in its
    // setter.
    windowController_->setWindowBackgroundColorInteger(windowBackgroundColorInteger_);
    windowController_->setWindowBackgroundColor(windowBackgroundColor_);
    windowController_->setIsWindowTransparency(isWindowTransparency_);
    windowController_->setIsInAllSpace(isInAllSpace_);
    windowController_->setBackgroundOpacity(backgroundOpacity_);
    windowController_->setWindowContentView(windowContentView_);
    windowController_->setPrefMenu(prefMenu_.get());
    // The stored mode goes in after the content and the menu, and before the position is restored.
    w->setWindowMode(windowMode_);
    windowController_->restoreWindowPosition();
  }
  if (VKMWindow* w = menubarWindow()) w->openWindow();
}

// The bindings are cut while the window still exists. release() empties the member at once, so the
// next openWindowController builds a new controller even if the old one is still waiting for its
// deferred deletion.
void VKMMenubarItemController::closeWindowController() {
  if (!windowController_) return;
  unbindWindowVariables();
  windowController_->cleanHouse();
  // Released later: this runs from inside the window's own close.
  windowController_.release()->deleteLater();
}

void VKMMenubarItemController::cleanHouse() {
  if (cleaned_) return;
  // Set before the work starts, so a call that comes back in during the teardown, or the
  // destructor after an explicit call, returns at once.
  cleaned_ = true;
  if (VKMWindow* w = menubarWindow()) w->cleanHouse();
  if (statusItemView_) {
    statusItemView_->setDelegate(nullptr);
    // The content view belongs to its module (or the combined item): hand it back.
    if (statusItemContentView_ && statusItemContentView_->parentWidget() == statusItemView_) {
      // Qt deletes children with their parent, so the view has to leave statusItemView_ before
      // that is deleted below. A view that has meanwhile moved to another parent is left alone.
      statusItemContentView_->removeEventFilter(this);
      statusItemContentView_->hide();
      statusItemContentView_->setParent(nullptr);
    }
  }
  unbindVariables();
  if (menubarStatusItem_) {
    // The item leaves the bar and lets go of its view before it is deleted, as the view is deleted
    // separately. Afterwards the QPointer is null, and the tests in the setters skip the item.
    tv::StatusBar::systemStatusBar()->removeStatusItem(menubarStatusItem_);
    menubarStatusItem_->setView(nullptr);
    delete menubarStatusItem_;
  }
  delete statusItemView_;
  // Comes before closeWindowController, so the window controller is told to drop the menu before
  // the menu is freed.
  setPrefMenu(nullptr);
  closeWindowController();
  // Detached for the same reason as the status item's content: it must not be deleted along with a
  // parent.
  if (windowContentView_) {
    windowContentView_->hide();
    windowContentView_->setParent(nullptr);
  }
  windowContentView_ = nullptr;
}

void VKMMenubarItemController::accessibilityInfo(const QString& label) {
  if (statusItemView_) statusItemView_->setAccessibleName(label);
  // The tool tip is the module view's own (below).
  if (menubarStatusItem_) menubarStatusItem_->setTitle(label);
}

void VKMMenubarItemController::setModuleName(const QString& name) {
  moduleName_ = name;
  if (menubarStatusItem_) menubarStatusItem_->setNeedsDisplay();  // the tool tip's title
}

// An empty function brings back the default text made from the content view.
void VKMMenubarItemController::setToolTipText(std::function<QString()> text) {
  toolTipText_ = std::move(text);
  updateToolTip();
}

void VKMMenubarItemController::updateToolTip() {
  if (!menubarStatusItem_) return;
  menubarStatusItem_->setToolTip(toolTipText_ ? toolTipText_() : VKMCompactForm::toolTip(statusItemContentView_));
}

void VKMMenubarItemController::setIsInAllSpace(bool inAllSpace) {
  isInAllSpace_ = inAllSpace;
  if (windowController_) windowController_->setIsInAllSpace(inAllSpace);
  emit isInAllSpaceChanged();
}

// The value can come from either side, so it is stored first, written to the window controller
// only where that differs, and announced only on a change. If the panel goes from false to true,
// this is called with true, finds the window controller at true already, writes nothing back and
// emits once.
void VKMMenubarItemController::setIsFloating(bool floating) {
  const bool changed = floating != isFloating_;
  isFloating_ = floating;
  if (windowController_ && windowController_->isFloating() != floating) windowController_->setIsFloating(floating);
  if (changed) emit isFloatingChanged();
}

void VKMMenubarItemController::setIsWindowTransparency(bool transparent) {
  isWindowTransparency_ = transparent;
  if (windowController_) windowController_->setIsWindowTransparency(transparent);
}

// Does not call the window controller: the item view and the window follow the signal through
// their bindings.
void VKMMenubarItemController::setWindowMode(qint64 mode) {
  windowMode_ = mode;
  emit windowModeChanged();
}

void VKMMenubarItemController::setBundleIdentifier(const QString& identifier) {
  bundleIdentifier_ = identifier;
  if (menubarStatusItem_) menubarStatusItem_->setIdentifier(identifier);
  emit bundleIdentifierChanged();
}

void VKMMenubarItemController::setWindowBackgroundColor(const QColor& colour) {
  windowBackgroundColor_ = colour;
  if (windowController_) windowController_->setWindowBackgroundColor(colour);
}

void VKMMenubarItemController::setBackgroundOpacity(qint64 opacity) {
  backgroundOpacity_ = opacity;
  if (windowController_) windowController_->setBackgroundOpacity(opacity);
}

void VKMMenubarItemController::setWindowBackgroundColorInteger(qint64 index) {
  windowBackgroundColorInteger_ = index;
  if (windowController_) windowController_->setWindowBackgroundColorInteger(index);
}

void VKMMenubarItemController::setWindowContentView(QWidget* view) {
  windowContentView_ = view;
  if (windowController_) windowController_->setWindowContentView(view);
}

void VKMMenubarItemController::setPrefMenu(tv::Menu* menu) {
  // More than a shortcut: reset() with the pointer it already holds would delete the menu still in
  // use.
  if (prefMenu_.get() == menu) return;
  // The window controller gets the new menu before reset() frees the old one.
  if (windowController_) windowController_->setPrefMenu(menu);
  prefMenu_.reset(menu);
  updateStatusMenu();
}

void VKMMenubarItemController::setOpenTitle(const QString& title) {
  if (openTitle_ == title) return;
  openTitle_ = title;
  updateStatusMenu();
}

void VKMMenubarItemController::updateStatusMenu() {
  // The item's context menu is its window's preferences menu (the application
  // menu with the utilities in place of its slot) under an entry that opens
  // the panel: GNOME's tray opens the menu on a click and activates the item
  // only on a double click, so without it a click would never show the panel.
  std::unique_ptr<tv::Menu> menu(prefMenu_ ? prefMenu_->copy() : nullptr);
  if (menu && !openTitle_.isEmpty()) {
    auto* open = new tv::MenuItem(openTitle_);
    QPointer<VKMMenubarItemController> self(this);
    open->setHandler([self](tv::MenuItem*) {
      if (self) self->showWindow();
    });
    menu->insertItem(open, 0);
    // Counts the entry just inserted: a copy with no items gives 1 and gets no separator, one with
    // three gives 4 and gets it at place 1.
    if (menu->numberOfItems() > 1) menu->insertItem(tv::MenuItem::separatorItem(), 1);
  }
  // The item receives the new menu before the assignment below frees the old one. Without a
  // prefMenu_ it receives null.
  if (menubarStatusItem_) menubarStatusItem_->setMenu(menu.get());
  statusMenu_ = std::move(menu);
}

void VKMMenubarItemController::setTrayName(const QString& name) {
  if (menubarStatusItem_) menubarStatusItem_->setName(name);
}

void VKMMenubarItemController::setMenubarStatusItem(tv::StatusItem* item) { menubarStatusItem_ = item; }

void VKMMenubarItemController::setStatusItemContentView(QWidget* view) {
  if (statusItemContentView_) statusItemContentView_->removeEventFilter(this);
  statusItemContentView_ = view;
  if (!view || !statusItemView_) return;
  // Installed before the view is shown, so that a resize from then on reaches eventFilter and the
  // item keeps the size of its content.
  view->installEventFilter(this);
  updateParentFrameForStatusItemContentView();
  statusItemView_->addSubview(view);
  view->show();
  if (!menubarStatusItem_) return;
  // Trays that squeeze every item into a square show the view's compact form.
  QPointer<QWidget> content = view;
  // The functions below are kept by the status item, so they hold guarded pointers to the view and
  // to this controller, either of which may be gone when a tray asks.
  QPointer<VKMMenubarItemController> self(this);
  menubarStatusItem_->setCompactForm(tv::StatusItem::CompactForm{
      [] { return 1; },
      [content](int, qreal ratio) { return VKMCompactForm::render(content, ratio); },
      [content](int) { return VKMCompactForm::texts(content); },
      // Some trays show only a tool tip's title: it says it all.
      [](int) { return QString(); },
      [self, content](int) { return VKMCompactForm::describe(content, self ? self->moduleName() : QString()); },
      {},    // named after the item
      {}});  // one part, keyed by its place
  // A new value shows as new pixels: the tool tip follows it.
  connect(menubarStatusItem_, &tv::StatusItem::imageChanged, this, &VKMMenubarItemController::updateToolTip,
          Qt::UniqueConnection);
  // Run once by hand, since the connection acts only on later changes. Qt::UniqueConnection keeps
  // a repeated call of this method from connecting twice.
  updateToolTip();
}

// Only watches: the base class returns false, so the view still gets its events.
bool VKMMenubarItemController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == statusItemContentView_ && event->type() == QEvent::Resize)
    updateParentFrameForStatusItemContentView();
  if (watched == statusItemContentView_ && event->type() == QEvent::ToolTipChange) updateToolTip();
  return QObject::eventFilter(watched, event);
}

void VKMMenubarItemController::updateParentFrameForStatusItemContentView() {
  if (!statusItemContentView_ || !statusItemView_) return;
  const QRectF f = tv::View::frameOf(statusItemContentView_);
  // A view that has no size yet leaves the item as it was, for instance at the initial 40 by 22,
  // so the item does not collapse. Once the view measures 60 by 22, the item takes that size.
  if (f.width() == 0 || f.height() == 0) return;
  statusItemView_->setFrameSize(f.size());
}
