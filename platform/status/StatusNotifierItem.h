#pragma once
// One status item on the session bus as a StatusNotifierItem: a connection and a
// bus name of its own (org.kde.StatusNotifierItem-PID-N), the item at
// /StatusNotifierItem and its context menu at /MenuBar over dbusmenu.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

#include "platform/status/StatusDBusTypes.h"
#include "platform/status/StatusItem.h"

class QTimer;

namespace tv {

class DBusMenuExporter;
class StatusNotifierItemAdaptor;

class StatusNotifierItem : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* WatcherService = "org.kde.StatusNotifierWatcher";
  static constexpr const char* WatcherPath = "/StatusNotifierWatcher";
  static constexpr const char* ItemPath = "/StatusNotifierItem";
  static constexpr const char* MenuPath = "/MenuBar";

  // `part` -1 publishes the item's image at its width; 0 and up publish that
  // part of its compact form, with its label when `labels` is set.
  explicit StatusNotifierItem(StatusItem* item, QObject* parent = nullptr, int part = -1, bool labels = false);
  ~StatusNotifierItem() override;

  // Whether its connection is still being made: until then nothing is on
  // the bus, and `published` follows.
  bool isConnecting() const { return connecting_; }
  // True when the bus name and both objects are ours.
  bool isRegistered() const { return registered_; }
  QString serviceName() const { return service_; }
  QDBusConnection connection() const { return connection_; }
  StatusItem* statusItem() const { return item_; }
  DBusMenuExporter* menuExporter() const { return menu_; }

  // Announces the item to the watcher (again after the watcher restarted);
  // false when it is not on the bus to be announced. `settled` follows, and
  // `unread` when the tray has read nothing within `unreadLimitMs` (doubled
  // for each time the item was made anew before).
  bool registerWithWatcher();
  // The adaptor tells of every property the tray reads: Category, which a
  // tray reading them all reads first, or another.
  enum class Read { Category, Other };
  void noteRead(Read what = Read::Other);
  void setUnreadLimit(int ms) { unreadLimitMs_ = ms; }
  // Whether a tray ever read the item.
  bool wasRead() const { return wasRead_; }
  // How many items the tray never read came before this one in its place.
  int timesMadeAnew() const { return madeAnew_; }
  void setTimesMadeAnew(int times) { madeAnew_ = times; }
  // Whether the item was announced to the watcher running now: not yet when
  // made, again not once the watcher went. A watcher that holds an item it
  // was not told of found it on the bus itself; a read of one (`foundByTray`)
  // is the cue to ask it.
  bool isAnnounced() const { return !unannounced_; }
  void watcherWent();
  // The watcher dropped the item while it lived: true while it may register
  // again (a few times; a host that drops it every time keeps it out).
  bool mayRegisterAgain() { return ++dropped_ <= MaxRegistrationsAgain; }
  static constexpr int MaxRegistrationsAgain = 5;

  // Leaves the tray: the item stops following its status item at once, its
  // bus name goes QuietMs later, and it answers what the tray still reads
  // until the tray has let it go (`letGo`), RetireLimitMs at most; then it
  // deletes itself, closing its connection (at once when no tray read it).
  // GNOME's host lets an item go half a second after its name went; seeing
  // the name and the connection go together, it lets the item go twice and
  // logs an error; asked after the name went, a gone object makes it log
  // another; and a name going while it takes in a label or status sent just
  // before (it gathers them for 16 ms) makes it log the cancelled update.
  void retire();
  bool isRetired() const { return retired_; }
  void letGo();
  // Retired, read by a tray that has not let it go yet.
  bool isLeaving() const { return retired_ && wasRead_ && !letGo_; }
  static constexpr int QuietMs = 200;
  // The watcher's answer to a registration: D-Bus's usual call deadline.
  static constexpr int RegisterLimitMs = 25000;
  static constexpr int RetireLimitMs = 5000;
  void setRetireLimit(int ms) { retireLimitMs_ = ms; }

  // What the adaptor publishes.
  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const;
  // The id as the tray reads it: remembered, since a tray keeps an item's id
  // for the item's life. Read alone (not with the rest), the tray has lost
  // what it read: Id and Menu are told to it again before the answer.
  QString readId();
  // The tray read an id that is no longer the item's (its part shows another
  // module now): the item must be made anew under its new id.
  bool isIdStale() const;
  // The name in the tray's list of items: the item's, or its part's.
  QString title() const;
  QString status() const;
  SniPixmapList iconPixmap() const { return icon_; }
  SniToolTip toolTip() const;
  // The text shown beside the icon by hosts that show labels ("" for none).
  QString label() const { return label_; }
  // What a screen reader says for the item: its name in the tray's list.
  QString accessibleDescription() const { return title(); }
  static QDBusObjectPath menuPath() { return QDBusObjectPath(QString::fromLatin1(MenuPath)); }
  int part() const { return part_; }
  // Where the tray last told of this square (null: never), and that place
  // moved with the square when the row packed anew.
  QPoint toldAt() const { return toldAt_; }
  void moveToldAt(const QPoint& at) { toldAt_ = at; }

  // Whether the tray tells places in the display's pixels (else in points,
  // as ours): TrayHost::placesInPixels.
  void setPlacesInPixels(bool pixels) { placesInPixels_ = pixels; }

  // The host's requests, carried out once the method call has returned; a
  // retired item ignores them.
  void activate(int x, int y);
  void secondaryActivate(int x, int y);
  void contextMenu(int x, int y);
  void scroll(int delta, const QString& orientation);

 signals:
  // After an announcement: the tray read the item's properties, i.e. took it
  // in, or the watcher refused it. Once per announcement.
  void settled(StatusNotifierItem* item);
  // The tray read nothing of the item within the limit after its announcement.
  void unread(StatusNotifierItem* item);
  // Its connection was made and the item put on the bus, or it could not be
  // (isRegistered() tells); once.
  void published(StatusNotifierItem* item);
  // The item was read before it was announced to the watcher running now (by
  // a tray that found it, or a read of the tray that went, still on its
  // way); once until the next announcement.
  void foundByTray(StatusNotifierItem* item);
  // The tray told where this square is (a click's or the pointer's place, in
  // points), and set the item's place there.
  void placeTold(tv::StatusNotifierItem* item, const QPoint& at);

 private:
  // Registers the objects and asks for the bus name on the connection made.
  void publish(const QDBusConnection& connection);
  void settle();
  // Carries out a host's request on the item once the method call has
  // returned; a retired item ignores it.
  void carryOut(std::function<void(StatusItem&)> request);
  // org.freedesktop.DBus.Properties.PropertiesChanged with these values.
  void tellChanged(const QVariantMap& values);

  void updateIcon();
  void updateLabel();
  void updateTitle();
  void updateToolTip();

  QPointer<StatusItem> item_;
  int number_;
  QString connectionName_;
  QString service_;
  QDBusConnection connection_;
  bool connecting_ = true;
  bool registered_ = false;
  bool announced_ = false;  // announced, not yet settled
  StatusNotifierItemAdaptor* adaptor_ = nullptr;
  DBusMenuExporter* menu_ = nullptr;
  SniPixmapList icon_;
  int part_ = -1;
  bool labels_ = false;
  QString label_;
  QString readId_;
  bool afterCategory_ = false;  // the last read was Category's
  bool wasRead_ = false;
  bool unannounced_ = true;
  bool foundTold_ = false;
  bool retired_ = false;
  bool letGo_ = false;
  QTimer* unreadTimer_ = nullptr;
  int unreadLimitMs_ = 0;  // 0: never told
  int retireLimitMs_ = RetireLimitMs;
  int madeAnew_ = 0;
  QString title_;  // as last announced
  QString toolTipTitle_, toolTipText_;  // as last announced
  int dropped_ = 0;
  bool placesInPixels_ = true;
  // Where the tray last told of this square (a click's point, on its panel).
  QPoint toldAt_;
};

}  // namespace tv
