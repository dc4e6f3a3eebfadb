#include "platform/status/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/core/Log.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/ScreenPixels.h"
#include "platform/gui/Session.h"
#include "platform/status/DBusMenuExporter.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StatusNotifierItemAdaptor.h"
#include "platform/status/TrayPlace.h"

namespace tv {

namespace {
std::atomic<int> gNextNumber{1};

// The pointer of a tray's call is on the item: its place, as a click there
// would tell it (returned; null for none). (0, 0) is what hosts send when they
// do not know.
QPoint tellPlace(StatusItem* item, const QPoint& pointer, int part) {
  if (pointer.isNull()) return {};
  const QPoint at = TrayPlace::ontoPanel(pointer);
  item->setPlace(at, item->frameAround(at), false, part);
  return at;
}

// A place a tray told, in points; (0, 0), for none, stays so.
QPoint inPoints(int x, int y, bool pixels) {
  const QPoint place(x, y);
  return pixels && !place.isNull() ? ScreenPixels::toPoints(place) : place;
}
}  // namespace

StatusNotifierItem::StatusNotifierItem(StatusItem* item, QObject* parent, int part, bool labels)
    : QObject(parent),
      item_(item),
      number_(gNextNumber++),
      connectionName_(QStringLiteral("tallyvane-sni-%1-%2").arg(QCoreApplication::applicationPid()).arg(number_)),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(number_)),
      connection_(QString()),
      part_(part),
      labels_(labels) {
  registerStatusDBusTypes();
  adaptor_ = new StatusNotifierItemAdaptor(this);
  menu_ = new DBusMenuExporter(QString::fromLatin1(MenuPath), this);
  if (item_) menu_->setMenu(item_->menu());
  // GNOME's host opens the menu on a click and tells no place: as the menu
  // opens, a pointer on a panel is on the item. Where the pointer is not seen
  // over the tray (Wayland), this square is where the tray last told of it;
  // else the item's place stands (another square's, or where its panel last
  // opened), else the guess.
  connect(menu_, &DBusMenuExporter::opened, this, [this] {
    if (!item_) return;
    if (session::pointerReadable()) {
      const QPoint pointer = QCursor::pos();
      if (TrayPlace::isOnPanel(pointer)) {
        item_->setPlace(pointer, item_->frameAround(pointer), false, part_);
        emit placeTold(this, pointer);
      }
    } else if (!toldAt_.isNull()) {
      item_->setPlace(toldAt_, item_->frameAround(toldAt_), false, part_);
    }
    emit item_->menuShown(item_);
  });
  updateIcon();
  updateLabel();
  title_ = title();
  {
    const SniToolTip tip = toolTip();
    toolTipTitle_ = tip.title;
    toolTipText_ = tip.description;
  }

  // Each item needs a connection of its own: hosts find every item at the
  // same object path, under the item's own bus name. Made off the main
  // thread: a session bus daemon that does not answer holds nothing here.
  dbus::connectToBus(dbus::BusType::Session, connectionName_, this,
                     [this](const QDBusConnection& connection) { publish(connection); });
  unreadTimer_ = new QTimer(this);
  unreadTimer_->setSingleShot(true);
  connect(unreadTimer_, &QTimer::timeout, this, [this] { emit unread(this); });

  if (item_) {
    if (part_ < 0) {
      connect(item_, &StatusItem::imageChanged, this, &StatusNotifierItem::updateIcon);
    } else {
      connect(item_, &StatusItem::compactChanged, this, [this] {
        updateIcon();
        updateLabel();
        updateTitle();
        updateToolTip();
      });
    }
    connect(item_, &StatusItem::titleChanged, this, [this] {
      updateTitle();
      updateToolTip();
    });
    connect(item_, &StatusItem::toolTipChanged, this, &StatusNotifierItem::updateToolTip);
    connect(item_, &StatusItem::visibleChanged, this, [this] { emit adaptor_->NewStatus(status()); });
    connect(item_, &StatusItem::menuChanged, this, [this] { menu_->setMenu(item_ ? item_->menu() : nullptr); });
  }
}

void StatusNotifierItem::publish(const QDBusConnection& connection) {
  connecting_ = false;
  // Gone from the tray before it reached the bus: nothing to publish.
  if (retired_) return;
  connection_ = connection;
  if (connection_.isConnected()) {
    const bool object =
        connection_.registerObject(QString::fromLatin1(ItemPath), this, QDBusConnection::ExportAdaptors);
    menu_->publishOn(connection_);
    // The name is asked for without waiting: the bus takes this connection's
    // messages in order, so the watcher hears of the item once it is owned.
    dbus::requestName(connection_, service_, dbus::kBusAnswerMs, this, [this](bool owned) {
      if (!owned) tv::log(QStringLiteral("Status item: cannot publish %1 on the session bus").arg(service_));
    });
    registered_ = object && menu_->isRegistered();
  }
  if (!registered_) tv::log(QStringLiteral("Status item: cannot publish %1 on the session bus").arg(service_));
  emit published(this);
}

StatusNotifierItem::~StatusNotifierItem() {
  delete menu_;
  menu_ = nullptr;
  if (connection_.isConnected()) {
    connection_.unregisterObject(QString::fromLatin1(ItemPath));
    dbus::releaseName(connection_, service_);
  }
  // Closing the connection drops the bus name at once, which tells the
  // watcher; one still being made is closed once made, or never made.
  dbus::disconnectFromBus(dbus::BusType::Session, connectionName_);
}

void StatusNotifierItem::retire() {
  if (std::exchange(retired_, true)) return;
  announced_ = false;
  unreadTimer_->stop();
  if (item_) disconnect(item_, nullptr, this, nullptr);
  // Its menu empties and goes quiet, but answers while the item does: a
  // host reads it as long as it holds the item (GNOME's logs each read of a
  // path that is gone).
  menu_->leave();
  if (!wasRead_) {
    deleteLater();
    return;
  }
  QTimer::singleShot(QuietMs, this, [this] {
    if (connection_.isConnected()) dbus::releaseName(connection_, service_);
    QTimer::singleShot(retireLimitMs_, this, &QObject::deleteLater);
  });
}

void StatusNotifierItem::letGo() {
  letGo_ = true;
  if (retired_) deleteLater();
}

void StatusNotifierItem::watcherWent() {
  unannounced_ = true;
  foundTold_ = false;
}

bool StatusNotifierItem::registerWithWatcher() {
  if (!registered_) return false;
  announced_ = true;
  unannounced_ = false;
  if (unreadLimitMs_ > 0) unreadTimer_->start(unreadLimitMs_ << std::min(madeAnew_, 8));
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(WatcherService), QString::fromLatin1(WatcherPath),
                                     QString::fromLatin1(WatcherService), QStringLiteral("RegisterStatusNotifierItem"));
  call << service_;
  dbus::call(connection_, call, RegisterLimitMs, this, [this](const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return;
    tv::log(QStringLiteral("Status item: the tray did not take %1: %2").arg(service_, tv::forLog(reply.errorMessage())));
    settle();
  });
  return true;
}

void StatusNotifierItem::noteRead(Read what) {
  afterCategory_ = what == Read::Category;
  wasRead_ = true;
  unreadTimer_->stop();
  if (announced_) settle();
  if (unannounced_ && !retired_ && !std::exchange(foundTold_, true)) emit foundByTray(this);
}

void StatusNotifierItem::settle() {
  if (!std::exchange(announced_, false)) return;
  emit settled(this);
}

QString StatusNotifierItem::id() const {
  QString id = item_ ? item_->identifier() : QString();
  if (id.isEmpty()) return QStringLiteral("tallyvane-%1").arg(number_);
  // Parts need ids of their own (hosts keep items apart by id), after what they
  // show where the item says, so a user's choices in the tray stay with it.
  const QString key = part_ >= 0 ? item_->compactKey(part_) : QString();
  if (!key.isEmpty()) return id + QLatin1Char('-') + key;
  if (part_ > 0) id += QStringLiteral("-%1").arg(part_);
  return id;
}

QString StatusNotifierItem::readId() {
  const bool alone = !afterCategory_;
  noteRead();
  readId_ = id();
  // GNOME's host reads the Id alone only when it lost it: hearing of the bus
  // name's owner after it took the item in, it forgets Id and Menu, and then
  // fails to read them back, leaving a square that never answers a click.
  // Told ahead of the answer, its copy is whole again before it looks.
  if (alone) tellChanged({{QStringLiteral("Id"), readId_}, {QStringLiteral("Menu"), QVariant::fromValue(menuPath())}});
  return readId_;
}

void StatusNotifierItem::tellChanged(const QVariantMap& values) {
  QDBusMessage changed = QDBusMessage::createSignal(QString::fromLatin1(ItemPath),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("PropertiesChanged"));
  changed << QStringLiteral("org.kde.StatusNotifierItem") << values << QStringList();
  connection_.send(changed);
}

bool StatusNotifierItem::isIdStale() const { return !readId_.isEmpty() && readId_ != id(); }

QString StatusNotifierItem::title() const {
  QString title;
  if (item_) title = part_ < 0 ? item_->name() : item_->compactName(part_);
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QString StatusNotifierItem::status() const {
  return item_ && item_->isVisible() ? QStringLiteral("Active") : QStringLiteral("Passive");
}

SniToolTip StatusNotifierItem::toolTip() const {
  SniToolTip tip;
  tip.title = title();
  if (!item_) return tip;
  if (part_ < 0) {
    tip.description = item_->toolTip();
  } else {
    // Each square names what it shows.
    const QString name = item_->compactTitle(part_);
    if (!name.isEmpty()) tip.title = name;
    tip.description = item_->compactToolTip(part_);
  }
  return tip;
}

void StatusNotifierItem::updateTitle() {
  // Hosts read every property again on a New* signal: only a real change.
  const QString now = title();
  if (now == title_) return;
  title_ = now;
  emit adaptor_->NewTitle();
  // GNOME's host reads these again on NewIcon only.
  const QString description = accessibleDescription();
  tellChanged({{QStringLiteral("IconAccessibleDesc"), description},
               {QStringLiteral("AttentionAccessibleDesc"), description}});
}

void StatusNotifierItem::updateToolTip() {
  // Only a real change: one part's new pixels change the whole item, and a
  // host reads the tool tip again on each NewToolTip (GNOME's, reading an
  // item it was just told of, drops the item when one arrives meanwhile).
  const SniToolTip now = toolTip();
  if (now.title == toolTipTitle_ && now.description == toolTipText_) return;
  toolTipTitle_ = now.title;
  toolTipText_ = now.description;
  emit adaptor_->NewToolTip();
}

void StatusNotifierItem::updateLabel() {
  const QString label = labels_ && item_ && part_ >= 0 ? item_->compactLabel(part_) : QString();
  if (label == label_) return;
  label_ = label;
  emit adaptor_->XAyatanaNewLabel(label_, QString());
}

void StatusNotifierItem::updateIcon() {
  SniPixmapList icon;
  if (item_) {
    for (qreal ratio : {1.0, 2.0}) {
      const SniPixmap p =
          SniPixmap::fromImage(part_ < 0 ? item_->image(ratio) : item_->compactImage(part_, ratio));
      if (p.width > 0 && p.height > 0) icon.append(p);
    }
  }
  bool same = icon.size() == icon_.size();
  for (qsizetype i = 0; same && i < icon.size(); ++i)
    same = icon[i].width == icon_[i].width && icon[i].height == icon_[i].height && icon[i].bytes == icon_[i].bytes;
  if (same) return;
  icon_ = std::move(icon);
  emit adaptor_->NewIcon();
}

// A leaving item answers the tray's reads and nothing else: a click on it
// would open the panel or menu of something that is going.
void StatusNotifierItem::carryOut(std::function<void(StatusItem&)> request) {
  if (retired_) return;
  QTimer::singleShot(0, this, [this, item = item_, request = std::move(request)] {
    if (item && !retired_) request(*item);
  });
}

void StatusNotifierItem::activate(int x, int y) {
  carryOut([this, x, y, pixels = placesInPixels_](StatusItem& item) {
    // (0, 0) is what hosts send when they do not know (a keyboard activation):
    // the place last told, or the guess, stands in.
    const QPoint p = inPoints(x, y, pixels);
    if (p.isNull()) {
      item.click(item.anchorPoint(), item.frame(), item.isFrameExact(), part_);
    } else {
      // A click in the tray's pop-up opens the panel at the tray.
      const QPoint at = TrayPlace::ontoPanel(p);
      toldAt_ = at;
      emit placeTold(this, at);
      item.click(at, item.frameAround(at), false, part_);
    }
  });
}

void StatusNotifierItem::secondaryActivate(int x, int y) {
  carryOut([this, x, y, pixels = placesInPixels_](StatusItem& item) {
    const QPoint p = inPoints(x, y, pixels);
    if (const QPoint at = tellPlace(&item, p, part_); !at.isNull()) {
      toldAt_ = at;
      emit placeTold(this, at);
    }
    item.secondaryClick(p);
  });
}

void StatusNotifierItem::contextMenu(int x, int y) {
  carryOut([this, x, y, pixels = placesInPixels_](StatusItem& item) {
    const QPoint p = inPoints(x, y, pixels);
    if (const QPoint at = tellPlace(&item, p, part_); !at.isNull()) {
      toldAt_ = at;
      emit placeTold(this, at);
    }
    item.requestMenu(p);
  });
}

void StatusNotifierItem::scroll(int delta, const QString& orientation) {
  const Qt::Orientation o =
      orientation.compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0 ? Qt::Horizontal : Qt::Vertical;
  carryOut([delta, o](StatusItem& item) { item.scroll(delta, o); });
}

}  // namespace tv
