/*
 * Turns a Menu tree into dbusmenu ids, property maps and layouts, and tells hosts when they
 * change. An item gets its id when first met and keeps it until it is destroyed or the exporter
 * leaves. Layout and group reads note in published_ what the host was told, and later changes go
 * out as the difference from that. Menu signals only mark ids and arm a zero timer; flush() then
 * sends at most one property signal and one layout signal for the batch.
 */
#include "platform/status/DBusMenuExporter.h"

#include <QBuffer>
#include <QDBusMetaType>
#include <QTimer>
#include <utility>

#include "platform/menu/Menu.h"
#include "platform/status/DBusMenuAdaptor.h"

namespace tv {

namespace {

// dbusmenu labels mark mnemonics with '_'; our titles have none.
QString label(const QString& title) {
  // A title "save_as" goes out as "save__as", which hosts show with one underscore.
  QString out = title;
  return out.replace(QLatin1Char('_'), QLatin1String("__"));
}

// "Ctrl+Shift+Q" becomes [["Control", "Shift", "Q"]].
QList<QStringList> shortcut(const QKeySequence& seq) {
  QList<QStringList> out;
  if (seq.isEmpty()) return out;
  QStringList combo = seq.toString(QKeySequence::PortableText).split(QLatin1Char('+'));
  // A '+' key itself splits into two empty parts.
  if (combo.size() >= 2 && combo.constLast().isEmpty()) {
    // "Ctrl++" splits into "Ctrl", "" and ""; dropping the last and filling the one before gives
    // "Ctrl", "+". A lone "+" ends as just "+".
    combo.removeLast();
    combo.last() = QStringLiteral("+");
  }
  for (QString& part : combo) {
    if (part == QLatin1String("Ctrl"))
      part = QStringLiteral("Control");
    else if (part == QLatin1String("Meta"))
      part = QStringLiteral("Super");
  }
  out.append(combo);
  return out;
}

QByteArray png(const QIcon& icon) {
  const QPixmap pixmap = icon.pixmap(QSize(16, 16));
  // Empty bytes make propertiesOf() leave out icon-data.
  if (pixmap.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixmap.toImage().save(&buffer, "PNG");
  return bytes;
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(const QDBusConnection& connection, const QString& path, QObject* parent)
    : DBusMenuExporter(path, parent) {
  publishOn(connection);
}

// The connection is an unconnected placeholder until publishOn() sets a real one. The types are
// registered and the adaptor made here, so both are in place when the object is exported.
DBusMenuExporter::DBusMenuExporter(const QString& path, QObject* parent)
    : QObject(parent), connection_(QString()), path_(path) {
  registerStatusDBusTypes();
  qDBusRegisterMetaType<QList<QStringList>>();
  adaptor_ = new DBusMenuAdaptor(this);
}

void DBusMenuExporter::publishOn(const QDBusConnection& connection) {
  // A failed registration leaves registered_ false, so a later call may try again; after a success
  // further calls do nothing, even with another connection.
  if (registered_) return;
  connection_ = connection;
  registered_ = connection_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter() {
  if (registered_) connection_.unregisterObject(path_);
}

void DBusMenuExporter::replyUnknownId(int id) {
  // A direct call from within the program has no D-Bus message to answer.
  if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item with id %1").arg(id));
}

void DBusMenuExporter::leave() {
  if (std::exchange(left_, true)) return;
  for (Menu* m : std::as_const(watched_)) disconnect(m, nullptr, this, nullptr);
  watched_.clear();
  menu_ = nullptr;
  // Its entries go: a click on one of a leaving item chooses nothing.
  for (const QPointer<MenuItem>& item : std::as_const(items_))
    if (item) disconnect(item, nullptr, this, nullptr);
  // Old ids now find nothing and are reported as unknown, while id 0 still answers with an empty
  // root.
  ids_.clear();
  items_.clear();
  published_.clear();
  changedLayouts_.clear();
  changedItems_.clear();
  unread_.clear();
  // A timer armed earlier still fires, sees false here and does nothing.
  scheduled_ = false;
}

void DBusMenuExporter::setMenu(Menu* menu) {
  if (left_ || menu_ == menu) return;
  if (menu_) {
    // The menus in the set are still alive: the destroyed handler made in watch() takes out each
    // one that goes.
    for (Menu* m : std::as_const(watched_)) disconnect(m, nullptr, this, nullptr);
    watched_.clear();
  }
  menu_ = menu;
  // Items keep their ids, but no property change is sent for them until a host has read them
  // again.
  published_.clear();
  if (menu_) watch(menu_);
  changedLayouts_.insert(0);
  schedule();
}

void DBusMenuExporter::watch(Menu* menu) {
  // A menu is met again on each layout read; connecting it twice would run the slots twice for one
  // change.
  if (!menu || watched_.contains(menu)) return;
  watched_.insert(menu);
  connect(menu, &Menu::itemsChanged, this, &DBusMenuExporter::menuItemsChanged);
  connect(menu, &Menu::itemChanged, this, &DBusMenuExporter::menuItemChanged);
  // A submenu's title matters to the host as part of the item that opens it, so that item is
  // marked as changed.
  connect(menu, &Menu::titleChanged, this, [this](Menu* m) {
    if (MenuItem* owner = m->supermenuItem()) menuItemChanged(owner);
  });
  // The captured pointer serves only as a key; the menu is already being destroyed and must not be
  // used.
  connect(menu, &QObject::destroyed, this, [this, menu] { watched_.remove(menu); });
}

// Ids count up from 1 and are not given out again, so a late call with an old id cannot reach
// another item. 0 is kept for the root.
int DBusMenuExporter::idOf(const MenuItem* item) {
  if (!item) return 0;
  auto it = ids_.constFind(item);
  if (it != ids_.constEnd()) return it.value();
  const int id = nextId_++;
  ids_.insert(item, id);
  items_.insert(id, const_cast<MenuItem*>(item));
  // The entries must go with the item: a new item at the same address would otherwise inherit its
  // id and its published properties.
  connect(item, &QObject::destroyed, this, [this, item, id] {
    ids_.remove(item);
    items_.remove(id);
    published_.remove(id);
    changedItems_.remove(id);
  });
  return id;
}

MenuItem* DBusMenuExporter::itemForId(int id) const { return items_.value(id); }

QVariantMap DBusMenuExporter::propertiesOf(const MenuItem* item) {
  QVariantMap p;
  if (!item) return p;
  // Set before the separator's early return, so that a hidden separator stays hidden too.
  if (item->isHidden()) p.insert(QStringLiteral("visible"), false);
  if (item->isSeparatorItem()) {
    p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    return p;
  }
  p.insert(QStringLiteral("label"), label(item->title()));
  if (!item->isEnabled()) p.insert(QStringLiteral("enabled"), false);
  if (!item->image().isNull()) {
    // A theme's icon goes by name too: trays draw pictures at a size of their
    // own (Plasma's at 200 % drew ours at 16 pixels, then doubled them), but
    // look a name up in their theme at their scale.
    if (!item->image().name().isEmpty()) p.insert(QStringLiteral("icon-name"), item->image().name());
    const QByteArray icon = png(item->image());
    if (!icon.isEmpty()) p.insert(QStringLiteral("icon-data"), icon);
  }
  const QList<QStringList> keys = shortcut(item->keySequence());
  if (!keys.isEmpty()) p.insert(QStringLiteral("shortcut"), QVariant::fromValue(keys));
  if (item->state() != MenuItem::OffState) {
    p.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
    // Anything but on and off goes as -1, the indeterminate mark. An item switched off has neither
    // key, so flush() lists both as removed.
    p.insert(QStringLiteral("toggle-state"), item->state() == MenuItem::OnState ? 1 : -1);
  }
  if (item->hasSubmenu()) p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  return p;
}

QVariantMap DBusMenuExporter::filtered(const QVariantMap& all, const QStringList& names) {
  if (names.isEmpty()) return all;
  QVariantMap out;
  for (const QString& n : names) {
    auto it = all.constFind(n);
    if (it != all.constEnd()) out.insert(n, it.value());
  }
  return out;
}

// Builds one node and, as far as depth allows, the nodes below it. A negative depth has no limit,
// 0 gives the node alone. With 1 from the root, the children are built at depth 0: they carry
// properties but no entries of their own.
DBusMenuLayoutItem DBusMenuExporter::build(int id, const MenuItem* item, const Menu* children, int depth,
                                           const QStringList& names) {
  DBusMenuLayoutItem node;
  node.id = id;
  QVariantMap all;
  if (item) {
    all = propertiesOf(item);
    // The full set is noted even when the host asked for a few names, since flush() compares full
    // sets.
    published_.insert(id, all);
  } else {
    all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  }
  node.properties = filtered(all, names);
  if (children && depth == 0 && item && !children->items().isEmpty()) unread_.insert(id);
  if (!children || depth == 0) return node;
  // Submenus are watched from the first time their entries are read.
  watch(const_cast<Menu*>(children));
  for (MenuItem* child : children->items())
    node.children.append(build(idOf(child), child, child->submenu(), depth < 0 ? -1 : depth - 1, names));
  return node;
}

uint DBusMenuExporter::layout(int parentId, int recursionDepth, const QStringList& names, DBusMenuLayoutItem& out,
                              bool& ok) {
  // Changes not yet announced are part of what the host reads now.
  flush();
  ok = true;
  unread_.clear();
  if (parentId == 0) {
    out = build(0, nullptr, menu_, recursionDepth, names);
  } else if (MenuItem* item = itemForId(parentId)) {
    out = build(parentId, item, item->submenu(), recursionDepth, names);
  } else {
    ok = false;
    out = DBusMenuLayoutItem{};
    return revision_;
  }
  // A read at depth 0 marks its own parent as unread; the host has just asked about that one, so
  // it is not announced.
  unread_.remove(parentId);
  announceUnread();
  return revision_;
}

void DBusMenuExporter::announceUnread() {
  // A host that reads one level at a time (Plasma's) fills a submenu only
  // once it opens, while it shows: placed by its empty size, it then grows
  // past the screen's edge. Told that each submenu it has not read has a
  // layout, such a host reads it at once, before it can open. Each goes as
  // a signal of its own (one for several would name the root, read again
  // one level deep: no end), after the reply, which makes the submenu known.
  if (unread_.isEmpty() || left_) return;
  const QList<int> ids(unread_.cbegin(), unread_.cend());
  unread_.clear();
  // An item gone by the time the timer fires is no longer in items_ and is skipped. The revision
  // is not raised, as nothing has changed.
  QTimer::singleShot(0, this, [this, ids] {
    for (int id : ids)
      if (items_.value(id)) emit layoutUpdated(revision_, id);
  });
}

DBusMenuItemList DBusMenuExporter::groupProperties(const QList<int>& ids, const QStringList& names) {
  DBusMenuItemList out;
  for (int id : ids) {
    if (id == 0) {
      out.append({0, filtered({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names)});
      continue;
    }
    const MenuItem* item = itemForId(id);
    // An unknown id is left out of the answer; the others are still served.
    if (!item) continue;
    const QVariantMap all = propertiesOf(item);
    published_.insert(id, all);
    out.append({id, filtered(all, names)});
  }
  return out;
}

QVariant DBusMenuExporter::property(int id, const QString& name, bool& ok) {
  ok = true;
  if (id == 0) return name == QLatin1String("children-display") ? QVariant(QStringLiteral("submenu")) : QVariant();
  const MenuItem* item = itemForId(id);
  if (!item) {
    ok = false;
    return {};
  }
  return propertiesOf(item).value(name);
}

bool DBusMenuExporter::event(int id, const QString& eventId) {
  Menu* menu = nullptr;
  MenuItem* item = nullptr;
  if (id == 0) {
    menu = menu_;
  } else {
    item = itemForId(id);
    // The only case that counts as a failure; event names not handled below are accepted and
    // ignored.
    if (!item) return false;
    menu = item->submenu();
  }
  if (eventId == QLatin1String("clicked")) {
    // The host waits for our reply; choose the item once it has it.
    if (item) {
      // The item may be destroyed before the queued call runs.
      QPointer<MenuItem> guard(item);
      QMetaObject::invokeMethod(
          this,
          [guard] {
            if (guard) guard->trigger();
          },
          Qt::QueuedConnection);
    }
  } else if (eventId == QLatin1String("opened")) {
    if (id == 0 && !left_) emit opened();
    if (menu) menu->prepareToShow();
  }
  return true;
}

bool DBusMenuExporter::aboutToShow(int id, bool& ok, bool showing) {
  ok = true;
  Menu* menu = nullptr;
  if (id == 0) {
    menu = menu_;
  } else {
    MenuItem* item = itemForId(id);
    if (!item) {
      ok = false;
      return false;
    }
    menu = item->submenu();
  }
  // flush() raises the revision only for layout changes, so the host is told to read again when
  // entries changed, including changes that were waiting before this call, but not for property
  // changes alone.
  const uint before = revision_;
  if (showing && id == 0 && !left_) emit opened();
  if (menu) menu->prepareToShow();
  flush();
  return revision_ != before;
}

void DBusMenuExporter::menuItemsChanged(Menu* menu) {
  if (!menu) return;
  if (menu == menu_) {
    changedLayouts_.insert(0);
  } else if (MenuItem* owner = menu->supermenuItem()) {
    // Hosts know a submenu by the id of the item that opens it.
    changedLayouts_.insert(idOf(owner));
  } else {
    return;
  }
  schedule();
}

void DBusMenuExporter::menuItemChanged(MenuItem* item) {
  if (!item) return;
  const int id = idOf(item);
  // Only what a host has read needs a property signal; the rest arrives with the layout.
  if (!published_.contains(id)) return;
  changedItems_.insert(id);
  schedule();
}

void DBusMenuExporter::schedule() {
  if (scheduled_ || left_) return;
  scheduled_ = true;
  // A read may have flushed in the meantime; scheduled_ is then false and the timer has nothing
  // left to send.
  QTimer::singleShot(0, this, [this] {
    if (scheduled_) flush();
  });
}

void DBusMenuExporter::flush() {
  // Cleared before the signals go out, so a change made by one of their receivers can arm a new
  // timer.
  scheduled_ = false;
  if (left_) return;
  DBusMenuItemList updated;
  DBusMenuItemKeysList removed;
  for (int id : std::as_const(changedItems_)) {
    const MenuItem* item = itemForId(id);
    if (!item) continue;
    const QVariantMap now = propertiesOf(item);
    const QVariantMap before = published_.value(id);
    QVariantMap diff;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
      if (before.value(it.key()) != it.value()) diff.insert(it.key(), it.value());
    // A key that vanished is back at its default: an item enabled again loses "enabled", and the
    // host learns it from the removed list.
    QStringList gone;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
      if (!now.contains(it.key())) gone.append(it.key());
    published_.insert(id, now);
    if (!diff.isEmpty()) updated.append({id, diff});
    if (!gone.isEmpty()) removed.append({id, gone});
  }
  changedItems_.clear();
  if (!updated.isEmpty() || !removed.isEmpty()) emit itemsPropertiesUpdated(updated, removed);

  if (changedLayouts_.isEmpty()) return;
  ++revision_;
  // One signal for several parents: the root's layout covers them all.
  const int parent = changedLayouts_.size() == 1 ? *changedLayouts_.constBegin() : 0;
  changedLayouts_.clear();
  emit layoutUpdated(revision_, parent);
}

}  // namespace tv
