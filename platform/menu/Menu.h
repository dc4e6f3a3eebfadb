#pragma once
// A small menu model: the system builds, copies and edits menus as values and
// shows them through whatever presents them (a QMenu popped up on screen, or a
// tray host reading the menu over D-Bus). Nothing here is a widget.
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QMenu;
class QWidget;

namespace tv {

class Menu;

class MenuItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(qint64 tag READ tag WRITE setTag)
  Q_PROPERTY(QString keyEquivalent READ keyEquivalent WRITE setKeyEquivalent)
  Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
  Q_PROPERTY(int state READ state WRITE setState)
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
  Q_PROPERTY(bool hidden READ isHidden WRITE setHidden)
  Q_PROPERTY(QVariant representedObject READ representedObject WRITE setRepresentedObject)

 public:
  // Check-mark states.
  enum State { OffState = 0, OnState = 1, MixedState = -1 };
  // Called with the item when it is chosen; takes precedence over target/action.
  using Handler = std::function<void(MenuItem*)>;

  explicit MenuItem(const QString& title = {}, QObject* target = nullptr, const QByteArray& action = {},
                    const QString& keyEquivalent = {});
  ~MenuItem() override;

  // A separator line (it has no title and is never chosen).
  static MenuItem* separatorItem();
  bool isSeparatorItem() const { return separator_; }

  QString title() const { return title_; }
  void setTitle(const QString& title);
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag);

  // The key as typed ("q", ","; an upper-case letter implies Shift) and the
  // modifiers held with it (Ctrl by default, the desktop's command key).
  QString keyEquivalent() const { return key_; }
  void setKeyEquivalent(const QString& key);
  Qt::KeyboardModifiers keyEquivalentModifierMask() const { return modifiers_; }
  void setKeyEquivalentModifierMask(Qt::KeyboardModifiers modifiers);
  // The key equivalent as a key sequence; empty without a key.
  QKeySequence keySequence() const;

  // Choosing the item calls `action` (a selector such as "openWindow:") on
  // `target` by name with the item as its argument; a vanished target, a missing
  // method or an empty action does nothing.
  QObject* target() const { return target_; }
  void setTarget(QObject* target);
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& selector);
  void setHandler(Handler handler);
  bool hasHandler() const { return bool(handler_); }

  QString toolTip() const { return toolTip_; }
  void setToolTip(const QString& toolTip);
  QIcon image() const { return image_; }
  void setImage(const QIcon& image);
  int state() const { return state_; }
  void setState(int state);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  QVariant representedObject() const { return represented_; }
  void setRepresentedObject(const QVariant& object);

  // The submenu this item opens; the item owns it. Setting nullptr drops it.
  Menu* submenu() const { return submenu_; }
  void setSubmenu(Menu* submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }

  // The menu that holds this item, or nullptr.
  Menu* menu() const;

  // A deep copy: same title, tag, key, target, action, handler, tool tip,
  // image, state, flags and represented object, and a copy of the submenu.
  // The copy belongs to no menu; the caller owns it until a menu adopts it.
  MenuItem* copy() const;

  // Chooses the item as a user would: a disabled item, a separator or an item
  // with a submenu does nothing.
  void trigger();

 signals:
  // Any property of the item changed (not its submenu's items).
  void changed(tv::MenuItem* item);
  void triggered(tv::MenuItem* item);

 private:
  friend class Menu;
  void touch();

  QString title_;
  qint64 tag_ = 0;
  QString key_;
  Qt::KeyboardModifiers modifiers_ = Qt::ControlModifier;
  QPointer<QObject> target_;
  QByteArray action_;
  Handler handler_;
  QString toolTip_;
  QIcon image_;
  int state_ = OffState;
  bool enabled_ = true;
  bool hidden_ = false;
  bool separator_ = false;
  QVariant represented_;
  Menu* submenu_ = nullptr;
};

class Menu : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit Menu(const QString& title = {}, QObject* parent = nullptr);
  ~Menu() override;

  QString title() const { return title_; }
  void setTitle(const QString& title);

  const QList<MenuItem*>& items() const { return items_; }
  int numberOfItems() const { return int(items_.size()); }
  MenuItem* itemAtIndex(int index) const;

  // Adopting an item takes ownership and takes it out of any other menu.
  // An index out of range appends.
  MenuItem* addItem(MenuItem* item);
  MenuItem* addItem(const QString& title, QObject* target, const QByteArray& action, const QString& keyEquivalent = {});
  MenuItem* addSeparator();
  MenuItem* insertItem(MenuItem* item, int index);
  // Removing deletes the item (and its submenu).
  void removeItem(MenuItem* item);
  void removeItemAtIndex(int index);
  void removeAllItems();
  // Hands the item back to the caller without deleting it.
  MenuItem* takeItem(MenuItem* item);

  int indexOfItem(const MenuItem* item) const;
  int indexOfItemWithTag(qint64 tag) const;
  int indexOfItemWithTitle(const QString& title) const;
  MenuItem* itemWithTag(qint64 tag) const;
  MenuItem* itemWithTitle(const QString& title) const;

  // The item whose submenu this menu is, or nullptr.
  MenuItem* supermenuItem() const { return owner_; }

  // A deep copy of the menu and every item; the caller owns it.
  Menu* copy() const;

  // Tells observers the menu is about to be shown, so its owner can update it.
  void prepareToShow();

  // Builds a QMenu of the current items (hidden items left out, submenus as
  // submenus, separators as separators). The QMenu does not follow later
  // changes; build a new one for each showing.
  QMenu* createQMenu(QWidget* parent = nullptr) const;
  // Shows the menu at a point in screen coordinates and returns at once; the
  // QMenu deletes itself when it closes.
  QMenu* popUp(const QPoint& screenPoint);

 signals:
  // Items were added, removed or moved.
  void itemsChanged(tv::Menu* menu);
  // A property of one of this menu's own items changed.
  void itemChanged(tv::MenuItem* item);
  void titleChanged(tv::Menu* menu);
  void aboutToShow(tv::Menu* menu);

 private:
  friend class MenuItem;
  void adopt(MenuItem* item);

  QString title_;
  QList<MenuItem*> items_;
  MenuItem* owner_ = nullptr;
};

}  // namespace tv
