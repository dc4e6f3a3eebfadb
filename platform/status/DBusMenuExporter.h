#pragma once
// Publishes a tv::Menu on D-Bus as com.canonical.dbusmenu, the interface through
// which tray hosts read and show an item's context menu themselves.
#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "platform/menu/Menu.h"
#include "platform/status/StatusDBusTypes.h"

namespace tv {

class DBusMenuAdaptor;

// QtDBus hands an adaptor's call context to the adaptor's parent, so the
// exporter is the one that can answer with an error.
class DBusMenuExporter : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  // Registers the object at `path` on `connection` (at once; see isRegistered()).
  DBusMenuExporter(const QDBusConnection& connection, const QString& path, QObject* parent = nullptr);
  // Registers it on a connection given later (publishOn).
  explicit DBusMenuExporter(const QString& path, QObject* parent = nullptr);
  ~DBusMenuExporter() override;

  // Registers the object on `connection` (once; the menu set before is
  // published as it stands).
  void publishOn(const QDBusConnection& connection);

  bool isRegistered() const { return registered_; }
  QString path() const { return path_; }

  // The menu shown; the exporter does not own it. nullptr exports an empty menu.
  void setMenu(Menu* menu);
  Menu* menu() const { return menu_; }

  uint revision() const { return revision_; }
  // The id under which an item is (or will be) published; the root menu is 0.
  int idOf(const MenuItem* item);
  MenuItem* itemForId(int id) const;
  // The dbusmenu properties of an item, default values left out.
  static QVariantMap propertiesOf(const MenuItem* item);

  // The interface's methods (the adaptor forwards to these). `ok` is false for
  // an id that names nothing.
  uint layout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayoutItem& out, bool& ok);
  DBusMenuItemList groupProperties(const QList<int>& ids, const QStringList& propertyNames);
  QVariant property(int id, const QString& name, bool& ok);
  bool event(int id, const QString& eventId);
  // `showing`: the host shows the menu now (its AboutToShowGroup, the way
  // GTK's trays open one), not only prepares it (GNOME's tray calls
  // AboutToShow on the root as it takes a square in, shown or not).
  bool aboutToShow(int id, bool& ok, bool showing = false);

  // Answers the D-Bus call being served with an error about an unknown id.
  void replyUnknownId(int id);

  // Sends the coalesced change signals now.
  void flush();

  // The item leaves the tray: from now on the menu is empty and tells the
  // host nothing, but its path answers until the exporter goes (a host still
  // reading the leaving item, or told of a change just before, asks for it).
  void leave();
  bool hasLeft() const { return left_; }

 signals:
  void layoutUpdated(uint revision, int parent);
  void itemsPropertiesUpdated(const tv::DBusMenuItemList& updated, const tv::DBusMenuItemKeysList& removed);
  // The host is opening the menu itself (the root's "opened" event, or its
  // AboutToShowGroup): a host that opens it on a click tells no other way.
  void opened();

 private slots:
  void menuItemsChanged(tv::Menu* menu);
  void menuItemChanged(tv::MenuItem* item);

 private:
  DBusMenuLayoutItem build(int id, const MenuItem* item, const Menu* children, int depth, const QStringList& names);
  void watch(Menu* menu);
  void schedule();
  // Tells hosts of the submenus the last layout read left out (announceUnread).
  void announceUnread();
  static QVariantMap filtered(const QVariantMap& all, const QStringList& names);

  QDBusConnection connection_;
  QString path_;
  bool registered_ = false;
  DBusMenuAdaptor* adaptor_ = nullptr;
  QPointer<Menu> menu_;
  uint revision_ = 1;
  int nextId_ = 1;
  QHash<const MenuItem*, int> ids_;
  QHash<int, QPointer<MenuItem>> items_;
  QHash<int, QVariantMap> published_;  // properties as hosts last read them
  QSet<Menu*> watched_;
  QSet<int> changedLayouts_;
  QSet<int> changedItems_;
  QSet<int> unread_;  // submenus with entries the layout being read leaves out
  bool scheduled_ = false;
  bool left_ = false;
};

}  // namespace tv
