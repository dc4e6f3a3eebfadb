// A widget extension's window on a real X server (Xvfb, started by the test
// main), as a panel's task list reads it: its name, the class it is grouped
// and named by, its icon. Without an X server the test skips.
#include "platform/bundle/DesktopEntry.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#if TV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>
#endif

namespace {

#if TV_HAVE_XCB
struct WindowProperties {
  xcb_window_t id = 0;
  QString name;             // _NET_WM_NAME
  QStringList wmClass;      // WM_CLASS: instance, class
  qsizetype iconWords = 0;  // _NET_WM_ICON's length in 32-bit words
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  return a;
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1 << 20), nullptr);
  QByteArray out;
  if (r) out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  free(r);
  return out;
}

// The top-level window of process `pid` on screen with a name, if there is one yet.
std::optional<WindowProperties> windowOf(qint64 pid) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID"), netWmName = atom(c, "_NET_WM_NAME"),
                   utf8 = atom(c, "UTF8_STRING"), netWmIcon = atom(c, "_NET_WM_ICON");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return std::nullopt;
  std::optional<WindowProperties> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    const QByteArray owner = property(c, children[i], netWmPid, XCB_ATOM_CARDINAL);
    if (owner.size() != 4 || *reinterpret_cast<const quint32*>(owner.constData()) != quint32(pid)) continue;
    // Not the client leader Qt keeps unmapped: the window on screen.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!viewable) continue;
    const QByteArray name = property(c, children[i], netWmName, utf8);
    if (name.isEmpty()) continue;
    WindowProperties p;
    p.id = children[i];
    p.name = QString::fromUtf8(name);
    for (const QByteArray& part : property(c, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0'))
      if (!part.isEmpty()) p.wmClass << QString::fromLatin1(part);
    p.iconWords = property(c, children[i], netWmIcon, XCB_ATOM_CARDINAL).size() / 4;
    found = p;
  }
  free(tree);
  return found;
}

// Starts one of the build's programs on the test's X server, with no helper
// to ask (its window shows at once) and `more` in its environment.
void startOnTheServer(QProcess& process, const tvtest::TempHome& home, const QString& program,
                      const QStringList& arguments, const QList<std::pair<const char*, const char*>>& more = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), tvtest::x11Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("TALLYVANE_APPLICATIONS"), home.path() + QStringLiteral("/no-apps"));
  for (const auto& [name, value] : more) env.insert(QLatin1String(name), QLatin1String(value));
  process.setProcessEnvironment(env);
  process.start(tvtest::binDir() + u'/' + program, arguments);
}

// The median grey (0 to 255) of what the window shows, or of its first
// `columns` where given: its background, where it is most of it.
std::optional<int> medianGrey(xcb_window_t window, std::optional<int> columns = std::nullopt) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  xcb_get_geometry_reply_t* g = c ? xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr) : nullptr;
  if (!g) return std::nullopt;
  const int width = std::min<int>(g->width, columns.value_or(g->width)), height = g->height;
  free(g);
  if (width <= 0 || height <= 0) return std::nullopt;
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
  if (!image || xcb_get_image_data_length(image) < width * height * 4) {
    free(image);
    return std::nullopt;
  }
  const uint8_t* data = xcb_get_image_data(image);
  std::vector<int> greys;
  for (int i = 0; i < width * height; ++i) greys.push_back(qGray(data[4 * i + 2], data[4 * i + 1], data[4 * i]));
  free(image);
  std::nth_element(greys.begin(), greys.begin() + qsizetype(greys.size() / 2), greys.end());
  return greys[greys.size() / 2];
}

// The median grey of a widget window's ground: its left margin, which no
// surface covers (the surfaces, dark cards of their own, cover most of it).
// Xvfb's screen is at scale 1.
std::optional<int> groundGrey(xcb_window_t window) { return medianGrey(window, tv::WidgetHost::kWindowMargin - 2); }
#endif

// The window was known to task lists as "VKM_TEMP_WidgetExtension", the
// executable's name, with the generic icon: it is grouped and named by the
// widget's name and shows the application's icon. Task lists that name a
// window by the desktop entry its class matches (Plasma's, which otherwise
// names it by its executable) find the extension's own hidden entry.
TEST(WidgetWindowX11, TheWindowBearsTheWidgetsNameAndTheApplicationsIcon) {
#if !TV_HAVE_XCB
  GTEST_SKIP() << "built without xcb";
#else
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  tvtest::TempHome home;
  QProcess widget;
  startOnTheServer(widget, home, QStringLiteral("VKM_TEMP_WidgetExtension"),
                   {QStringLiteral("--window"), QStringLiteral("--family"), QStringLiteral("small")});
  ASSERT_TRUE(widget.waitForStarted(tvtest::kPatienceMs));
  std::optional<WindowProperties> window;
  EXPECT_TRUE(tvtest::waitFor([&] { return (window = windowOf(widget.processId())).has_value(); }))
      << widget.readAllStandardError().toStdString();
  widget.terminate();
  widget.waitForFinished(tvtest::kPatienceMs);
  ASSERT_TRUE(window);
  // Named so from its first showing.
  EXPECT_EQ(window->name.toStdString(), "Temperature \u2014 Tally Vane");
  ASSERT_EQ(window->wmClass.size(), 2);
  EXPECT_EQ(window->wmClass[1].toStdString(), "VKM Temperature");
  // Width, height, then the pixels of at least one picture.
  EXPECT_GT(window->iconWords, 2);

  const QString applications = tvtest::buildDir() + QStringLiteral("/share/applications");
  const tv::DesktopEntry entry = tv::DesktopEntry::read(
      applications + QStringLiteral("/com.brantholm.tallyvane.VKM_TEMP_WidgetExtension.desktop"));
  ASSERT_TRUE(entry.valid) << "no desktop entry in " << applications.toStdString();
  EXPECT_EQ(entry.startupWMClass, window->wmClass[1]);
  EXPECT_EQ(entry.name, window->wmClass[1]);
  EXPECT_EQ(entry.icon.toStdString(), "tallyvane");
  EXPECT_TRUE(entry.noDisplay) << "no menu entry of its own";
  const QStringList command = entry.commandLine();
  ASSERT_EQ(command.size(), 2);
  EXPECT_EQ(QFileInfo(command[0]).canonicalFilePath(),
            QFileInfo(tvtest::binDir() + QStringLiteral("/VKM_TEMP_WidgetExtension")).canonicalFilePath());
  EXPECT_EQ(command[1].toStdString(), "--window");
#endif
}

// A widget's window and the Today host take the desktop's dark appearance,
// as the application's windows do: they stayed white in dark mode.
TEST(WidgetWindowX11, WindowsOfOtherProgramsFollowTheDarkAppearance) {
#if !TV_HAVE_XCB
  GTEST_SKIP() << "built without xcb";
#else
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  const struct {
    const char* program;
    QStringList arguments;
  } programs[] = {
      {"VKM_TEMP_WidgetExtension", {QStringLiteral("--window"), QStringLiteral("--family"), QStringLiteral("small")}},
      {"tvtodayhost", {QStringLiteral("vkmDemo")}},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    tvtest::TempHome home;
    QProcess program;
    startOnTheServer(program, home, QLatin1String(p.program), p.arguments, {{"TALLYVANE_APPEARANCE", "dark"}});
    ASSERT_TRUE(program.waitForStarted(tvtest::kPatienceMs));
    std::optional<WindowProperties> window;
    std::optional<int> grey;
    // Shown, then painted (an unpainted window reads black here): its
    // background dark, not the light one it had.
    EXPECT_TRUE(tvtest::waitFor([&] {
      window = windowOf(program.processId());
      grey = window ? medianGrey(window->id) : std::nullopt;
      return grey && *grey > 10;
    })) << program.readAllStandardError().toStdString();
    EXPECT_LT(grey.value_or(255), 100);
    program.terminate();
    program.waitForFinished(tvtest::kPatienceMs);
  }
#endif
}

// Every widget window under a portal saying dark draws a dark ground, and
// follows a switch made while it shows: the Bluetooth and battery windows
// stayed light (#efefef) where the others turned dark.
TEST(WidgetWindowX11, EveryWidgetWindowIsDarkInDarkAndFollowsASwitch) {
#if !TV_HAVE_XCB
  GTEST_SKIP() << "built without xcb";
#else
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon for the portal";
  tvtest::StandInPortal portal(1);
  ASSERT_TRUE(portal.ok());
  const QString desktop = tvtest::fixture(QStringLiteral("runtime/sys/desktop"));
  for (const char* program : {"VKM_BT2_WidgetExtension", "VKM_BATTERY_WidgetExtension", "VKM_MEM_WidgetExtension"}) {
    SCOPED_TRACE(program);
    tvtest::TempHome home;
    QProcess widget;
    startOnTheServer(widget, home, QLatin1String(program),
                     {QStringLiteral("--window"), QStringLiteral("--family"), QStringLiteral("small")},
                     {{"TALLYVANE_SYS_ROOT", qPrintable(desktop)}});
    ASSERT_TRUE(widget.waitForStarted(tvtest::kPatienceMs));
    std::optional<WindowProperties> window;
    std::optional<int> grey;
    // Painted (an unpainted window reads black here) in the scheme asked.
    const auto groundIs = [&](bool dark) {
      return tvtest::waitFor([&] {
        if (!window) window = windowOf(widget.processId());
        grey = window ? groundGrey(window->id) : std::nullopt;
        return grey && *grey > 10 && (dark ? *grey < 100 : *grey > 150);
      });
    };
    EXPECT_TRUE(groundIs(true)) << "ground " << grey.value_or(-1) << "\n"
                                << widget.readAllStandardError().toStdString();
    portal.setScheme(2);
    EXPECT_TRUE(groundIs(false)) << "ground " << grey.value_or(-1);
    portal.setScheme(1);
    EXPECT_TRUE(groundIs(true)) << "ground " << grey.value_or(-1);
    widget.terminate();
    EXPECT_TRUE(widget.waitForFinished(tvtest::kPatienceMs));
  }
#endif
}

// Each widget window is titled by the module it shows ("Battery — Tally
// Vane"), as a task list lists it, whether or not the module runs on this
// machine: the battery's, whose module a desktop refuses, was "VKM Battery".
TEST(WidgetWindowX11, EveryWidgetWindowIsTitledByItsModule) {
#if !TV_HAVE_XCB
  GTEST_SKIP() << "built without xcb";
#else
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server (Xvfb) here";
  const struct {
    const char* program;
    const char* sys;  // the machine, under tests/fixtures/runtime/sys
    const char* title;
    const char* wmClass;
  } cases[] = {
      {"VKM_BATTERY_WidgetExtension", "desktop", "Battery \u2014 Tally Vane", "VKM Battery"},
      {"VKM_BATTERY_WidgetExtension", "laptop", "Battery \u2014 Tally Vane", "VKM Battery"},
      {"VKM_BT2_WidgetExtension", "desktop", "Bluetooth \u2014 Tally Vane", "VKM Bluetooth"},
      {"VKM_MEM_WidgetExtension", "desktop", "Memory \u2014 Tally Vane", "VKM Memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " on " + c.sys);
    tvtest::TempHome home;
    QProcess widget;
    const QByteArray sys = tvtest::fixture(QStringLiteral("runtime/sys/") + QLatin1String(c.sys)).toLocal8Bit();
    startOnTheServer(widget, home, QLatin1String(c.program),
                     {QStringLiteral("--window"), QStringLiteral("--family"), QStringLiteral("small")},
                     {{"TALLYVANE_SYS_ROOT", sys.constData()}});
    ASSERT_TRUE(widget.waitForStarted(tvtest::kPatienceMs));
    std::optional<WindowProperties> window;
    EXPECT_TRUE(tvtest::waitFor([&] { return (window = windowOf(widget.processId())).has_value(); }))
        << widget.readAllStandardError().toStdString();
    widget.terminate();
    widget.waitForFinished(tvtest::kPatienceMs);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->name.toStdString(), c.title);
    EXPECT_EQ(window->wmClass.value(1).toStdString(), c.wmClass);
  }
#endif
}

}  // namespace
