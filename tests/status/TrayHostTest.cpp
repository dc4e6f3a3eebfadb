// How the tray presenter adapts to the tray host: the host found from the
// process that owns the watcher's name, and the compact form (square parts,
// labels) that a squeezing host gets.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>

#include "platform/desktop/BusCall.h"
#include "platform/gui/Appearance.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayHost.h"
#include "platform/status/TrayPlace.h"
#include "tests/status/FakeTray.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// Where a click on a tray item would come from while the tray never told: the
// panel a screen's usable area leaves out, and the far end of it, where trays
// put their items.
TEST(TrayPlace, ThePanelsFarEndStandsInForAClick) {
  const QRect screen(0, 0, 1280, 800);
  struct Case {
    const char* name;
    QRect available;
    QRect panel;
    QPoint point;
  };
  const Case cases[] = {
      {"top", QRect(0, 28, 1280, 772), QRect(0, 0, 1280, 28), QPoint(1266, 14)},
      {"bottom", QRect(0, 0, 1280, 772), QRect(0, 772, 1280, 28), QPoint(1266, 786)},
      {"left", QRect(40, 0, 1240, 800), QRect(0, 0, 40, 800), QPoint(20, 780)},
      {"right", QRect(0, 0, 1240, 800), QRect(1240, 0, 40, 800), QPoint(1260, 780)},
      // Two panels: the thicker one holds the tray more likely than not.
      {"top and a dock", QRect(0, 24, 1280, 728), QRect(0, 752, 1280, 48), QPoint(1256, 776)},
      {"none", screen, QRect(), QPoint()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect panel = tv::TrayPlace::panelArea(screen, c.available);
    EXPECT_EQ(panel, c.panel);
    if (!panel.isEmpty()) {
      EXPECT_EQ(tv::TrayPlace::pointIn(panel), c.point);
    }
  }
  // A tray plug-in's own window (Xfce's), narrower than its panel.
  EXPECT_EQ(tv::TrayPlace::pointIn(QRect(1000, 0, 120, 28)), QPoint(1106, 14));
}

// Plasma's hidden items sit in a pop-up mid-screen: a click there hangs the
// panel at the tray's end, or across from the click on the panel.
TEST(TrayPlace, AClickInAPopUpHangsThePanelAtTheTray) {
  const QRect screen(0, 0, 1280, 800);
  const QRect bottom(0, 0, 1280, 756), top(0, 28, 1280, 772), left(44, 0, 1236, 800);
  const QPoint end(1258, 778);
  struct Case {
    const char* name;
    QPoint click, trayEnd;
    QRect available;
    QPoint place;
  };
  const Case cases[] = {
      {"on the panel", {1100, 778}, end, bottom, {1100, 778}},
      {"in the pop-up", {900, 500}, end, bottom, end},
      {"the tray's end unknown", {900, 500}, {}, bottom, {900, 777}},
      {"the tray's end on no panel", {900, 500}, {1000, 400}, bottom, {900, 777}},
      {"top panel", {900, 200}, {}, top, {900, 13}},
      {"left panel", {200, 300}, {}, left, {21, 300}},
      {"no panel", {900, 500}, end, screen, {900, 500}},
      {"off the screen", {1500, 500}, end, bottom, {1500, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tv::TrayPlace::ontoPanel(c.click, c.trayEnd, screen, c.available), c.place);
  }
}

TEST(TrayHost, TheWatchersProcessChoosesTheForm) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  // A small program that owns a bus name, run under each host's name.
  QTemporaryDir dir;
  const struct {
    const char* process;
    bool keepsWidth;
    bool showsLabels;
    bool clickOpensMenu;
    bool newItemsFirst;
    bool placesInPixels;
  } cases[] = {{"lxqt-panel", false, false, false, false, false},  {"xfce4-panel", false, false, false, true, false},
               {"panel-1-systray", false, false, false, true, false}, {"kded5", false, false, false, false, true},
               {"plasmashell", false, false, false, false, true},  {"gnome-shell", false, true, true, true, true},
               {"somebar", false, false, false, false, true}};
  // Followed as it comes and goes, never waited for.
  tv::TrayHostWatch& watch = tv::TrayHostWatch::shared();
  // No watcher yet (those of tests before have gone).
  ASSERT_TRUE(tvtest::waitFor([&] { return watch.isKnown() && !watch.hasWatcher(); }));
  EXPECT_EQ(tv::TrayHost::current().process, "");
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.process));
    ASSERT_TRUE(QFile::link(QStringLiteral(TV_NAME_OWNER), path));
    QProcess owner;
    owner.start(path, {kWatcher});
    ASSERT_TRUE(owner.waitForReadyRead(tvtest::kPatienceMs)) << c.process;  // "ready" once the name is its own
    ASSERT_TRUE(tvtest::waitFor([&] { return watch.process() == quint32(owner.processId()); })) << c.process;
    const tv::TrayHost host = tv::TrayHost::current();
    EXPECT_EQ(host.process, c.process);
    EXPECT_EQ(host.keepsWidth, c.keepsWidth) << c.process;
    EXPECT_EQ(host.showsLabels, c.showsLabels) << c.process;
    EXPECT_EQ(host.clickOpensMenu, c.clickOpensMenu) << c.process;
    EXPECT_EQ(host.newItemsFirst, c.newItemsFirst) << c.process;
    EXPECT_EQ(host.placesInPixels, c.placesInPixels) << c.process;
    owner.kill();
    owner.waitForFinished();
    ASSERT_TRUE(tvtest::waitFor([&] { return !watch.hasWatcher(); }));
    EXPECT_EQ(tv::TrayHost::current().process, "");
  }
}

// The items' first place waited one second for the bus daemon to say
// whether a tray runs: a daemon slower than that (a busy machine, a start
// holding the main thread) was taken for no tray, so the strip showed and
// was replaced a moment later. Now the answer is waited for, bounded.
TEST(TrayHost, ASlowAnswerIsNotAMissingTray) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  QProcess owner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
  owner.setProcessEnvironment(env);
  owner.start(QStringLiteral(TV_NAME_OWNER), {kWatcher});
  ASSERT_TRUE(owner.waitForReadyRead(tvtest::kPatienceMs));  // the tray's watcher runs
  const auto stopOwner = qScopeGuard([&] {
    owner.kill();
    owner.waitForFinished();
  });
  QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("slow-tray"));
  const auto close = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("slow-tray")); });
  ASSERT_TRUE(bus.isConnected());

  // The daemon stopped: the question waits for it, longer than the second
  // that was waited before.
  const auto stopped = static_cast<pid_t>(daemon.pid());
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
  const auto thaw = qScopeGuard([stopped] { ::kill(stopped, SIGCONT); });
  tv::TrayHostWatch watch(bus);
  QStringList told;  // in order
  QObject::connect(&watch, &tv::TrayHostWatch::known, [&] {
    told << (watch.hasWatcher() ? QStringLiteral("known: a tray") : QStringLiteral("known: none"));
  });
  QObject::connect(&watch, &tv::TrayHostWatch::watcherCame, [&] { told << QStringLiteral("came"); });
  tvtest::spin(2 * tv::dbus::kBusAnswerMs);
  EXPECT_FALSE(watch.isKnown());
  ::kill(stopped, SIGCONT);
  ASSERT_TRUE(tvtest::waitFor([&] { return watch.isKnown(); }));
  // Known once, with the tray, its process found: the items go there first.
  EXPECT_EQ(told.join(QStringLiteral(", ")).toStdString(), "known: a tray");
  EXPECT_EQ(watch.process(), quint32(owner.processId()));
}

// A wide item: a red block at the left, a blue one at the right, transparent between.
QImage wide(qreal ratio) {
  QImage img(QSize(60, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(QRectF(10, 6, 10, 10), Qt::red);
  p.fillRect(QRectF(40, 6, 10, 10), Qt::blue);
  return img;
}

TEST(CompactForm, FitsTheVisiblePixelsIntoTheSquare) {
  for (qreal ratio : {1.0, 2.0}) {
    // Cut to what is drawn (10..50 wide, 10 high), scaled to 22 points wide, centred.
    const QImage square = tv::StatusItem::fitIntoSquare(wide(ratio));
    ASSERT_EQ(square.size(), QSize(22, 22) * ratio);
    EXPECT_EQ(square.devicePixelRatio(), ratio);
    const int s = square.width();
    EXPECT_EQ(square.pixelColor(1, s / 2), QColor(Qt::red)) << ratio;
    EXPECT_EQ(square.pixelColor(s - 2, s / 2), QColor(Qt::blue)) << ratio;
    EXPECT_EQ(square.pixelColor(s / 2, s / 2).alpha(), 0) << ratio;  // the gap
    EXPECT_EQ(square.pixelColor(s / 2, 1).alpha(), 0) << ratio;      // above: 40 wide, 10 high
    // Something small is centred, never enlarged.
    QImage dot(QSize(4, 4) * ratio, QImage::Format_ARGB32_Premultiplied);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::green);
    const QImage centred = tv::StatusItem::fitIntoSquare(dot);
    EXPECT_EQ(centred.pixelColor(s / 2, s / 2), QColor(Qt::green));
    EXPECT_EQ(centred.pixelColor(s / 2 - int(3 * ratio), s / 2).alpha(), 0);
  }
}

class CompactTray : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    watcher = std::make_unique<tvtest::FakeWatcher>();
    ASSERT_TRUE(watcher->isRunning());
    presenter = std::make_unique<tv::SniPresenter>();
    presenter->setTrayHost(tv::TrayHost{QStringLiteral("gnome-shell"), false, true});
    // The pixels as drawn: a panel of no particular colour.
    tv::Appearance::instance().setStatusBarLook(tv::Appearance::BarLook::Light);
  }
  void TearDown() override { tv::Appearance::instance().setStatusBarLook(tv::Appearance::BarLook::Desktop); }
  QStringList services(tv::StatusItem* item) {
    QStringList out;
    for (tv::StatusNotifierItem* n : presenter->notifierItems(item)) out << n->serviceName();
    return out;
  }
  std::unique_ptr<tvtest::FakeWatcher> watcher;
  std::unique_ptr<tv::SniPresenter> presenter;
  tvtest::FakeHost host;
};

TEST_F(CompactTray, ASqueezingHostGetsOneSquarePerPartWithItsLabel) {
  tv::StatusItem item;
  item.setRenderer([](qreal ratio) { return wide(ratio); });
  int parts = 2;
  QStringList labels{"12%", "CPU 40%"};
  tv::StatusItem::CompactForm form;
  form.count = [&] { return parts; };
  form.render = [](int part, qreal ratio) {
    QImage img(QSize(22, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(part == 0 ? Qt::red : Qt::blue);
    return img;
  };
  form.label = [&](int part) { return labels.value(part); };
  form.toolTip = [](int part) { return QStringLiteral("tip %1").arg(part); };
  item.setCompactForm(form);
  presenter->addItem(&item);
  QStringList names = services(&item);
  ASSERT_EQ(names.size(), 2);
  for (const QString& name : names) ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(name); }));

  // Square pixmaps at 1x and 2x, each part its own.
  const tv::SniPixmapList first = host.iconPixmap(names[0]);
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(QSize(first[0].width, first[0].height), QSize(22, 22));
  EXPECT_EQ(QSize(first[1].width, first[1].height), QSize(44, 44));
  EXPECT_EQ(first[0].toImage().pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(host.iconPixmap(names[1]).value(0).toImage().pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(host.property(names[1], QStringLiteral("XAyatanaLabel")).toString(), "CPU 40%");
  EXPECT_NE(host.property(names[0], QStringLiteral("Id")), host.property(names[1], QStringLiteral("Id")));

  // The label follows the view; an empty one clears it.
  host.listen(names[0]);
  labels[0] = QString();
  item.refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return host.count("XAyatanaNewLabel") == 1; }));
  EXPECT_EQ(host.labels, QStringList{QString()});
  EXPECT_EQ(host.property(names[0], QStringLiteral("XAyatanaLabel")).toString(), "");

  // A part goes: so does its item on the tray.
  const QString second = names[1];
  parts = 1;
  item.refresh();
  EXPECT_EQ(services(&item), QStringList{names[0]});
  EXPECT_TRUE(tvtest::waitFor([&] { return !host.hasOwner(second); }));

  // A host that keeps widths: one item, the wide image, no label.
  presenter->setTrayHost(tvtest::wideTray());
  names = services(&item);
  ASSERT_EQ(names.size(), 1);
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher->registered.contains(names[0]); }));
  EXPECT_EQ(host.iconPixmap(names[0]).value(0).width, 60);
  EXPECT_EQ(host.property(names[0], QStringLiteral("XAyatanaLabel")).toString(), "");
}

}  // namespace
