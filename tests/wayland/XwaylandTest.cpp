// In a headless Wayland session of the test's own (weston with Xwayland, the
// test itself on xcb through it): the application's windows run on X11
// without a warning, a cover of our own hears the click outside a panel, a
// tray's menu opens a panel where the tray last told of that square, and the
// shortcuts say that they act only in our windows. Without weston the tests
// skip, saying why.
#include "app/core/VKMOutsideClickMonitor.h"
#include "app/core/VKMWindow.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "platform/desktop/HotKeys.h"
#include "platform/gui/Session.h"
#include "platform/gui/ShortcutRecorder.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StatusNotifierItem.h"
#include "platform/status/TrayPlace.h"
#include "tests/status/FakeTray.h"
#include "tests/statusitems/StatusItemsSupport.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#if TV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace {

class Xwayland : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    if (tvtest::waylandDisplay().isEmpty())
      GTEST_SKIP() << "no Wayland session: " << tvtest::waylandMissing().toStdString();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on xcb";
#if !TV_HAVE_XCB
    GTEST_SKIP() << "built without xcb";
#endif
    ASSERT_TRUE(tv::session::isXwayland());
  }
};

// The X windows (and those a window manager put them in) whose _NET_WM_PID is `pid`.
int windowsOf(qint64 pid) {
  int found = 0;
#if TV_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return 0;
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 11, "_NET_WM_PID"), nullptr);
  if (!atom) return 0;
  QList<xcb_window_t> level{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
  for (int depth = 0; depth < 3; ++depth) {
    QList<xcb_window_t> next;
    for (xcb_window_t parent : level) {
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
      if (!tree) continue;
      const xcb_window_t* children = xcb_query_tree_children(tree);
      next.append(QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree)));
      free(tree);
    }
    for (xcb_window_t w : next) {
      xcb_get_property_reply_t* p =
          xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      if (p && xcb_get_property_value_length(p) == 4 && *static_cast<quint32*>(xcb_get_property_value(p)) == pid)
        ++found;
      free(p);
    }
    level = next;
  }
  free(atom);
#else
  Q_UNUSED(pid);
#endif
  return found;
}

// Nobody chose a platform: the application's windows go through Xwayland (X
// windows of its process), and Qt says nothing of a Wayland plugin. Before,
// Qt took its Wayland platform where the plugin is installed (no X window)
// and warned that it could not find it where it is not.
TEST_F(Xwayland, TheApplicationsWindowsRunOnX11WithoutAWarning) {
  tvtest::ApplicationRun run;
  QProcessEnvironment env = run.environment();
  env.remove("QT_QPA_PLATFORM");
  env.insert("WAYLAND_DISPLAY", tvtest::waylandDisplay());
  env.insert("DISPLAY", tvtest::x11Display());
  env.insert("XDG_SESSION_TYPE", "wayland");
  QProcess app;
  app.setProcessEnvironment(env);
  app.start(tvtest::ApplicationRun::executable(), {});
  ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
  const bool windows =
      tvtest::waitFor([&] { return app.state() != QProcess::Running || windowsOf(app.processId()) > 0; });
  EXPECT_TRUE(tvtest::endsOnSigterm(app));
  const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
  EXPECT_TRUE(windows) << errors.toStdString();
  EXPECT_FALSE(errors.contains("qt.qpa")) << errors.toStdString();
  EXPECT_FALSE(errors.contains("platform plugin")) << errors.toStdString();
}

// A display server the session names that is gone: the application was
// given X11 with no way back and Qt aborted (status 134); a widget's Qt
// tried the gone compositor first, with its warnings. Each runs on the
// server that answers: the application on Wayland itself, saying so in one
// line; the widget on X11, saying nothing. Both end on SIGTERM.
TEST_F(Xwayland, AStartWhoseDisplayServerIsGoneRunsOnTheOther) {
  QTemporaryDir gone;
  ASSERT_TRUE(gone.isValid());
  // An X display of the test's own that refuses every connection: a name
  // nobody else holds, bound and not listening.
  QByteArray display;
  int held = -1;
  for (int n = 4100; n < 4600 && held < 0; ++n) {
    const QByteArray name = QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(n);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a), socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()))) == 0) {
      held = fd;
      display = "unix:" + QByteArray::number(n);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  ASSERT_GE(held, 0) << "no free display number for the test's own socket";
  struct Case {
    const char* what;
    QString program;
    QStringList arguments;
    QString display, wayland;
    const char* says;  // in the one line said, or null: nothing said
  };
  const Case cases[] = {
      {"the application, Xwayland gone", tvtest::ApplicationRun::executable(), {}, QString::fromLatin1(display),
       tvtest::waylandDisplay(), "running on Wayland itself"},
      {"a widget, the compositor gone", QStringLiteral(TV_TEST_WIDGET_EXTENSION), {"--window"}, tvtest::x11Display(),
       gone.path() + "/wayland-gone", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::ApplicationRun run;
    QProcessEnvironment env = run.environment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("WAYLAND_DISPLAY", c.wayland);
    env.insert("DISPLAY", c.display);
    env.insert("XDG_SESSION_TYPE", "wayland");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(c.program, c.arguments);
    ASSERT_TRUE(p.waitForStarted(tvtest::kPatienceMs));
    // Up: the application listens for later starts; the widget shows its window.
    const bool up = tvtest::waitFor([&] {
      return p.state() != QProcess::Running ||
             (c.says ? QFileInfo::exists(run.socketPath()) : windowsOf(p.processId()) > 0);
    });
    const bool running = p.state() == QProcess::Running;
    EXPECT_TRUE(tvtest::endsOnSigterm(p));
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(up && running) << errors.toStdString();
    EXPECT_FALSE(errors.contains("qt.qpa")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("wl_display")) << errors.toStdString();
    const QStringList said = errors.split('\n').filter(c.says ? c.says : "cannot start");
    EXPECT_EQ(said.size(), c.says ? 1 : 0) << errors.toStdString();
  }
  ::close(held);
}

// The see-through windows lie over every screen but the panel and our other
// windows, follow the panel as it grows, take the press that closes it, and
// go with it.
TEST_F(Xwayland, TheCoverAroundAPanelTakesTheClickThatClosesIt) {
  ASSERT_EQ(VKMOutsideClickMonitor::kindHere(), VKMOutsideClickMonitor::Kind::Cover);
  sitest::HeadlessItem h;
  h.presenter->click(h.item->menubarStatusItem(), QPoint(400, 22));
  VKMWindow* panel = qobject_cast<VKMWindow*>(h.item->window());
  ASSERT_TRUE(panel && panel->isVisible());

  QRect screens;
  for (const QScreen* s : QGuiApplication::screens()) screens |= s->geometry();
  const auto covers = [] {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (VKMOutsideClickMonitor::isCover(w) && w->isVisible()) shown << w;
    return shown;
  };
  // What they cover, and our windows, make up the screens without overlapping.
  const auto coverLeavesFree = [&](const QList<QWidget*>& own) {
    QRegion covered;
    for (QWidget* w : covers()) {
      if (covered.intersects(w->geometry())) return false;
      covered += w->geometry();
      if (!w->testAttribute(Qt::WA_TranslucentBackground) || !(w->windowFlags() & Qt::X11BypassWindowManagerHint))
        return false;
    }
    // The desktop's panels stay free too.
    QRegion whole = covered;
    for (const QScreen* s : QGuiApplication::screens()) {
      const QRegion strip = QRegion(s->geometry()).subtracted(s->availableGeometry());
      if (covered.intersects(strip)) return false;
      whole += strip;
    }
    for (QWidget* w : own) {
      if (covered.intersects(w->frameGeometry())) return false;
      whole += w->frameGeometry();
    }
    // (A window manager's frame may reach past the screen's edge.)
    return whole.intersected(screens) == QRegion(screens);
  };
  ASSERT_TRUE(tvtest::waitFor([&] { return !covers().isEmpty() && coverLeavesFree({panel}); }));

  // The panel grows; an alert of ours comes up beside it.
  h.panel->setFrame(QRectF(0, 0, 200, 300));
  QWidget alert(nullptr, Qt::Dialog);
  alert.setGeometry(700, 400, 200, 100);
  alert.show();
  ASSERT_TRUE(tvtest::waitFor([&] { return panel->height() >= 300 && alert.isVisible(); }));
  EXPECT_TRUE(tvtest::waitFor([&] { return coverLeavesFree({panel, &alert}); }));
  alert.hide();
  EXPECT_TRUE(tvtest::waitFor([&] { return coverLeavesFree({panel}); }));

  // A press on the cover is a click outside; the cover goes with the panel.
  h.clock.advance(1.0);
  QWidget* cover = covers().value(0);
  ASSERT_TRUE(cover);
  QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(tvtest::waitFor([&] { return !(h.item->window() && h.item->window()->isVisible()); }));
  EXPECT_TRUE(tvtest::waitFor([&] { return covers().isEmpty(); }));
}

QImage square(qreal ratio) {
  QImage image(QSize(22, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::red);
  return image;
}

// GNOME opens a square's menu itself and tells no place; Xwayland sees the
// pointer only over X windows, so where it reads says nothing of the square.
// The menu's entry opens the panel where the tray last told of that square,
// else where the item was last told of or opened.
TEST_F(Xwayland, ATraysMenuOpensThePanelWhereTheTrayLastToldOfThatSquare) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_FALSE(tv::session::pointerReadable());
  tvtest::FakeWatcher watcher;
  ASSERT_TRUE(watcher.isRunning());
  ASSERT_TRUE(watcher.heardOf());
  tv::SniPresenter presenter;
  presenter.setTrayHost(tv::TrayHost{QStringLiteral("squares"), false, true});
  presenter.setUnreadLimit(10 * tvtest::kPatienceMs);
  tv::StatusItem item(80);
  const QStringList keys{"cpu", "disk", "memory"};
  item.setIdentifier("tvtest.combined");
  item.setCompactForm({[&keys] { return int(keys.size()); },
                       [](int, qreal r) { return square(r); },
                       {},
                       {},
                       {},
                       {},
                       [&keys](int part) { return keys.value(part); }});
  presenter.addItem(&item);
  QStringList services;
  ASSERT_TRUE(tvtest::waitFor([&] {
    services.clear();
    for (const tv::StatusNotifierItem* sni : presenter.notifierItems(&item))
      if (watcher.registered.contains(sni->serviceName())) services << sni->serviceName();
    return services.size() == keys.size();
  }));

  tvtest::FakeHost host;
  const QString iface = "org.kde.StatusNotifierItem";
  const auto activate = [&](int part, const QPoint& at) {
    host.call(services[part], "/StatusNotifierItem", iface, "Activate", {at.x(), at.y()});
    tvtest::settle();
  };
  // As GNOME's tray opens a menu: the root's "opened" event, then AboutToShow.
  const auto menuOpens = [&](int part) {
    host.call(services[part], "/MenuBar", "com.canonical.dbusmenu", "Event",
              {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    host.call(services[part], "/MenuBar", "com.canonical.dbusmenu", "AboutToShow", {0});
    tvtest::settle();
  };
  QList<QPoint> clicks;
  item.setClickHandler([&](const QPoint& p) { clicks << p; });
  const QPoint onCpu = tv::TrayPlace::ontoPanel(QPoint(600, 12));
  const QPoint onDisk = tv::TrayPlace::ontoPanel(QPoint(690, 12));
  activate(0, QPoint(600, 12));
  activate(1, QPoint(690, 12));
  ASSERT_EQ(item.anchorPoint(), onDisk);

  menuOpens(0);
  EXPECT_EQ(item.anchorPoint(), onCpu) << "the square whose menu opened";
  menuOpens(2);
  EXPECT_EQ(item.anchorPoint(), onCpu) << "a square never told of: the item's place stands";
  menuOpens(1);
  EXPECT_EQ(item.anchorPoint(), onDisk);
}

// Under Xwayland a grab sees keys only while one of our windows has the
// focus: the log says so once, and so does the shortcut pane.
TEST_F(Xwayland, ShortcutsSayTheyActOnlyInOurWindows) {
  tv::HotKeyCenter& center = tv::HotKeyCenter::sharedCenter();
  if (center.usesService()) GTEST_SKIP() << "a shortcut service runs on this bus";
  EXPECT_EQ(center.reach(), tv::HotKeyCenter::Reach::OwnWindowsOnly);
  tvtest::LogCapture log;
  QObject target;
  using namespace tv::shortcut;
  const auto value = [](const char* key, qint64 flags) {
    return QVariantMap{{"characters", key}, {"keyCode", qint64(key[0])}, {"modifierFlags", flags}};
  };
  center.registerHotKey(new tv::HotKey("test.a", value("a", kControl | kOption), &target, "act:"));
  center.registerHotKey(new tv::HotKey("test.b", value("b", kControl | kOption), &target, "act:"));
  const auto told = [&log] {
    int lines = 0;
    for (const QString& line : log.lines()) lines += line.contains("only while a Tally Vane window has the focus");
    return lines;
  };
  // Said once it is known that no shortcut service runs, and only once.
  ASSERT_TRUE(tvtest::waitFor([&] { return told() > 0; }));
  center.registerHotKey(new tv::HotKey("test.c", value("c", kControl | kOption), &target, "act:"));
  tvtest::settle();
  EXPECT_EQ(told(), 1);
  for (tv::HotKey* hotKey : center.allHotKeys()) center.unregisterHotKey(hotKey);

  VKMPreferencesShortcutUtilities pane;
  pane.show();
  ASSERT_TRUE(pane.reachNote());
  EXPECT_TRUE(pane.reachNote()->isVisible());
  EXPECT_TRUE(pane.reachNote()->text().contains("only while a Tally Vane window is active"));
  EXPECT_TRUE(pane.reachNote()->text().contains("starts Tally Vane again"));
}

}  // namespace
