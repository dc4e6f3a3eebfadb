#pragma once
// Presents every item as a StatusNotifierItem of its own, for the trays that
// read them (KDE, Xfce, LXQt, waybar, GNOME with the AppIndicator extension).
// The form follows the tray host (TrayHost.h): on a host that keeps widths,
// the item's wide image; on one that squeezes every item into a square, the
// item's compact form, one StatusNotifierItem per part, with labels where the
// host shows them.
#include <QHash>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <functional>

#include "platform/status/StatusPresenter.h"
#include "platform/status/TrayHost.h"

class QDBusMessage;
class QTimer;

namespace tv {

class PanelAppearance;
class StatusNotifierItem;

class SniPresenter : public StatusPresenter {
  Q_OBJECT
 public:
  explicit SniPresenter(QObject* parent = nullptr);
  ~SniPresenter() override;

  QString kind() const override { return QStringLiteral("sni"); }
  bool clickOpensMenu() const override { return host_.clickOpensMenu; }

  // Whether a StatusNotifierWatcher runs on the session bus, as last told
  // (TrayHostWatch); never waits.
  static bool watcherAvailable();

  // The first (or only) StatusNotifierItem of an item, and all of them.
  StatusNotifierItem* notifierItem(const StatusItem* item) const { return entries_.value(item).value(0); }
  QList<StatusNotifierItem*> notifierItems(const StatusItem* item) const { return entries_.value(item); }

  TrayHost trayHost() const { return host_; }
  // How long a tray may take to read an announced item before the next is
  // announced anyway, and the pause after it has read one.
  static constexpr int AnnounceLimitMs = 1000;
  static constexpr int AnnouncePauseMs = 200;
  void setAnnounceLimit(int ms) { announceLimitMs_ = ms; }
  // How long after the watcher dropped a live item it registers again.
  static constexpr int RegisterAgainMs = 500;
  // An item the watcher lists but the tray has read nothing of this long after
  // its announcement is made anew, in its place; the limit doubles each time,
  // and after a few times it is left as it is. Made anew because one before it
  // was counts too: a square is made anew a few times at most, whatever
  // happens to the others.
  static constexpr int UnreadLimitMs = 4000;
  static constexpr int MaxTimesMadeAnew = 3;
  void setUnreadLimit(int ms) { unreadLimitMs_ = ms; }
  // How long a quit waits for the tray to let the items go.
  static constexpr int LeaveLimitMs = 2000;
  void setLeaveLimit(int ms) { leaveLimitMs_ = ms; }
  // How long a leaving item waits for the tray to let it go (for items made
  // from now on).
  void setRetireLimit(int ms) { retireLimitMs_ = ms; }
  // How long a watcher that comes may take to say which items it holds
  // before ours are announced to it anyway.
  static constexpr int ListLimitMs = 2000;
  void setListLimit(int ms) { listLimitMs_ = ms; }
  // Whether entries wait in line, or an announcement or the pause after it
  // is under way.
  bool isAnnouncing() const;
  void leave(std::function<void()> done) override;

  // Uses a host's form from now on, whoever owns the watcher later (by
  // default the watcher's owner decides, again whenever it changes).
  void setTrayHost(const TrayHost& host);

 signals:
  // The watcher came or went on the session bus.
  void watcherAvailableChanged(bool available);

 protected:
  void itemAdded(StatusItem* item) override;
  void itemRemoved(StatusItem* item) override;
  // A tray places an item where it puts new ones: one that takes another
  // place registers anew there, and those after it follow it.
  void itemMoved(StatusItem* item) override;

 private:
  // Makes the item's StatusNotifierItems match the host's form and its parts.
  void sync(StatusItem* item);
  void applyHost(const TrayHost& host);
  // Follows the host's panel: its colour decides what the items draw for.
  void followPanel();
  // Announces items to the watcher one at a time, in the order they register
  // (below): the next once the tray has read the last one, and a moment after.
  // Xfce's tray writes its list of known items for each new item, and when a
  // write overlaps the one before it puts the old list back, so of items taken
  // in one burst only the first shows.
  void enqueue(StatusNotifierItem* entry);
  void announceNext();
  void settled(StatusNotifierItem* entry);
  // The order the entries register in, so that a tray shows each item's parts
  // in the item's order: items in their order, each item's parts in theirs,
  // reversed on a host that puts new items first.
  QList<StatusNotifierItem*> registrationOrder() const;
  // A tray places an item where it puts new ones: the entries it holds that
  // register after `entry` are made anew (new bus names, the same ids) and
  // announced after it, in order, so the tray shows them all in their places.
  void registerAgainAfter(const StatusNotifierItem* entry);
  // Registers again an item the tray dropped, in its place among the others.
  void registerAgain(StatusNotifierItem* entry);
  // A new StatusNotifierItem for an item's part (-1: the whole item).
  StatusNotifierItem* makeEntry(StatusItem* item, int part);
  // Puts a new entry (a new bus name, the same id) in the place of one and
  // queues it; none for one the tray never read that was made anew
  // MaxTimesMadeAnew times already.
  StatusNotifierItem* remake(StatusNotifierItem* old);
  // The tray read nothing of an item: when the watcher lists it, it is made
  // anew, with those after it.
  void entryUnread(StatusNotifierItem* entry);
  void makeAnew(StatusNotifierItem* entry);
  // Asks the watcher which items it holds (by bus name, some with a path);
  // none when it does not say within the list limit.
  void askListed(std::function<void(const QStringList&)> then);
  // Whether the watcher lists an entry that was not announced to it: it
  // found it on the bus itself.
  bool foundAny(const QStringList& listed) const;
  static bool isListed(const StatusNotifierItem* entry, const QStringList& listed);
  // The watcher went, or came (a tray that started or restarted).
  void watcherWent();
  void watcherCame();
  // The host became known after this was made: its form and panel.
  void hostKnown();
  // A tray that took in items it found on the bus, before they were announced
  // to it (GNOME's host does as it starts, in no fixed order), shows them in
  // no fixed order: every entry is made anew in order, once per watcher.
  // Looked for as a watcher comes and as an entry not announced to it is
  // read: the watcher holding such an entry is what tells.
  void lookForFoundItems();
  void trayFoundItems();
  void remakeAll();
  // Announces on the next pass of the event loop, so that items made in one
  // go (modules loading at start) register in their order, none made anew.
  void announceSoon();
  // Takes an entry out of the tray (StatusNotifierItem::retire); it is the
  // presenter's no more.
  void retire(StatusNotifierItem* entry);
  // Whether the tray still holds an item that leaves.
  bool anyLeaving() const;
  // A quit's wait for the tray ends (leave): once.
  void finishLeaving();
  // An item removed while the tray was to read it will never be read.
  void entryGone(QObject* entry);
  // One of our squares in the tray: its item and what it shows (the part's
  // key, else its place among the item's parts).
  using Square = QPair<const StatusItem*, QString>;
  static Square squareOf(const StatusNotifierItem* entry);
  // Our squares as the tray lays them out, left to right: in the order they
  // register, or the reverse on a host that puts each new one first.
  QList<Square> row() const;
  // The tray told where a square is: with another told while the row stood
  // as it stands, how far apart its squares are.
  void placeTold(StatusNotifierItem* entry, const QPoint& at);
  // Squares came or went: where an item's place was told, it moves with its
  // square (StatusItem::movePlace), so a panel hung from it follows. The row
  // keeps its end nearer the screen's edge where it was (a tray at the right
  // of a panel grows to the left), and moves the square by the pitch for
  // each square of ours that came or went between it and that end; a row
  // too long to grow (more than half its screen) is narrowed by the tray in
  // place, and the place stays. Each square's own last told place moves
  // alike (what its menu opens the panel at where the pointer is unseen).
  void followRow();
 private slots:
  // The watcher's StatusNotifierItemUnregistered: ours, still alive, registers again.
  void itemDropped(const QString& service, const QDBusMessage& message);

 private:

  TrayHost host_;
  bool hostPinned_ = false;
  PanelAppearance* panel_ = nullptr;
  QHash<const StatusItem*, QList<StatusNotifierItem*>> entries_;
  QList<QPointer<StatusNotifierItem>> toAnnounce_;
  const QObject* announcing_ = nullptr;  // compared only: it may be gone
  QTimer* announceTimer_ = nullptr;      // running: waiting for the tray, or the moment after
  bool announceQueued_ = false;
  bool left_ = false;  // the application quits: nothing is announced any more
  int unreadLimitMs_ = UnreadLimitMs;
  int announceLimitMs_ = AnnounceLimitMs;
  int leaveLimitMs_ = LeaveLimitMs;
  int retireLimitMs_ = 0;  // 0: the item's own
  int listLimitMs_ = ListLimitMs;
  bool mayRemakeAll_ = true;  // once per watcher
  // A watcher came: nothing is announced until it said what it holds.
  int arrivals_ = 0;
  bool awaitingList_ = false;
  bool remakeQueued_ = false;
  std::function<void()> leaving_;  // set while a quit waits for the tray
  QList<Square> row_;              // as followRow last saw it
  int rowChanges_ = 0;             // how often it changed
  struct Told {
    QPoint at;
    int row = 0;  // rowChanges_ when told
  };
  QHash<Square, Told> told_;
  double pitch_ = 0;  // learned from two places told; 0: the host's
};

}  // namespace tv
