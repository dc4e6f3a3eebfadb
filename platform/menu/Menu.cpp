/*
 * Implements a tree of menus and items that is owned through QObject parents and reports edits by
 * signals. Property setters on an item, setHandler() aside, end in touch(), which tells the item's
 * observers and then those of its menu; changes to a menu's list emit itemsChanged. items_ must
 * agree with the items' parents, and submenu_ with owner_, so the destructors unhook both. For
 * display, popUp() lets listeners update the model, then createQMenu() takes a snapshot whose
 * actions call back into trigger().
 */
#include "platform/menu/Menu.h"

#include <QAction>
#include <QMenu>

#include "platform/core/Perform.h"

namespace tv {

// ---- MenuItem

MenuItem::MenuItem(const QString& title, QObject* target, const QByteArray& action, const QString& keyEquivalent)
    : title_(title), key_(keyEquivalent), target_(target), action_(action) {}

// Deleting an item directly also takes it out of its menu. The signal depends on removeOne()
// because ~Menu empties items_ first, so a dying menu announces nothing.
MenuItem::~MenuItem() {
  if (Menu* m = menu()) {
    if (m->items_.removeOne(this)) emit m->itemsChanged(m);
  }
  // The submenu is a QObject child too, but it has to go now: ~Menu writes owner_->submenu_, and
  // by the time ~QObject deletes children this item's members are gone.
  delete submenu_;
}

MenuItem* MenuItem::separatorItem() {
  auto* item = new MenuItem();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::touch() {
  emit changed(this);
  if (Menu* m = menu()) emit m->itemChanged(this);
}

void MenuItem::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  touch();
}

void MenuItem::setTag(qint64 tag) {
  if (tag_ == tag) return;
  tag_ = tag;
  touch();
}

void MenuItem::setKeyEquivalent(const QString& key) {
  if (key_ == key) return;
  key_ = key;
  touch();
}

void MenuItem::setKeyEquivalentModifierMask(Qt::KeyboardModifiers modifiers) {
  if (modifiers_ == modifiers) return;
  modifiers_ = modifiers;
  touch();
}

// Only the first character counts. With the default Ctrl, "q" gives Ctrl+Q and "Q" gives
// Ctrl+Shift+Q.
QKeySequence MenuItem::keySequence() const {
  if (key_.isEmpty()) return {};
  const QChar c = key_.at(0);
  Qt::KeyboardModifiers mods = modifiers_;
  // An upper-case letter as key equivalent means the shifted key.
  if (c.isLetter() && c.isUpper()) mods |= Qt::ShiftModifier;
  const QKeySequence base(QString(c.toUpper()));
  if (base.isEmpty()) return {};
  return QKeySequence(QKeyCombination(mods, base[0].key()));
}

void MenuItem::setTarget(QObject* target) {
  if (target_ == target) return;
  target_ = target;
  touch();
}

void MenuItem::setAction(const QByteArray& selector) {
  if (action_ == selector) return;
  action_ = selector;
  touch();
}

// Sends no changed signal, unlike the other setters; the handler is looked up when the item is
// triggered.
void MenuItem::setHandler(Handler handler) { handler_ = std::move(handler); }

void MenuItem::setToolTip(const QString& toolTip) {
  if (toolTip_ == toolTip) return;
  toolTip_ = toolTip;
  touch();
}

void MenuItem::setImage(const QIcon& image) {
  // QIcon has no equality operator, so only null replacing null counts as no change; setting the
  // same icon again notifies.
  if (image_.isNull() && image.isNull()) return;
  image_ = image;
  touch();
}

void MenuItem::setState(int state) {
  if (state_ == state) return;
  state_ = state;
  touch();
}

void MenuItem::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  touch();
}

void MenuItem::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  touch();
}

void MenuItem::setRepresentedObject(const QVariant& object) {
  represented_ = object;
  touch();
}

void MenuItem::setSubmenu(Menu* submenu) {
  if (submenu_ == submenu) return;
  if (submenu_) {
    submenu_->owner_ = nullptr;
    delete submenu_;
  }
  submenu_ = submenu;
  if (submenu_) {
    // A menu can hang under one item only, so the former owner lets go; otherwise both would
    // delete it.
    if (submenu_->owner_ && submenu_->owner_ != this) submenu_->owner_->submenu_ = nullptr;
    submenu_->owner_ = this;
    submenu_->setParent(this);
  }
  // A submenu changes the item's structure, so observers re-read the layout.
  touch();
  if (Menu* m = menu()) emit m->itemsChanged(m);
}

Menu* MenuItem::menu() const { return qobject_cast<Menu*>(parent()); }

MenuItem* MenuItem::copy() const {
  auto* c = new MenuItem(title_, target_, action_, key_);
  c->tag_ = tag_;
  c->modifiers_ = modifiers_;
  c->handler_ = handler_;
  c->toolTip_ = toolTip_;
  c->image_ = image_;
  c->state_ = state_;
  c->enabled_ = enabled_;
  c->hidden_ = hidden_;
  c->separator_ = separator_;
  c->represented_ = represented_;
  if (submenu_) c->setSubmenu(submenu_->copy());
  return c;
}

void MenuItem::trigger() {
  if (separator_ || submenu_ || !enabled_) return;
  // A slot on triggered may delete the item; the guard then returns before handler_ is read.
  QPointer<MenuItem> self(this);
  emit triggered(this);
  if (!self) return;
  if (handler_) {
    Handler h = handler_;  // the handler may delete the item
    h(this);
    return;
  }
  if (!action_.isEmpty() && target_) perform(target_, action_, {QVariant::fromValue<QObject*>(this)});
}

// ---- Menu

Menu::Menu(const QString& title, QObject* parent) : QObject(parent), title_(title) {}

Menu::~Menu() {
  const QList<MenuItem*> items = std::exchange(items_, {});
  qDeleteAll(items);
  if (owner_ && owner_->submenu_ == this) owner_->submenu_ = nullptr;
}

void Menu::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged(this);
  if (owner_) owner_->touch();
}

MenuItem* Menu::itemAtIndex(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Detaches the item from its present place and makes this menu its parent; the caller inserts it
// into items_. A move within this menu is silent here, while another menu loses the item through
// takeItem() and emits its own signal.
void Menu::adopt(MenuItem* item) {
  if (Menu* old = item->menu()) {
    if (old == this) {
      items_.removeOne(item);
    } else {
      old->takeItem(item);
    }
  }
  item->setParent(this);
}

MenuItem* Menu::addItem(MenuItem* item) { return insertItem(item, int(items_.size())); }

MenuItem* Menu::addItem(const QString& title, QObject* target, const QByteArray& action, const QString& keyEquivalent) {
  return addItem(new MenuItem(title, target, action, keyEquivalent));
}

MenuItem* Menu::addSeparator() { return addItem(MenuItem::separatorItem()); }

MenuItem* Menu::insertItem(MenuItem* item, int index) {
  if (!item) return nullptr;
  adopt(item);
  // The index counts positions after adopt() took the item out. In A, B, C, inserting A at 2 gives
  // B, C, A; addItem(A) passes 3, which now exceeds the size of 2 and becomes an append.
  if (index < 0 || index > items_.size()) index = int(items_.size());
  items_.insert(index, item);
  emit itemsChanged(this);
  return item;
}

MenuItem* Menu::takeItem(MenuItem* item) {
  if (!item || !items_.removeOne(item)) return nullptr;
  item->setParent(nullptr);
  emit itemsChanged(this);
  return item;
}

void Menu::removeItem(MenuItem* item) {
  if (!item || item->menu() != this) return;
  delete takeItem(item);
}

void Menu::removeItemAtIndex(int index) { removeItem(itemAtIndex(index)); }

void Menu::removeAllItems() {
  if (items_.isEmpty()) return;
  const QList<MenuItem*> items = std::exchange(items_, {});
  for (MenuItem* item : items) item->setParent(nullptr);
  qDeleteAll(items);
  emit itemsChanged(this);
}

int Menu::indexOfItem(const MenuItem* item) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i) == item) return i;
  return -1;
}

int Menu::indexOfItemWithTag(qint64 tag) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i)->tag() == tag) return i;
  return -1;
}

int Menu::indexOfItemWithTitle(const QString& title) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i)->title() == title) return i;
  return -1;
}

MenuItem* Menu::itemWithTag(qint64 tag) const { return itemAtIndex(indexOfItemWithTag(tag)); }

MenuItem* Menu::itemWithTitle(const QString& title) const { return itemAtIndex(indexOfItemWithTitle(title)); }

Menu* Menu::copy() const {
  auto* c = new Menu(title_);
  for (const MenuItem* item : items_) {
    MenuItem* ic = item->copy();
    ic->setParent(c);
    c->items_.append(ic);
  }
  return c;
}

void Menu::prepareToShow() { emit aboutToShow(this); }

namespace {
// A single & in a Qt menu text marks the next letter as mnemonic; "Cut & Paste" becomes "Cut &&
// Paste" and shows as written.
QString escapeMnemonic(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }
}  // namespace

QMenu* Menu::createQMenu(QWidget* parent) const {
  auto* qmenu = new QMenu(escapeMnemonic(title_), parent);
  qmenu->setToolTipsVisible(true);
  for (MenuItem* item : items_) {
    if (item->isHidden()) continue;
    if (item->isSeparatorItem()) {
      qmenu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (Menu* sub = item->submenu()) {
      // addMenu() takes no ownership, so the parent passed here is what frees the nested QMenu.
      // Its title is then taken from the item, replacing the submenu's own.
      QMenu* qsub = sub->createQMenu(qmenu);
      qsub->setTitle(escapeMnemonic(item->title()));
      action = qmenu->addMenu(qsub);
    } else {
      action = qmenu->addAction(escapeMnemonic(item->title()));
      // The item may be deleted while the QMenu is open; the guard then makes the click do
      // nothing.
      QPointer<MenuItem> guard(item);
      QObject::connect(action, &QAction::triggered, qmenu, [guard] {
        if (guard) guard->trigger();
      });
    }
    action->setIcon(item->image());
    action->setToolTip(item->toolTip());
    action->setShortcut(item->keySequence());
    action->setEnabled(item->isEnabled());
    // MixedState becomes checkable but unchecked, as a QAction has no third state.
    if (item->state() != MenuItem::OffState) {
      action->setCheckable(true);
      action->setChecked(item->state() == MenuItem::OnState);
    }
  }
  return qmenu;
}

QMenu* Menu::popUp(const QPoint& screenPoint) {
  // Comes first because createQMenu() copies the current state, so edits made by aboutToShow
  // listeners still appear. Submenus get no such signal here.
  prepareToShow();
  QMenu* qmenu = createQMenu();
  qmenu->setAttribute(Qt::WA_DeleteOnClose);
  qmenu->popup(screenPoint);
  return qmenu;
}

}  // namespace tv
