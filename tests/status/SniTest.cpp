// The tray presenter on a private bus: a fake watcher and host stand in for the
// desktop's tray and check what it would read and send.
#include <algorithm>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <optional>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

#include "platform/core/Process.h"
#include "platform/gui/Appearance.h"
#include "platform/menu/Menu.h"
#include "platform/status/DBusMenuExporter.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayPlace.h"
#include "tests/status/FakeTray.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kMenuIface = QStringLiteral("com.canonical.dbusmenu");
const QString kMenuPath = QStringLiteral("/MenuBar");

class Receiver : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void chosen(QObject* sender) { titles << qobject_cast<tv::MenuItem*>(sender)->title(); }
  QStringList titles;
};

class SniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    // The watchers of tests before are told of: none comes to this presenter.
    ASSERT_TRUE(watcher->heardOf());
    presenter = std::make_unique<tv::SniPresenter>();
    presenter->setTrayHost(tvtest::wideTray());
    // An item the tray has not read yet is made anew after a while: however
    // slow the tray, not within these tests unless they say so.
    presenter->setUnreadLimit(10 * tvtest::kPatienceMs);
    // The pixels as drawn: a panel whose colour is known needs no outline.
    tv::Appearance::instance().setStatusBarLook(tv::Appearance::BarLook::Light);
  }
  void TearDown() override { tv::Appearance::instance().setStatusBarLook(tv::Appearance::BarLook::Desktop); }

  // Adds an item drawn by `colour`, waits for the watcher to hear of it, returns its bus name.
  QString present(tv::StatusItem* item) {
    presenter->addItem(item);
    const tv::StatusNotifierItem* sni = presenter->notifierItem(item);
    EXPECT_TRUE(sni);
    if (!sni) return {};
    // Its connection is made off the main thread.
    EXPECT_TRUE(tvtest::waitFor([&] { return !sni->isConnecting(); }));
    EXPECT_TRUE(sni->isRegistered());
    EXPECT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(sni->serviceName()); }));
    return sni->serviceName();
  }

  // A limit on leaving far beyond any delay: a leave that ends well within
  // it was ended by the tray letting go.
  static constexpr int kLeaveLimitMs = 4 * tvtest::kPatienceMs;
  // Leaves the tray with that limit; how long it took, or none where it
  // never ended.
  std::optional<qint64> leaveTray() {
    presenter->setLeaveLimit(kLeaveLimitMs);
    QElapsedTimer leaving;
    leaving.start();
    bool left = false;
    presenter->leave([&] { left = true; });
    if (!tvtest::waitFor([&] { return left; })) return std::nullopt;
    return leaving.elapsed();
  }

  std::unique_ptr<tvtest::FakeWatcher> watcher;
  std::unique_ptr<tv::SniPresenter> presenter;
  tvtest::FakeHost host;
  QColor colour = QColor(255, 0, 0);
};

QImage paint(QSize size, qreal ratio, QColor left) {
  QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(QRectF(0, 0, 4, size.height()), left);
  p.fillRect(QRectF(4, 0, 4, size.height()), QColor(0, 0, 255, 128));
  return img;
}

// An item shown as one square per key, each keyed by it; `keys` is read
// whenever the item lays its squares out.
void keyedSquares(tv::StatusItem& item, const QString& id, const QStringList& keys) {
  item.setIdentifier(id);
  item.setCompactForm({[&keys] { return int(keys.size()); },
                       [](int, qreal r) { return paint(QSize(22, 22), r, Qt::red); },
                       {},
                       {},
                       {},
                       {},
                       [&keys](int part) { return keys.value(part); }});
}

// Each square's connection was made on the main thread, where a session bus
// daemon that does not answer (stopped) held the application until it went
// on: at the start, when a module was turned on, when a square was made
// anew. Now a square waits for its connection alone, and the others after
// it with it, so the tray still takes them in their order.
TEST_F(SniTest, ASquareMadeWhileTheBusDaemonIsStoppedHoldsNothing) {
  const auto daemon = static_cast<pid_t>(tvtest::privateBusPid());
  if (daemon <= 0) GTEST_SKIP() << "no dbus-daemon of the tests' own";
  tv::StatusItem a(30), b(30), c(30);
  const QString first = present(&a);

  ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
  // Should the main thread be held after all, a watchdog lets the daemon go
  // on, and the test fails rather than hang.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::atomic<bool> held{false};
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (ended.wait_for(lock, std::chrono::milliseconds(tvtest::kPatienceMs), [&] { return done; })) return;
    held = true;
    ::kill(daemon, SIGCONT);
  });
  // Two modules turned on while it is stopped; the event loop runs on.
  presenter->addItem(&b);
  presenter->addItem(&c);
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(tvtest::waitFor([&] { return ran; }));
  const bool heldNow = held;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_all();
  watchdog.join();
  ::kill(daemon, SIGCONT);
  EXPECT_FALSE(heldNow) << "the main thread waited for the stopped daemon";

  // Once it goes on, the squares reach the tray, in their order.
  const QString second = presenter->notifierItem(&b)->serviceName();
  const QString third = presenter->notifierItem(&c)->serviceName();
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(third); }));
  EXPECT_EQ(watcher->registered, (QStringList{first, second, third}));
  EXPECT_TRUE(host.hasOwner(third));
}

TEST_F(SniTest, RegistersOneBusNamePerItemAndPublishesEveryProperty) {
  tv::StatusItem a(50), b(30);
  a.setRenderer([&](qreal r) { return paint(QSize(50, 22), r, colour); });
  a.setIdentifier(QStringLiteral("com.brantholm.vkmCPU"));
  a.setTitle(QStringLiteral("CPU"));
  a.setToolTip(QStringLiteral("Processor load"));
  const QString sa = present(&a);
  const QString sb = present(&b);
  EXPECT_NE(sa, sb);
  const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
  EXPECT_TRUE(sa.startsWith(prefix)) << sa.toStdString();
  EXPECT_TRUE(host.hasOwner(sa));
  // Each item calls from a connection of its own.
  EXPECT_NE(watcher->senders.value(0), watcher->senders.value(1));

  const QVariantMap all = host.allProperties(sa);
  for (const char* name : {"Category", "Id", "Title", "Status", "WindowId", "IconThemePath", "IconName", "IconPixmap",
                           "OverlayIconName", "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap",
                           "AttentionMovieName", "ToolTip", "ItemIsMenu", "Menu"})
    EXPECT_TRUE(all.contains(QString::fromLatin1(name))) << name;
  EXPECT_EQ(all.value("Id").toString(), QStringLiteral("com.brantholm.vkmCPU"));
  EXPECT_EQ(all.value("Title").toString(), QStringLiteral("CPU"));
  EXPECT_EQ(all.value("Status").toString(), QStringLiteral("Active"));
  EXPECT_EQ(all.value("Category").toString(), QStringLiteral("ApplicationStatus"));
  EXPECT_EQ(all.value("ItemIsMenu").toBool(), false);
  EXPECT_EQ(all.value("Menu").value<QDBusObjectPath>().path(), kMenuPath);

  // Hosts that introspect see the interfaces' real signatures.
  const QString xml = host.call(sa, QStringLiteral("/StatusNotifierItem"),
                                QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect")
                          .arguments()
                          .value(0)
                          .toString();
  EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"")));
  const QString menuXml = host.call(sa, kMenuPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect")
                              .arguments()
                              .value(0)
                              .toString();
  EXPECT_TRUE(menuXml.contains(QStringLiteral("<arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/>")))
      << menuXml.toStdString();
  EXPECT_TRUE(menuXml.contains(QStringLiteral("<arg name=\"updatedProps\" type=\"a(ia{sv})\" direction=\"out\"/>")));

  tv::SniToolTip tip;
  host.property(sa, QStringLiteral("ToolTip")).value<QDBusArgument>() >> tip;
  EXPECT_EQ(tip.title, QStringLiteral("CPU"));
  EXPECT_EQ(tip.description, QStringLiteral("Processor load"));
}

TEST_F(SniTest, IconPixmapFollowsTheLengthInNetworkByteOrder) {
  tv::StatusItem item(50);
  item.setRenderer([&](qreal r) { return paint(QSize(50, 22), r, colour); });
  const QString service = present(&item);

  tv::SniPixmapList icon = host.iconPixmap(service);
  ASSERT_EQ(icon.size(), 2);
  EXPECT_EQ(icon[0].width, 50);
  EXPECT_EQ(icon[0].height, 22);
  EXPECT_EQ(icon[1].width, 100);
  EXPECT_EQ(icon[1].height, 44);
  ASSERT_EQ(icon[0].bytes.size(), 50 * 22 * 4);
  // Pixel 0: opaque red as A R G B bytes; pixel 5: half-transparent blue, not premultiplied.
  const auto* px = reinterpret_cast<const uchar*>(icon[0].bytes.constData());
  EXPECT_EQ((std::array<uchar, 4>{px[0], px[1], px[2], px[3]}), (std::array<uchar, 4>{255, 255, 0, 0}));
  EXPECT_EQ(px[5 * 4 + 0], 128);
  EXPECT_EQ(px[5 * 4 + 3], 255);
  EXPECT_EQ(px[10 * 4 + 0], 0);  // past the drawing: transparent

  host.listen(service);
  item.setLength(80);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewIcon") == 1; }));
  icon = host.iconPixmap(service);
  ASSERT_EQ(icon.size(), 2);
  EXPECT_EQ(icon[0].width, 80);
  EXPECT_EQ(icon[1].width, 160);
}

TEST_F(SniTest, NewIconOnlyWhenThePixelsChange) {
  tv::StatusItem item(40);
  item.setRenderer([&](qreal r) { return paint(QSize(40, 22), r, colour); });
  const QString service = present(&item);
  host.listen(service);
  tvtest::settle();

  for (int i = 0; i < 3; ++i) {
    item.setNeedsDisplay();
    tvtest::spin(20);
  }
  EXPECT_EQ(host.count("NewIcon"), 0);

  colour = QColor(0, 255, 0);
  item.setNeedsDisplay();
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewIcon") == 1; }));
  const tv::SniPixmapList icon = host.iconPixmap(service);
  EXPECT_EQ(icon.value(0).toImage().pixelColor(1, 1), QColor(0, 255, 0));
  tvtest::spin(50);
  EXPECT_EQ(host.count("NewIcon"), 1);

  item.setTitle(QStringLiteral("Now"));
  item.setVisible(false);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewTitle") == 1 && host.count("NewStatus") == 1; }));
  EXPECT_EQ(host.property(service, QStringLiteral("Status")).toString(), QStringLiteral("Passive"));
}

// A tray tells where an item is only with a call that carries the pointer:
// before any, a panel opened another way hangs from where a click would come
// from; after one, from that point; (0, 0), sent by hosts that do not know,
// changes nothing.
TEST_F(SniTest, TheLastPointTheTrayToldAnchorsTheItem) {
  tv::StatusItem item(40);
  const QString service = present(&item);
  QList<QPoint> clicks;
  item.setClickHandler([&](const QPoint& p) { clicks << p; });
  item.setMenuHandler([](const QPoint&) {});
  EXPECT_EQ(item.anchorPoint(), tv::TrayPlace::guess());
  EXPECT_FALSE(item.anchorPoint().isNull());

  const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
  const QString path = QStringLiteral("/StatusNotifierItem");
  struct Call {
    const char* method;
    QPoint at;
    QPoint anchor;
  };
  const Call calls[] = {{"ContextMenu", {300, 1060}, {300, 1060}},
                        {"SecondaryActivate", {310, 1062}, {310, 1062}},
                        {"ContextMenu", {0, 0}, {310, 1062}},
                        {"Activate", {0, 0}, {310, 1062}},
                        {"Activate", {1200, 5}, {1200, 5}}};
  for (const Call& c : calls) {
    SCOPED_TRACE(c.method);
    host.call(service, path, iface, c.method, {c.at.x(), c.at.y()});
    tvtest::settle();
    EXPECT_EQ(item.anchorPoint(), c.anchor);
    EXPECT_EQ(item.frame(), item.frameAround(c.anchor));
    EXPECT_FALSE(item.isFrameExact());
  }
  // A click the host could not place opens at the place known.
  ASSERT_EQ(clicks.size(), 2);
  EXPECT_EQ(clicks[0], QPoint(310, 1062));
}

TEST_F(SniTest, ActivateAndContextMenuReachTheHandlersWithTheirPoints) {
  tv::StatusItem item(40);
  const QString service = present(&item);
  QList<QPoint> clicks, menus;
  item.setClickHandler([&](const QPoint& p) { clicks << p; });
  item.setMenuHandler([&](const QPoint& p) { menus << p; });
  const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
  const QString path = QStringLiteral("/StatusNotifierItem");

  EXPECT_EQ(host.call(service, path, iface, "Activate", {1200, 5}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(tvtest::waitFor([&] { return clicks.size() == 1; }));
  EXPECT_EQ(clicks[0], QPoint(1200, 5));
  // The panel's anchor rectangle is the item's size around the point.
  EXPECT_EQ(item.frame(), QRect(1180, -6, 40, 22));
  EXPECT_EQ(host.call(service, path, iface, "ContextMenu", {300, 1060}).type(), QDBusMessage::ReplyMessage);
  host.call(service, path, iface, "SecondaryActivate", {1, 1});
  host.call(service, path, iface, "Scroll", {120, QStringLiteral("vertical")});
  ASSERT_TRUE(tvtest::waitFor([&] { return menus.size() == 1; }));
  EXPECT_EQ(menus[0], QPoint(300, 1060));

  // Without a handler the context menu pops up as a QMenu.
  tv::Menu menu;
  menu.addItem(QStringLiteral("Quit"), nullptr, {});
  item.setMenu(&menu);
  item.setMenuHandler({});
  host.call(service, path, iface, "ContextMenu", {300, 300});
  ASSERT_TRUE(tvtest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_EQ(popup->actions().value(0)->text(), QStringLiteral("Quit"));
  popup->close();
}

// A tray lists each square under its Title (Plasma sorts by it) and keeps a
// user's choices, shown or hidden, by its Id: a square is named after what it
// shows and keyed by it, so a square that comes to show something else is made
// anew under its new key, it and those after it in order.
TEST_F(SniTest, SquaresAreNamedAndKeyedAfterWhatTheyShow) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false});
  QStringList shown{"cpu", "disk", "mem"};
  bool keyed = true;
  tv::StatusItem item(40);
  item.setIdentifier(QStringLiteral("com.x.combined"));
  item.setTitle(QStringLiteral("Accessible"));
  item.setName(QStringLiteral("App"));
  item.setCompactForm({[&] { return int(shown.size()); },
                       [&](int, qreal r) { return paint(QSize(22, 22), r, colour); },
                       {},
                       {},
                       {},
                       // A part without a name of its own goes by the item's.
                       [&](int part) { return shown.value(part) == "mem" ? QString() : "App: " + shown.value(part); },
                       [&](int part) { return keyed ? shown.value(part) : QString(); }});
  presenter->addItem(&item);
  // Id and Title of each square, as the tray reads them.
  auto read = [&] {
    QStringList out;
    for (tv::StatusNotifierItem* sni : presenter->notifierItems(&item)) {
      if (!watcher->registered.contains(sni->serviceName())) return QStringList{"(not yet)"};
      out << host.property(sni->serviceName(), "Id").toString() + " " +
                 host.property(sni->serviceName(), "Title").toString();
    }
    return out;
  };
  const QStringList three{"com.x.combined-cpu App: cpu", "com.x.combined-disk App: disk", "com.x.combined-mem App"};
  ASSERT_TRUE(tvtest::waitFor([&] { return read() == three; })) << read().join('|').toStdString();
  const QString cpu = presenter->notifierItem(&item)->serviceName();

  // disk goes: cpu stays as it was; mem's square is made anew, after cpu's.
  shown = QStringList{"cpu", "mem"};
  item.refresh();
  const QStringList two{"com.x.combined-cpu App: cpu", "com.x.combined-mem App"};
  ASSERT_TRUE(tvtest::waitFor([&] { return read() == two; })) << read().join('|').toStdString();
  EXPECT_EQ(presenter->notifierItem(&item)->serviceName(), cpu);
  EXPECT_EQ(watcher->registered.constLast(), presenter->notifierItems(&item).value(1)->serviceName());

  // A new name reaches the tray as NewTitle.
  const QString mem = presenter->notifierItems(&item).value(1)->serviceName();
  host.listen(mem);
  item.setName(QStringLiteral("App 2"));
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("NewTitle") >= 1; }));
  EXPECT_EQ(host.property(mem, "Title").toString(), QStringLiteral("App 2"));

  // Without keys, squares go by their place.
  keyed = false;
  item.refresh();
  const QStringList placed{"com.x.combined App: cpu", "com.x.combined-1 App 2"};
  ASSERT_TRUE(tvtest::waitFor([&] { return read() == placed; })) << read().join('|').toStdString();
}

// Where a tray shows our squares, their places move when squares come or go:
// the row keeps the end nearer its screen's edge (a tray at the right of a
// panel grows to the left), so a square moves by the tray's pitch for each
// square that came or went between it and that end, and the place it told
// goes with it (a panel hung from it follows). The pitch is the host's
// until two squares told their places. The place used to stay where the
// square had been: about 30 pixels off on Plasma, a label's width on GNOME.
class SniRowTest : public SniTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SniRowTest, APlaceToldMovesWithItsSquareWhenTheRowPacksAnew) {
  tv::TrayHost host_{QStringLiteral("squares"), false, false};
  host_.newItemsFirst = GetParam();
  host_.squarePitch = 25;
  presenter->setTrayHost(host_);
  QStringList keys{"a", "b", "c", "d"};
  tv::StatusItem item(40);
  keyedSquares(item, QStringLiteral("tvtest.row"), keys);
  presenter->addItem(&item);
  const auto service = [&](const QString& key) {
    for (tv::StatusNotifierItem* sni : presenter->notifierItems(&item))
      if (item.compactKey(sni->part()) == key) return sni->serviceName();
    return QString();
  };
  const auto registered = [&] {
    return tvtest::waitFor([&] {
      const QList<tv::StatusNotifierItem*> all = presenter->notifierItems(&item);
      return all.size() == keys.size() && std::all_of(all.begin(), all.end(), [&](tv::StatusNotifierItem* sni) {
               return watcher->registered.contains(sni->serviceName());
             });
    });
  };
  ASSERT_TRUE(registered());
  const auto tell = [&](const QString& key, int x) {
    host.call(service(key), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {x, 12});
    ASSERT_TRUE(tvtest::waitFor([&] { return item.anchorPoint() == QPoint(x, 12) && item.placeKey() == key; }));
  };
  QSignalSpy moved(&item, &tv::StatusItem::placeMoved);
  const int right = int(QGuiApplication::primaryScreen()->geometry().right()) - 100;
  const int left = int(QGuiApplication::primaryScreen()->geometry().left()) + 100;

  // Nothing told of another square yet: the host's pitch.
  tell("b", right);
  keys = QStringList{"a", "b", "d"};
  item.refresh();
  EXPECT_EQ(item.anchorPoint(), QPoint(right + 25, 12));
  EXPECT_EQ(item.placeKey(), "b");
  EXPECT_EQ(moved.size(), 1);
  keys = QStringList{"a", "b", "c", "d"};
  item.refresh();
  ASSERT_TRUE(registered());

  // Two squares told: their pitch.
  tell("c", right + 30);
  const struct {
    const char* what;
    QStringList now;
    int atTheRight;  // where b's place moves, at each end of the screen
    int atTheLeft;
  } changes[] = {
      {"a square after it went", {"a", "b", "d"}, 30, 0},
      {"two after it went", {"a", "b"}, 60, 0},
      {"a square came after it", {"a", "b", "x", "c", "d"}, -30, 0},
      {"a square before it went", {"b", "c", "d"}, 0, -30},
      {"a square came before it", {"x", "a", "b", "c", "d"}, 0, 30},
      {"one came before it and one after it went", {"x", "a", "b", "d"}, 30, 30},
      {"its own square went", {"a", "c", "d"}, 0, 0},
  };
  for (const auto& change : changes) {
    for (const int x : {right, left}) {
      SCOPED_TRACE(std::string(change.what) + (x == right ? ", at the right" : ", at the left"));
      tell("b", x);
      moved.clear();
      keys = change.now;
      item.refresh();
      const int shift = x == right ? change.atTheRight : change.atTheLeft;
      EXPECT_EQ(item.anchorPoint(), QPoint(x + shift, 12));
      EXPECT_EQ(item.frame(), item.frameAround(item.anchorPoint()));
      EXPECT_EQ(moved.size(), shift != 0 ? 1 : 0);
      if (keys.contains("b")) {
        EXPECT_EQ(item.placeKey(), "b");
        EXPECT_EQ(item.compactKey(item.placePart()), "b");
        // The square's own told place, where its menu opens the panel where
        // the pointer is unseen, moved alike (unless the square was made anew).
        for (const tv::StatusNotifierItem* sni : presenter->notifierItems(&item))
          if (item.compactKey(sni->part()) == "b" && !sni->toldAt().isNull()) EXPECT_EQ(sni->toldAt(), item.anchorPoint());
      }
      keys = QStringList{"a", "b", "c", "d"};
      item.refresh();
      ASSERT_TRUE(registered());
    }
  }

  // Squares that would reach past the middle of the screen at the host's
  // pitch do not grow the row: the tray narrows them in place (GNOME's bar
  // at 200 %), and the place stays.
  host_.squarePitch = QGuiApplication::primaryScreen()->geometry().width() / 10.0;
  presenter->setTrayHost(host_);
  keys = QStringList{"a", "b", "c", "d"};
  item.refresh();
  ASSERT_TRUE(registered());
  tell("b", right);
  tell("c", right + 30);
  tell("b", right);
  moved.clear();
  keys = QStringList{"a", "b", "x", "c", "d"};
  item.refresh();
  EXPECT_EQ(item.anchorPoint(), QPoint(right, 12));
  EXPECT_EQ(moved.size(), 0);
  presenter->removeItem(&item);
}

INSTANTIATE_TEST_SUITE_P(NewItemsLastOrFirst, SniRowTest, ::testing::Bool());

// A tray shows one of our menus: the item hears of it (where presses on the
// tray go unheard, that closes its open panel). GNOME's tray asks each square
// it takes in to prepare its menu (AboutToShow on the root) without showing
// it: that is no showing, and a panel open while a module was switched on
// closed as the tray took in the squares made anew (11 of 13 times).
TEST_F(SniTest, OnlyAMenuTheTrayShowsIsTold) {
  tv::StatusItem item(40);
  tv::Menu menu;
  menu.addItem(QStringLiteral("Quit"), nullptr, {});
  item.setMenu(&menu);
  const QString service = present(&item);
  QSignalSpy shown(&item, &tv::StatusItem::menuShown);
  const struct {
    const char* what;
    const char* method;
    QVariantList args;
    bool tells;
  } calls[] = {
      {"prepared (GNOME taking a square in)", "AboutToShow", {0}, false},
      {"a submenu prepared", "AboutToShow", {1}, false},
      {"opened (GNOME, Plasma, LXQt)", "Event",
       {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u}, true},
      {"closed", "Event", {0, QStringLiteral("closed"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u}, false},
      {"shown by a group (GTK's trays: Xfce)", "AboutToShowGroup", {QVariant::fromValue(QList<int>{0})}, true},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.what);
    shown.clear();
    host.call(service, kMenuPath, kMenuIface, call.method, call.args);
    tvtest::settle();
    EXPECT_EQ(shown.size(), call.tells ? 1 : 0);
  }
  presenter->removeItem(&item);
}

tv::DBusMenuLayoutItem layoutOf(const QDBusMessage& reply, uint* revision = nullptr) {
  tv::DBusMenuLayoutItem layout;
  if (reply.arguments().size() < 2) return layout;
  if (revision) *revision = reply.arguments()[0].toUInt();
  reply.arguments()[1].value<QDBusArgument>() >> layout;
  return layout;
}

TEST_F(SniTest, ContextMenuOverDbusmenu) {
  Receiver receiver;
  tv::Menu menu;
  menu.addItem(QStringLiteral("Preferences…"), &receiver, "chosen:", QStringLiteral(","));
  menu.addSeparator();
  menu.addItem(QStringLiteral("Hidden_one"), &receiver, "chosen:")->setHidden(true);
  tv::MenuItem* help = menu.addItem(QStringLiteral("Help"), nullptr, {});
  auto* sub = new tv::Menu;
  sub->addItem(QStringLiteral("Credits"), &receiver, "chosen:");
  sub->addItem(QStringLiteral("Off"), &receiver, "chosen:")->setEnabled(false);
  help->setSubmenu(sub);
  tv::MenuItem* quit = menu.addItem(QStringLiteral("Quit Tally Vane"), &receiver, "chosen:", QStringLiteral("q"));
  quit->setState(tv::MenuItem::OnState);

  tv::StatusItem item(40);
  item.setMenu(&menu);
  const QString service = present(&item);
  host.listen(service);

  uint revision = 0;
  const tv::DBusMenuLayoutItem root =
      layoutOf(host.call(service, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()}), &revision);
  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.properties.value("children-display").toString(), QStringLiteral("submenu"));
  ASSERT_EQ(root.children.size(), 5);
  const auto& c = root.children;
  EXPECT_EQ(c[0].properties.value("label").toString(), QStringLiteral("Preferences…"));
  QList<QStringList> keys;
  c[0].properties.value("shortcut").value<QDBusArgument>() >> keys;
  EXPECT_EQ(keys, (QList<QStringList>{{"Control", ","}}));
  EXPECT_EQ(c[1].properties.value("type").toString(), QStringLiteral("separator"));
  EXPECT_EQ(c[2].properties.value("visible"), QVariant(false));
  EXPECT_EQ(c[2].properties.value("label").toString(), QStringLiteral("Hidden__one"));
  EXPECT_EQ(c[3].properties.value("children-display").toString(), QStringLiteral("submenu"));
  ASSERT_EQ(c[3].children.size(), 2);
  EXPECT_EQ(c[3].children[0].properties.value("label").toString(), QStringLiteral("Credits"));
  EXPECT_EQ(c[3].children[1].properties.value("enabled"), QVariant(false));
  EXPECT_EQ(c[4].properties.value("toggle-type").toString(), QStringLiteral("checkmark"));
  EXPECT_EQ(c[4].properties.value("toggle-state").toInt(), 1);
  // Ids are distinct and name the items.
  QSet<int> ids{c[0].id, c[1].id, c[2].id, c[3].id, c[4].id, c[3].children[0].id, c[3].children[1].id};
  EXPECT_EQ(ids.size(), 7);
  EXPECT_FALSE(ids.contains(0));

  // A depth of 0 gives the node without children; a submenu can be asked for alone.
  EXPECT_TRUE(
      layoutOf(host.call(service, kMenuPath, kMenuIface, "GetLayout", {0, 0, QStringList()})).children.isEmpty());
  const tv::DBusMenuLayoutItem helpOnly =
      layoutOf(host.call(service, kMenuPath, kMenuIface, "GetLayout", {c[3].id, -1, QStringList{"label"}}));
  EXPECT_EQ(helpOnly.children.size(), 2);
  EXPECT_EQ(helpOnly.children[0].properties.keys(), QStringList{"label"});
  EXPECT_EQ(host.call(service, kMenuPath, kMenuIface, "GetLayout", {9999, -1, QStringList()}).type(),
            QDBusMessage::ErrorMessage);
  const QDBusMessage prop =
      host.call(service, kMenuPath, kMenuIface, "GetProperty", {c[4].id, QStringLiteral("label")});
  EXPECT_EQ(prop.arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("Quit Tally Vane"));

  // "clicked" chooses the item; a disabled one stays silent.
  host.call(service, kMenuPath, kMenuIface, "Event",
            {c[3].children[0].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  host.call(service, kMenuPath, kMenuIface, "Event",
            {c[3].children[1].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  host.call(service, kMenuPath, kMenuIface, "Event",
            {c[4].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  ASSERT_TRUE(tvtest::waitFor([&] { return receiver.titles.size() == 2; }));
  tvtest::spin(20);
  EXPECT_EQ(receiver.titles, (QStringList{"Credits", "Quit Tally Vane"}));

  // Property changes come as ItemsPropertiesUpdated, structure changes as LayoutUpdated.
  quit->setTitle(QStringLiteral("Quit"));
  quit->setState(tv::MenuItem::OffState);
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("ItemsPropertiesUpdated") == 1; }));
  const QVariantList update = host.menuSignals.constLast();
  EXPECT_EQ(update.value(1).toInt(), c[4].id);
  EXPECT_EQ(update.value(2).toMap().value("label").toString(), QStringLiteral("Quit"));
  EXPECT_EQ(update.value(4).toStringList(), (QStringList{"toggle-state", "toggle-type"}));

  sub->addItem(QStringLiteral("New"), nullptr, {});
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("LayoutUpdated") == 1; }));
  EXPECT_GT(host.menuSignals.constLast().value(1).toUInt(), revision);
  EXPECT_EQ(host.menuSignals.constLast().value(2).toInt(), c[3].id);

  // AboutToShow lets the owner rebuild the menu first, and says whether it did.
  QObject::connect(&menu, &tv::Menu::aboutToShow, &menu, [&] { menu.addItem(QStringLiteral("Late"), nullptr, {}); });
  const QDBusMessage shown = host.call(service, kMenuPath, kMenuIface, "AboutToShow", {0});
  EXPECT_EQ(shown.arguments().value(0).toBool(), true);
  EXPECT_EQ(layoutOf(host.call(service, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()})).children.size(),
            6);
}

// A tray draws a menu's picture at a size of its own (Plasma at 200 % drew
// one at 16 pixels and doubled it): a theme's icon also goes by its name,
// which the tray looks up and draws at its scale. Every picture is drawn at
// the application's scale.
TEST_F(SniTest, AMenuIconOfTheThemeGoesByItsName) {
  const tvtest::ScopedIconTheme theme(
      {{"tvtest-monitor", "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
                          "<rect width='48' height='48' fill='#2060c0'/></svg>"}});
  const QIcon themed = QIcon::fromTheme(QStringLiteral("tvtest-monitor"));
  ASSERT_FALSE(themed.isNull());
  QPixmap picture(64, 64);
  picture.fill(Qt::red);
  tv::Menu menu;
  menu.addItem(QStringLiteral("Open System Monitor..."), nullptr, {})->setImage(themed);
  menu.addItem(QStringLiteral("Open Thing..."), nullptr, {})->setImage(QIcon(picture));
  tv::StatusItem item(40);
  item.setMenu(&menu);
  const QString service = present(&item);
  const tv::DBusMenuLayoutItem root =
      layoutOf(host.call(service, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()}));
  ASSERT_EQ(root.children.size(), 2);
  const int side = qRound(16 * qApp->devicePixelRatio());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QVariantMap p = root.children[i].properties;
    EXPECT_EQ(p.value("icon-name").toString(), i == 0 ? QStringLiteral("tvtest-monitor") : QString());
    // The picture stays for hosts that read only pictures.
    const QImage png = QImage::fromData(p.value("icon-data").toByteArray(), "PNG");
    EXPECT_EQ(png.size(), QSize(side, side));
    EXPECT_EQ(png.pixelColor(side / 2, side / 2), i == 0 ? QColor(0x2060c0) : QColor(Qt::red));
  }
}

// A tray host that shows the menu itself and reads it one level at a time:
// a submenu's entries are read when the menu says its layout changed, or
// else when the submenu opens, and then they arrive while it shows.
class OneLevelHost : public QObject {
  Q_OBJECT
 public:
  OneLevelHost(const QDBusConnection& bus, const QString& service) : bus_(bus), service_(service) {
    bus_.connect(service_, kMenuPath, kMenuIface, QStringLiteral("LayoutUpdated"), this, SLOT(layoutUpdated(uint, int)));
    bus_.interface()->isServiceRegistered(service_);  // the match rule is in place once answered
    read(0);
  }
  QMenu root;
  QHash<int, QPointer<QMenu>> submenus;
  QHash<int, QPointer<QAction>> actions;

 private slots:
  void layoutUpdated(uint, int parent) { read(parent); }

 private:
  void read(int id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, kMenuPath, kMenuIface, QStringLiteral("GetLayout"));
    call << id << 1 << QStringList();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, watcher] {
      watcher->deleteLater();
      fill(id, layoutOf(watcher->reply()));
    });
  }
  void fill(int id, const tv::DBusMenuLayoutItem& node) {
    QMenu* menu = id == 0 ? &root : submenus.value(id).data();
    if (!menu || !menu->actions().isEmpty()) return;  // read once: enough here
    for (const tv::DBusMenuLayoutItem& child : node.children) {
      QAction* action = menu->addAction(child.properties.value(QStringLiteral("label")).toString());
      actions.insert(child.id, action);
      if (child.properties.value(QStringLiteral("children-display")).toString() != QLatin1String("submenu")) continue;
      auto* sub = new QMenu(menu);
      action->setMenu(sub);
      submenus.insert(child.id, sub);
      const int childId = child.id;
      connect(sub, &QMenu::aboutToShow, this, [this, sub, childId] {
        if (sub->actions().isEmpty()) read(childId);
      });
    }
  }
  QDBusConnection bus_;
  QString service_;
};

// Such a host places a submenu by the size it has when it opens: read only
// then, the Help submenu opened empty beside a menu near the screen's right
// edge and grew past it. Read before, it opens where it fits.
TEST_F(SniTest, ASubmenuOpensWithinTheScreenOnAHostThatReadsOneLevelAtATime) {
  tv::Menu menu;
  menu.addItem(QStringLiteral("Preferences…"), nullptr, {});
  tv::MenuItem* help = menu.addItem(QStringLiteral("Help"), nullptr, {});
  auto* sub = new tv::Menu;
  for (const char* title : {"Tally Vane Help", "What's New in This Version of the Application", "Credits"})
    sub->addItem(QString::fromUtf8(title), nullptr, {});
  help->setSubmenu(sub);
  menu.addItem(QStringLiteral("Quit Tally Vane"), nullptr, {});
  tv::StatusItem item(40);
  item.setMenu(&menu);
  const QString service = present(&item);

  OneLevelHost tray(host.connection(), service);
  ASSERT_TRUE(tvtest::waitFor([&] { return tray.root.actions().size() == 3; }));
  const int helpId = tray.submenus.keys().value(0);
  ASSERT_TRUE(tray.submenus.value(helpId));
  QMenu* shownHelp = tray.submenus.value(helpId);
  // Read before anyone opens it.
  ASSERT_TRUE(tvtest::waitFor([&] { return shownHelp->actions().size() == 3; }));
  // Room beside the menu for an empty submenu, not for this one.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  tray.root.popup(QPoint(screen.right() - tray.root.sizeHint().width() - 40, screen.top() + 40));
  ASSERT_TRUE(tvtest::waitFor([&] { return tray.root.isVisible(); }));
  tray.root.setActiveAction(tray.actions.value(helpId));
  ASSERT_TRUE(tvtest::waitFor([&] { return shownHelp->isVisible(); }));
  EXPECT_TRUE(screen.contains(shownHelp->geometry()))
      << shownHelp->geometry().x() << "," << shownHelp->geometry().y() << " " << shownHelp->width() << "x"
      << shownHelp->height() << " on a screen of " << screen.width() << "x" << screen.height();
  EXPECT_LE(shownHelp->geometry().right(), tray.root.geometry().left() + 8) << "opened to the left of the menu";
  tray.root.close();
}

// Xfce's tray writes its list of known items for every new item, and a write
// overlapping the one before puts the older list back: of items it takes in
// one burst only the first shows. So items are announced one at a time, the
// next once the tray has read the last and a moment after; a tray that never
// reads gets them all the same, a time limit apart.
TEST_F(SniTest, ItemsAreAnnouncedOneAtATimeOnceTheTrayHasReadTheLast) {
  for (const bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "a tray that reads" : "a tray that never reads");
    QSignalSpy seen(presenter.get(), &tv::SniPresenter::watcherAvailableChanged);
    watcher.reset();
    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    watcher->readsItems = reads;
    // Once the presenter has seen this watcher come, it announces only what is new.
    const auto came = [&] {
      for (const QList<QVariant>& s : std::as_const(seen))
        if (s.value(0).toBool()) return true;
      return false;
    };
    ASSERT_TRUE(tvtest::waitFor(came));
    // Where the tray reads, only its reads move the line on.
    presenter->setAnnounceLimit(reads ? 10 * tvtest::kPatienceMs : tv::SniPresenter::AnnounceLimitMs);
    std::vector<std::unique_ptr<tv::StatusItem>> items;
    QStringList services;
    const qint64 added = watcher->clock.elapsed();
    for (int i = 0; i < 3; ++i) {
      items.push_back(std::make_unique<tv::StatusItem>(30));
      presenter->addItem(items.back().get());
      services << presenter->notifierItem(items.back().get())->serviceName();
    }
    ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == 3; }));
    EXPECT_EQ(watcher->registered, services);

    auto at = [&](const QString& what, const QString& service) { return watcher->msOf(what, service); };
    // Lower bounds only, from what the presenter waited after: a busy machine
    // makes each step later, never sooner. Coarse timers may fire up to 5%
    // early. The pause starts after the read, which the watcher sends; the
    // limit of the i-th starts no sooner than i limits after the items came.
    for (int i = 1; i < 3; ++i) {
      ASSERT_GE(at("register", services[i]), 0);
      if (reads) {
        ASSERT_GE(at("read", services[i - 1]), 0);
        EXPECT_GE(at("register", services[i]) - at("read", services[i - 1]),
                  tv::SniPresenter::AnnouncePauseMs * 95 / 100)
            << i;
      } else {
        EXPECT_GE(at("register", services[i]) - added, i * tv::SniPresenter::AnnounceLimitMs * 95 / 100) << i;
      }
    }
    for (const auto& item : items) presenter->removeItem(item.get());
  }
}

// GNOME's host drops an item when a New* signal of it arrives while it takes
// the item in. Squares tell a change of their tool tip only: one square's new
// pixels are no news for the others.
TEST_F(SniTest, ASquareTellsANewToolTipOnlyWhenItsOwnChanged) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false});
  QStringList tips{"cpu 5%", "mem 40%"};
  QColor cpu = Qt::red;
  tv::StatusItem item(40);
  item.setCompactForm({[] { return 2; },
                       [&](int part, qreal r) { return paint(QSize(22, 22), r, part == 0 ? cpu : colour); },
                       {},
                       [&](int part) { return tips.value(part); },
                       {},
                       {},
                       {}});
  presenter->addItem(&item);
  const QList<tv::StatusNotifierItem*> squares = presenter->notifierItems(&item);
  ASSERT_EQ(squares.size(), 2);
  tvtest::FakeHost second;  // hears the second square, `host` the first
  host.listen(squares[0]->serviceName());
  second.listen(squares[1]->serviceName());
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == 2; }));
  tvtest::settle();
  auto told = [&](int part, const char* what) { return (part == 0 ? host : second).count(what); };

  cpu = Qt::blue;
  item.refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return told(0, "NewIcon") == 1; }));
  tips[0] = QStringLiteral("cpu 7%");
  item.refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return told(0, "NewToolTip") == 1; }));
  tvtest::settle();
  EXPECT_EQ(told(0, "NewToolTip"), 1);
  EXPECT_EQ(told(1, "NewToolTip"), 0);
  EXPECT_EQ(told(1, "NewIcon"), 0);
  tv::SniToolTip tip;
  host.property(squares[0]->serviceName(), "ToolTip").value<QDBusArgument>() >> tip;
  EXPECT_EQ(tip.description, "cpu 7%");
}

// GNOME's host caches what it reads of an item and can read back only what its
// cache holds: a property missing from what it read first fails, with an error
// in the shell's log, each time it reads it again (the accessible descriptions
// on every NewIcon). Each property it reads answers, alone and with the rest,
// with the type its cache expects.
TEST_F(SniTest, AnItemAnswersEveryPropertyGnomesHostReads) {
  tv::StatusItem item(40);
  item.setRenderer([&](qreal r) { return paint(QSize(40, 22), r, colour); });
  item.setName(QStringLiteral("CPU · Tally Vane"));
  const QString service = present(&item);
  struct Property {
    const char* name;
    const char* type;
  };
  const Property read[] = {{"Category", "s"},           {"Id", "s"},
                           {"Title", "s"},              {"Status", "s"},
                           {"WindowId", "i"},           {"IconThemePath", "s"},
                           {"Menu", "o"},               {"ItemIsMenu", "b"},
                           {"IconName", "s"},           {"IconPixmap", "a(iiay)"},
                           {"OverlayIconName", "s"},    {"OverlayIconPixmap", "a(iiay)"},
                           {"AttentionIconName", "s"},  {"AttentionIconPixmap", "a(iiay)"},
                           {"AttentionMovieName", "s"}, {"XAyatanaLabel", "s"},
                           {"XAyatanaLabelGuide", "s"}, {"XAyatanaOrderingIndex", "u"},
                           {"IconAccessibleDesc", "s"}, {"AttentionAccessibleDesc", "s"},
                           {"ToolTip", "(sa(iiay)ss)"}};
  const QVariantMap all = host.allProperties(service);
  const QString xml = host.call(service, QStringLiteral("/StatusNotifierItem"),
                                QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect")
                          .arguments()
                          .value(0)
                          .toString();
  auto typeOf = [](const QVariant& v) {
    return v.canConvert<QDBusArgument>() ? v.value<QDBusArgument>().currentSignature()
                                         : QString::fromLatin1(QDBusMetaType::typeToSignature(v.metaType()));
  };
  for (const Property& p : read) {
    SCOPED_TRACE(p.name);
    const QString name = QString::fromLatin1(p.name);
    const QDBusMessage alone = host.call(service, QStringLiteral("/StatusNotifierItem"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), "Get",
                                         {QStringLiteral("org.kde.StatusNotifierItem"), name});
    ASSERT_EQ(alone.type(), QDBusMessage::ReplyMessage) << alone.errorMessage().toStdString();
    EXPECT_EQ(typeOf(alone.arguments().value(0).value<QDBusVariant>().variant()), QString::fromLatin1(p.type));
    ASSERT_TRUE(all.contains(name));
    EXPECT_EQ(typeOf(all.value(name)), QString::fromLatin1(p.type));
    EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\"").arg(name, p.type)));
  }
  // The square's name is what a screen reader says for it; a new name reaches
  // the host's copy, which GNOME's host reads again only on NewIcon.
  EXPECT_EQ(all.value("IconAccessibleDesc").toString(), QStringLiteral("CPU · Tally Vane"));
  EXPECT_EQ(all.value("AttentionAccessibleDesc").toString(), QStringLiteral("CPU · Tally Vane"));
  tvtest::ForgetfulHost gnome(host.connection());
  gnome.takeIn(service);
  ASSERT_TRUE(tvtest::waitFor([&] { return gnome.answered == 2; }));
  item.setName(QStringLiteral("Disk · Tally Vane"));
  EXPECT_TRUE(tvtest::waitFor([&] {
    return gnome.copy.value("IconAccessibleDesc").toString() == QStringLiteral("Disk · Tally Vane") &&
           gnome.copy.value("AttentionAccessibleDesc").toString() == QStringLiteral("Disk · Tally Vane");
  }));
}

// GNOME's host, hearing of an item's bus name only after it read the item,
// forgets the item's Id and Menu and fails to read them back: the square shows
// and never answers a click, while the item stays registered. Read alone, the
// Id comes with both told again ahead of the answer, and the host's copy is whole.
TEST_F(SniTest, AHostThatForgetsIdAndMenuAfterTakingTheItemInHasThemAgain) {
  tv::StatusItem item(40);
  item.setIdentifier(QStringLiteral("com.brantholm.vkmNET"));
  const QString service = present(&item);
  tvtest::ForgetfulHost gnome(host.connection());
  gnome.takeIn(service);
  ASSERT_TRUE(tvtest::waitFor([&] { return gnome.answered == 2; }));
  EXPECT_EQ(gnome.failed, 0);
  EXPECT_TRUE(gnome.isReady());
  EXPECT_EQ(gnome.copy.value("Id").toString(), QStringLiteral("com.brantholm.vkmNET"));
  EXPECT_EQ(gnome.copy.value("Menu").value<QDBusObjectPath>().path(), kMenuPath);
  // A tray reading every property at once is told nothing more.
  host.listen(service);
  for (int i = 0; i < 3; ++i) host.allProperties(service);
  tvtest::settle();
  EXPECT_EQ(host.count("PropertiesChanged"), 0);
}

// A host may list an item and never read it (the item then never shows): it
// is made anew, a new bus name under the same id, a few times at most, each
// time waiting twice as long; once read it stays. One the watcher does not
// list is left alone.
TEST_F(SniTest, AnItemTheTrayListsButNeverReadsIsMadeAnewAFewTimes) {
  struct Case {
    const char* what;
    int unreadRegistrations;  // -1: reads none
    bool lists;
    int registrations;
  };
  const Case cases[] = {
      {"never read", -1, true, 1 + tv::SniPresenter::MaxTimesMadeAnew},
      {"read once made anew", 1, true, 2},
      {"neither listed nor read", -1, false, 1},
  };
  constexpr int limit = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::LogCapture log;
    watcher.reset();
    watcher = std::make_unique<tvtest::FakeWatcher>();
    watcher->readsItems = c.unreadRegistrations != 0;
    watcher->unreadRegistrations = c.unreadRegistrations < 0 ? 1 << 20 : c.unreadRegistrations;
    ASSERT_TRUE(watcher->heardOf());
    presenter = std::make_unique<tv::SniPresenter>();
    presenter->setTrayHost(tvtest::wideTray());
    presenter->setUnreadLimit(limit);
    watcher->listsItems = c.lists;
    tv::StatusItem item(40);
    item.setIdentifier(QStringLiteral("com.brantholm.vkmCPU"));
    const qint64 added = watcher->clock.elapsed();
    presenter->addItem(&item);
    // Where the tray reads the item made anew, nothing but its read ends
    // that one's wait, however slow the tray.
    if (c.unreadRegistrations > 0) presenter->setUnreadLimit(10 * tvtest::kPatienceMs);
    const QString first = presenter->notifierItem(&item)->serviceName();
    ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == c.registrations; }));
    // Then nothing more can come: the last is left as it is, or read (its
    // wait ends), or its wait passed while the watcher did not list it.
    if (c.unreadRegistrations < 0 && c.lists) {
      ASSERT_TRUE(tvtest::waitFor([&] { return log.contains(QStringLiteral("never reads")); }));
    } else if (c.lists) {
      ASSERT_TRUE(tvtest::waitFor([&] { return presenter->notifierItem(&item)->wasRead(); }));
    } else {
      tvtest::spin(4 * limit);
    }
    tvtest::settle();
    ASSERT_EQ(watcher->registered.size(), c.registrations);
    // A new bus name each time, the same id; the one before it gone.
    EXPECT_EQ(watcher->registered.value(0), first);
    EXPECT_EQ(QSet<QString>(watcher->registered.begin(), watcher->registered.end()).size(), c.registrations);
    EXPECT_EQ(watcher->registered.constLast(), presenter->notifierItem(&item)->serviceName());
    EXPECT_EQ(host.property(watcher->registered.constLast(), "Id").toString(), QStringLiteral("com.brantholm.vkmCPU"));
    for (qsizetype i = 0; i + 1 < watcher->registered.size(); ++i)
      EXPECT_TRUE(tvtest::waitFor([&] { return !host.hasOwner(watcher->registered[i]); })) << i;
    // Each wait twice the one before: the n-th registration comes no sooner
    // than the waits before it added up after the item was added (coarse
    // timers fire up to 5% early; a busy machine only makes it later).
    qint64 waits = 0;
    int n = 0;
    for (const auto& e : std::as_const(watcher->events)) {
      if (e.what != QStringLiteral("register")) continue;
      if (n > 0) waits += qint64(limit) << (n - 1);
      EXPECT_GE(e.ms - added, waits * 95 / 100) << n;
      ++n;
    }
    presenter->removeItem(&item);
  }
}

// Squares are made anew in order: one made anew makes anew those after it.
// A tray that lists squares and never reads them sees each made anew a few
// times at most, whatever happens to the others.
TEST_F(SniTest, ASquareTheTrayNeverReadsIsMadeAnewAFewTimesAtMostWhateverHappensToTheOthers) {
  tvtest::LogCapture log;
  watcher->readsItems = false;
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false});
  presenter->setUnreadLimit(100);
  presenter->setAnnounceLimit(20);
  const QStringList keys{"cpu", "disk", "mem", "net"};
  tv::StatusItem squares(60);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  presenter->addItem(&squares);
  const qsizetype most = keys.size() * (1 + tv::SniPresenter::MaxTimesMadeAnew);
  // Each square ends left as it is; before, the squares after one made anew
  // started counting again, and were made anew many times more.
  auto leftAsTheyAre = [&] {
    qsizetype n = 0;
    for (const QString& line : log.lines()) n += line.contains(QStringLiteral("never reads"));
    return n;
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return leftAsTheyAre() == keys.size() || watcher->registered.size() > most; }))
      << watcher->registered.size() << " registrations";
  tvtest::settle();
  EXPECT_LE(watcher->registered.size(), most);
  EXPECT_EQ(leftAsTheyAre(), keys.size());
  // Each square made anew that many times (so each registered that many
  // times and one), the tray listing the last of each.
  for (tv::StatusNotifierItem* sni : presenter->notifierItems(&squares)) {
    EXPECT_EQ(sni->timesMadeAnew(), tv::SniPresenter::MaxTimesMadeAnew) << sni->id().toStdString();
    EXPECT_TRUE(watcher->registeredItems().contains(sni->serviceName())) << sni->id().toStdString();
  }
  presenter->removeItem(&squares);
}

// Items made in one go (the modules loading at start) register once each, in
// their order: none registers ahead of the others and is then made anew.
TEST_F(SniTest, ItemsMadeInOneGoRegisterOnceInTheirOrder) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false, false, true});
  QStringList keys{"cpu"};
  tv::StatusItem squares(60);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  presenter->addItem(&squares);
  keys = QStringList{"cpu", "disk", "mem"};
  squares.refresh();
  auto ids = [&] {
    QStringList out;
    for (const QString& service : std::as_const(watcher->registered))
      for (tv::StatusNotifierItem* sni : presenter->notifierItems(&squares))
        if (sni->serviceName() == service) out << sni->id();
    return out;
  };
  // On a tray that puts new items first, the last square registers first.
  const QStringList expected{"combined-mem", "combined-disk", "combined-cpu"};
  ASSERT_TRUE(tvtest::waitFor([&] { return ids() == expected; })) << ids().join(u' ').toStdString();
  EXPECT_EQ(watcher->registered.size(), 3);
  presenter->removeItem(&squares);
}

// GNOME's host lets an item go twice, and logs an error, when it sees the
// item's bus name and its connection go together, and logs a cancelled update
// when the name goes right after a change was told. A removed item tells
// nothing more, its name goes a moment later, it answers until the host has
// let it go, then its connection closes; quitting waits for that, a moment at
// most.
TEST_F(SniTest, AnItemsConnectionOutlivesItsNameUntilTheTrayLetItGo) {
  // The tray alone ends the wait here, however long it takes.
  presenter->setRetireLimit(4 * tvtest::kPatienceMs);
  tv::StatusItem a(40), b(40);
  const QString sa = present(&a);
  const QString sb = present(&b);
  ASSERT_TRUE(tvtest::waitFor(
      [&] { return presenter->notifierItem(&a)->wasRead() && presenter->notifierItem(&b)->wasRead(); }));
  // Which came first by the events' order: two can fall in one millisecond.
  auto seq = [&](const QString& what, const QString& service) { return watcher->sequenceOf(what, service); };
  auto at = [&](const QString& what, const QString& service) { return watcher->msOf(what, service); };
  const QString connectionA = watcher->senders.value(0);
  host.listen(sa);
  const qint64 removed = watcher->clock.elapsed();
  presenter->removeItem(&a);
  // Nothing more is told; the name goes a moment later, so the tray is done
  // with what it was told before.
  a.setTitle(QStringLiteral("Changed"));
  ASSERT_TRUE(tvtest::waitFor([&] { return seq("gone", sa) >= 0; }));
  EXPECT_GE(at("gone", sa) - removed, tv::StatusNotifierItem::QuietMs * 95 / 100);
  EXPECT_EQ(host.count("NewTitle"), 0);
  // What the tray still asks after the name went is answered.
  EXPECT_EQ(host.call(connectionA, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                      "Get", {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")})
                .type(),
            QDBusMessage::ReplyMessage);
  EXPECT_LT(seq("connection gone", sa), 0);
  watcher->letGo(sa);
  ASSERT_TRUE(tvtest::waitFor([&] { return seq("connection gone", sa) >= 0; }));
  EXPECT_LT(seq("let go", sa), seq("connection gone", sa));

  // Quitting waits for the tray to let go, and no longer: with a limit far
  // beyond any delay, its end is the tray's letting go.
  watcher->letGoAfterMs = 200;
  const std::optional<qint64> took = leaveTray();
  ASSERT_TRUE(took);
  EXPECT_GE(seq("let go", sb), 0) << "left before the tray let the item go";
  EXPECT_LT(*took, kLeaveLimitMs / 2);
  EXPECT_FALSE(host.hasOwner(sb));
  presenter.reset();
  ASSERT_TRUE(tvtest::waitFor([&] { return seq("connection gone", sb) >= 0; }));
  EXPECT_LT(seq("let go", sb), seq("connection gone", sb));
}

// A quit by a termination signal (a logout, a kill) leaves the tray as the
// Quit item does: it waits for the tray to let go of what it read. A tray
// that went meanwhile holds nothing, and is not waited for.
TEST_F(SniTest, AQuitOnASignalLeavesTheTrayAsTheQuitItemDoes) {
  for (const bool trayGoes : {false, true}) {
    SCOPED_TRACE(trayGoes ? "the tray went" : "the tray is there");
    if (!watcher) watcher = std::make_unique<tvtest::FakeWatcher>();
    presenter = std::make_unique<tv::SniPresenter>();
    // The watcher's owner is known before the quit asks after it.
    ASSERT_TRUE(tvtest::waitFor([] { return tv::SniPresenter::watcherAvailable(); }));
    presenter->setTrayHost(tvtest::wideTray());
    presenter->setUnreadLimit(10 * tvtest::kPatienceMs);
    tv::StatusItem item(40);
    const QString service = present(&item);
    ASSERT_TRUE(tvtest::waitFor([&] { return presenter->notifierItem(&item)->wasRead(); }));
    if (trayGoes) {
      QSignalSpy went(presenter.get(), &tv::SniPresenter::watcherAvailableChanged);
      watcher.reset();
      ASSERT_TRUE(tvtest::waitFor([&] { return !went.isEmpty(); }));
    } else {
      watcher->letGoAfterMs = 100;
    }
    tv::process::setTerminationRequested(true);
    const auto cleared = qScopeGuard([] { tv::process::setTerminationRequested(false); });
    const std::optional<qint64> took = leaveTray();
    ASSERT_TRUE(took);
    if (!trayGoes) {
      EXPECT_GE(watcher->sequenceOf("let go", service), 0) << "left before the tray let the item go";
    }
    EXPECT_LT(*took, kLeaveLimitMs / 2);
    presenter->removeItem(&item);
    presenter.reset();
  }
}

// A leaving item (its module switched off, or the application quitting)
// answers the tray's reads until the tray lets it go, and nothing else: a
// click on it would open the panel or the menu of something that is going.
TEST_F(SniTest, ALeavingItemAnswersReadsAndNothingElse) {
  // The tray never lets it go: it stays until its limit, far beyond the test.
  presenter->setRetireLimit(4 * tvtest::kPatienceMs);
  tv::StatusItem leaving(40), staying(40);
  Receiver receiver;
  tv::Menu menu;
  menu.addItem(QStringLiteral("Quit"), &receiver, "chosen:");
  leaving.setMenu(&menu);
  present(&leaving);
  const QString kept = present(&staying);
  QStringList calls;
  for (tv::StatusItem* item : {&leaving, &staying}) {
    const QString name = item == &leaving ? QStringLiteral("leaving") : QStringLiteral("staying");
    item->setClickHandler([&calls, name](const QPoint&) { calls << name + " click"; });
    item->setMenuHandler([&calls, name](const QPoint&) { calls << name + " menu"; });
  }
  QObject::connect(&leaving, &tv::StatusItem::scrolled, &leaving, [&] { calls << QStringLiteral("leaving scroll"); });
  // Its connection, which outlives its name.
  const QString connection = watcher->senders.value(0);
  // One the tray read stays on the bus while it leaves.
  ASSERT_TRUE(tvtest::waitFor([&] { return presenter->notifierItem(&leaving)->wasRead(); }));
  const int quit = layoutOf(host.call(connection, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()}))
                       .children.value(0)
                       .id;
  ASSERT_GT(quit, 0);
  // A change told just before it leaves: the host reads the menu after.
  menu.addItem(QStringLiteral("Late"), nullptr, {});
  presenter->removeItem(&leaving);
  const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
  const QString path = QStringLiteral("/StatusNotifierItem");
  EXPECT_FALSE(host.property(connection, QStringLiteral("Id")).toString().isEmpty());
  // Its menu answers too (GNOME's host logs each read of a path that is
  // gone), empty: nothing of it can be chosen any more.
  const QDBusMessage layout = host.call(connection, kMenuPath, kMenuIface, "GetLayout", {0, -1, QStringList()});
  ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
  EXPECT_TRUE(layoutOf(layout).children.isEmpty());
  EXPECT_EQ(host.call(connection, kMenuPath, kMenuIface, "AboutToShow", {0}).type(), QDBusMessage::ReplyMessage);
  host.call(connection, kMenuPath, kMenuIface, "Event",
            {quit, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  EXPECT_EQ(host.call(connection, path, iface, "Activate", {10, 10}).type(), QDBusMessage::ReplyMessage);
  host.call(connection, path, iface, "SecondaryActivate", {10, 10});
  host.call(connection, path, iface, "ContextMenu", {10, 10});
  host.call(connection, path, iface, "Scroll", {120, QStringLiteral("vertical")});
  // The item that stays answers a click made after all those.
  host.call(kept, path, iface, "Activate", {20, 20});
  ASSERT_TRUE(tvtest::waitFor([&] { return calls.contains(QStringLiteral("staying click")); }));
  EXPECT_EQ(calls.join(u", ").toStdString(), "staying click");
  EXPECT_TRUE(receiver.titles.isEmpty());
}

// A host that dropped a live item (failing to take it in) gets it again, a
// few times at most.
TEST_F(SniTest, AnItemTheTrayDroppedRegistersAgain) {
  tv::StatusItem item(40);
  const QString service = present(&item);
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.count(service) == 1; }));
  for (int again = 1; again <= tv::StatusNotifierItem::MaxRegistrationsAgain; ++again) {
    watcher->drop(service);
    ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.count(service) == 1 + again; })) << again;
  }
  watcher->drop(service);
  tvtest::spin(3 * tv::SniPresenter::RegisterAgainMs);
  EXPECT_EQ(watcher->registered.count(service), 1 + tv::StatusNotifierItem::MaxRegistrationsAgain);
  // Another item's drop, or an unknown name, changes nothing for it.
  watcher->drop(QStringLiteral("org.kde.StatusNotifierItem-1-1/StatusNotifierItem"));
  tvtest::spin(3 * tv::SniPresenter::RegisterAgainMs);
  EXPECT_EQ(watcher->registered.count(service), 1 + tv::StatusNotifierItem::MaxRegistrationsAgain);
}

// A tray places an item as it registers (GNOME's at the left end, others at
// the right), so one that registers again would leave its place: the items
// registered after it are made anew after it, and the tray's order is as before.
TEST_F(SniTest, AnItemTheTrayDroppedComesBackInItsPlace) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false});
  const QStringList keys{"cpu", "disk", "mem"};
  tv::StatusItem squares(60), last(30);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  last.setIdentifier(QStringLiteral("battery"));
  presenter->addItem(&squares);
  presenter->addItem(&last);
  // The tray's items by their ids, whatever bus names they have now.
  auto ids = [&](const QStringList& services) {
    QStringList out;
    for (const QString& service : services)
      for (tv::StatusItem* item : {&squares, &last})
        for (tv::StatusNotifierItem* sni : presenter->notifierItems(item))
          if (sni->serviceName() == service) out << sni->id();
    return out;
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == 4; }));
  const QStringList order = ids(watcher->shown(false));
  ASSERT_EQ(order.size(), 4);
  for (const bool newFirst : {true, false}) {
    SCOPED_TRACE(newFirst ? "new items at the left end" : "new items at the right end");
    QStringList expected = order;
    if (newFirst) std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(ids(watcher->shown(newFirst)), expected);
  }
  // The second square is dropped and registers again.
  const QString second = presenter->notifierItems(&squares).value(1)->serviceName();
  watcher->drop(second);
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.count(second) == 2; }));
  for (const bool newFirst : {true, false}) {
    SCOPED_TRACE(newFirst ? "new items at the left end" : "new items at the right end");
    QStringList expected = order;
    if (newFirst) std::reverse(expected.begin(), expected.end());
    EXPECT_TRUE(tvtest::waitFor([&] { return ids(watcher->shown(newFirst)) == expected; }))
        << ids(watcher->shown(newFirst)).join(u' ').toStdString();
  }
  // Those before it kept their bus names: the tray never lost them.
  EXPECT_EQ(watcher->registered.count(presenter->notifierItems(&squares).value(0)->serviceName()), 1);
  presenter->removeItem(&squares);
  presenter->removeItem(&last);
}

// A tray places each item as it registers: one that puts new items first
// (GNOME's) at the left end, others at the right. On either, an item's squares
// read in the item's order, from the start, as squares come, go and move, and
// when the tray dropped one; items among themselves go where the tray puts new
// ones (on the first kind the newest on the left, as on the strip).
class SniOrderTest : public SniTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SniOrderTest, AnItemsSquaresReadInItsOrder) {
  const bool newFirst = GetParam();
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false, false, newFirst});
  QStringList keys{"cpu"};
  tv::StatusItem squares(60), other(30);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  other.setIdentifier(QStringLiteral("battery"));
  // The tray's items by their ids, whatever bus names they have now.
  auto shown = [&] {
    QStringList out;
    for (const QString& service : watcher->shown(newFirst))
      for (tv::StatusItem* item : {&squares, &other})
        for (tv::StatusNotifierItem* sni : presenter->notifierItems(item))
          if (sni->serviceName() == service) out << sni->id();
    return out;
  };
  auto expected = [&] {
    QStringList out;
    for (const QString& key : std::as_const(keys)) out << "combined-" + key;
    if (newFirst)
      out.prepend(QStringLiteral("battery"));
    else
      out.append(QStringLiteral("battery"));
    return out;
  };
  // Shown in order, and read: a square the tray has not read yet counts
  // each time it is made anew, as one it never reads does, and a slow tray
  // would take the next step for one that never reads.
  auto read = [&] {
    for (tv::StatusItem* item : {&squares, &other})
      for (const tv::StatusNotifierItem* sni : presenter->notifierItems(item))
        if (!sni->wasRead()) return false;
    return true;
  };
  auto reads = [&] { return tvtest::waitFor([&] { return shown() == expected() && read(); }); };

  // As the application starts: the first module's square alone, the others
  // a moment later, once the tray holds the first.
  presenter->addItem(&squares);
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == 1; }));
  keys = QStringList{"cpu", "disk", "net"};
  squares.refresh();
  presenter->addItem(&other);
  EXPECT_TRUE(reads()) << shown().join(u' ').toStdString();

  // A square comes in the middle, one goes, the order changes.
  for (const QStringList& now : {QStringList{"cpu", "mem", "disk", "net"}, QStringList{"cpu", "disk", "net"},
                                 QStringList{"net", "cpu", "disk"}}) {
    SCOPED_TRACE(now.join(u' ').toStdString());
    keys = now;
    squares.refresh();
    EXPECT_TRUE(reads()) << shown().join(u' ').toStdString();
  }

  // The middle square is dropped and comes back in its place.
  const QString middle = presenter->notifierItems(&squares).value(1)->serviceName();
  watcher->drop(middle);
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.count(middle) == 2; }));
  EXPECT_TRUE(reads()) << shown().join(u' ').toStdString();
  presenter->removeItem(&other);
  presenter->removeItem(&squares);
}

// Items stand by their order, not by when they came: one made later in the
// middle, or one that moves, takes its place on either kind of tray, the
// items among themselves where the tray puts new ones.
TEST_P(SniOrderTest, ItemsStandInTheirOrderWhenTheyComeOrMove) {
  const bool newFirst = GetParam();
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false, false, newFirst});
  tv::StatusItem a(30), b(30), c(30);
  const QList<tv::StatusItem*> all{&a, &b, &c};
  const QStringList names{"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    all[i]->setIdentifier(names[i]);
    all[i]->setOrder(10 * i);
  }
  auto shown = [&] {
    QStringList out;
    for (const QString& service : watcher->shown(newFirst))
      for (tv::StatusItem* item : all)
        for (tv::StatusNotifierItem* sni : presenter->notifierItems(item))
          if (sni->serviceName() == service) out << sni->id();
    return out;
  };
  auto inOrder = [&](QStringList ids) {
    // The newest on the left on a tray that puts new items first.
    if (newFirst) std::reverse(ids.begin(), ids.end());
    return tvtest::waitFor([&] { return shown() == ids; });
  };
  presenter->addItem(&a);
  presenter->addItem(&c);
  ASSERT_TRUE(inOrder({"a", "c"})) << shown().join(u' ').toStdString();
  presenter->addItem(&b);
  EXPECT_TRUE(inOrder({"a", "b", "c"})) << shown().join(u' ').toStdString();
  c.setOrder(-1);
  EXPECT_TRUE(inOrder({"c", "a", "b"})) << shown().join(u' ').toStdString();
  a.setOrder(20);
  EXPECT_TRUE(inOrder({"c", "b", "a"})) << shown().join(u' ').toStdString();
  // Those before the one that moved kept their bus names.
  EXPECT_EQ(watcher->registered.count(presenter->notifierItem(&c)->serviceName()), 1);
  for (tv::StatusItem* item : all) presenter->removeItem(item);
}

INSTANTIATE_TEST_SUITE_P(Trays, SniOrderTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "NewItemsFirst" : "NewItemsLast");
});

// GNOME's host, as it starts, takes in the items it finds on the bus, in no
// fixed order, before they register again (registered again, an item stays
// where it is); started with --replace, it does so while the tray before it
// still holds the watcher's name, which it then takes over. Whichever way the
// tray restarts, the squares come back in their order.
TEST_F(SniTest, AfterATrayRestartsTheSquaresComeBackInTheirOrder) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false, false, true});
  watcher->letGoAfterMs = 100;
  const QStringList keys{"cpu", "disk", "mem", "net"};
  tv::StatusItem squares(60), other(30);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  other.setIdentifier(QStringLiteral("battery"));
  presenter->addItem(&squares);
  presenter->addItem(&other);
  // What the tray shows by ids; "?" for an item that is no longer ours.
  auto shown = [&] {
    QStringList out;
    for (const QString& service : watcher->shown(true)) {
      QString id = QStringLiteral("?");
      for (tv::StatusItem* item : {&squares, &other})
        for (tv::StatusNotifierItem* sni : presenter->notifierItems(item))
          if (sni->serviceName() == service) id = sni->id();
      out << id;
    }
    return out;
  };
  const QStringList expected{"battery", "combined-cpu", "combined-disk", "combined-mem", "combined-net"};
  ASSERT_TRUE(tvtest::waitFor([&] { return shown() == expected; })) << shown().join(u' ').toStdString();

  enum class Restart { FoundAtOnce, FoundAfterARegistration, Replaced };
  const struct {
    const char* what;
    Restart how;
  } cases[] = {{"restarted, it finds them before it hears of them", Restart::FoundAtOnce},
               {"restarted, it finds them once one registered", Restart::FoundAfterARegistration},
               {"started with --replace", Restart::Replaced}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken in in the order shown, each put before the last: the reverse.
    const QStringList wrong = watcher->shown(true);
    std::unique_ptr<tvtest::FakeWatcher> next;
    if (c.how == Restart::Replaced) {
      next = std::make_unique<tvtest::FakeWatcher>(true);
      ASSERT_TRUE(next->isRunning());
      ASSERT_FALSE(next->ownsName());
      next->letGoAfterMs = 100;
      next->takeInWhatIsOnTheBus(wrong);
      // It has read them all while the other held the name.
      const int found = int(next->shown(true).size());
      ASSERT_TRUE(tvtest::waitFor([&] { return next->foundAnswered == found; }));
      watcher.reset();
      ASSERT_TRUE(tvtest::waitFor([&] { return next->ownsName(); }));
    } else {
      watcher.reset();
      next = std::make_unique<tvtest::FakeWatcher>();
      ASSERT_TRUE(next->isRunning());
      next->letGoAfterMs = 100;
      if (c.how == Restart::FoundAfterARegistration) {
        ASSERT_TRUE(tvtest::waitFor([&] { return !next->registered.isEmpty(); }));
      }
      next->takeInWhatIsOnTheBus(wrong);
    }
    // It found some in an order of its own.
    ASSERT_NE(next->shown(true), QStringList());
    watcher = std::move(next);
    EXPECT_TRUE(tvtest::waitFor([&] { return shown() == expected; })) << shown().join(u' ').toStdString();
  }
  presenter->removeItem(&other);
  presenter->removeItem(&squares);
}

// Two trays take the watcher's name in turn (each started with --replace
// while the other runs): each finds the squares on the bus as it starts, and
// they are made anew in their order, each registering once per arrival. The
// first used to register at once as the tray came, and again made anew.
TEST_F(SniTest, EachSquareRegistersOncePerArrivalOfATray) {
  presenter->setTrayHost(tv::TrayHost{QStringLiteral("square-tray"), false, false, false, true});
  presenter->setListLimit(4 * tvtest::kPatienceMs);
  watcher->letGoAfterMs = 100;
  const QStringList keys{"cpu", "disk", "mem"};
  tv::StatusItem squares(60);
  keyedSquares(squares, QStringLiteral("combined"), keys);
  presenter->addItem(&squares);
  auto settled = [&](tvtest::FakeWatcher& tray) {
    return tvtest::waitFor([&] {
      const QList<tv::StatusNotifierItem*> all = presenter->notifierItems(&squares);
      QStringList ours;
      for (const tv::StatusNotifierItem* sni : all) {
        if (!sni->wasRead() || !sni->isAnnounced()) return false;
        ours.append(sni->serviceName());
      }
      return tray.shown(true) == ours;
    });
  };
  ASSERT_TRUE(settled(*watcher));
  for (int arrival = 1; arrival <= 3; ++arrival) {
    SCOPED_TRACE(arrival);
    // As a user's tray comes: long after the last announcement.
    ASSERT_TRUE(tvtest::waitFor([&] { return !presenter->isAnnouncing(); }));
    auto next = std::make_unique<tvtest::FakeWatcher>(true);
    ASSERT_TRUE(next->isRunning());
    next->letGoAfterMs = 100;
    next->takeInWhatIsOnTheBus(watcher->shown(true));
    ASSERT_TRUE(tvtest::waitFor([&] { return next->foundAnswered == int(keys.size()); }));
    watcher.reset();
    ASSERT_TRUE(tvtest::waitFor([&] { return next->ownsName(); }));
    watcher = std::move(next);
    ASSERT_TRUE(settled(*watcher)) << watcher->shown(true).join(u' ').toStdString();
    tvtest::settle();
    EXPECT_EQ(watcher->registered.size(), keys.size()) << watcher->registered.join(u' ').toStdString();
  }
  presenter->removeItem(&squares);
}

TEST_F(SniTest, ItemsComeBackWhenTheTrayRestartsAndLeaveWhenRemoved) {
  tv::StatusItem item(40), b(30), c(30), d(30);
  const QString service = present(&item);
  const QStringList services{service, present(&b), present(&c), present(&d)};
  watcher.reset();
  // A read of the tray that went may reach an item after the news that it
  // went (they come on different connections): no tray found the items.
  ASSERT_TRUE(tvtest::waitFor([&] {
    for (tv::StatusItem* item : {&item, &b, &c, &d})
      if (presenter->notifierItem(item)->isAnnounced()) return false;
    return true;
  }));
  for (const QString& name : services) EXPECT_FALSE(host.allProperties(name).isEmpty());
  tvtest::settle();
  watcher = std::make_unique<tvtest::FakeWatcher>();
  // In their own order, which trays that keep the order of registration show.
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.size() == 4; }));
  EXPECT_EQ(watcher->registered, services);

  presenter->removeItem(&item);
  ASSERT_TRUE(tvtest::waitFor([&] { return !host.hasOwner(service); }));
}

}  // namespace

#include "SniTest.moc"
