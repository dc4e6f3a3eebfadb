// The colour of the tray host's panel, from what each host reads (fixture
// configuration trees, a fake xfconf on the private bus), followed live, and
// what the status items then draw: content that suits the panel, or an
// outlined form where nothing tells.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cmath>
#include <functional>

#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/status/PanelAppearance.h"
#include "platform/status/PanelPixels.h"
#include "platform/status/SniPresenter.h"
#include "platform/status/StatusItem.h"
#include "platform/status/StatusNotifierItem.h"
#include "tests/status/FakeTray.h"
#include "tests/support/BusService.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayContrast.h"

// xfconfd's interface: GetAllProperties (arrays go as arrays of variants, as a
// QVariantList does) and the PropertyChanged signal.
class FakeXfconf : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
 public:
  QHash<QString, QVariantMap> channels;
  std::atomic<int> reads{0};
 public slots:
  QVariantMap GetAllProperties(const QString& channel, const QString&) {
    ++reads;
    QVariantMap out;
    const QVariantMap values = channels.value(channel);
    for (auto it = values.cbegin(); it != values.cend(); ++it) out.insert(it.key(), QVariant::fromValue(QDBusVariant(it.value())));
    return out;
  }
};

namespace {

using Folders = tv::PanelAppearance::Folders;

// A configuration tree: user and system configuration and data folders.
struct Tree {
  QTemporaryDir dir;
  Folders folders() const {
    return Folders{dir.filePath("config"), {dir.filePath("etc")}, dir.filePath("data"), {dir.filePath("share")}};
  }
  void write(const QString& relative, const QByteArray& text) const { tvtest::writeFile(dir.filePath(relative), text); }
};

const QByteArray kDarkQss = "LXQtPanel #BackgroundWidget {\n    background: rgba(0, 0, 0, 50%);\n}\n";
const QByteArray kLightQss =
    "/* a light theme */\nLXQtPanel #BackgroundWidget {\n    background-color: qlineargradient(x1:0, y1:0, x2:0, "
    "y2:1, stop:0 #EFEFEF, stop:1 #c0c0c0);\n}\nLXQtPanel[position=\"Top\"] #BackgroundWidget {\n"
    "    background-color: #202020;\n}\n";
// Two panels, the second holding the tray, with `extra` among its settings.
QByteArray trayPanel(const QByteArray& extra) {
  return "[General]\npanels=panel1, panel2\n[panel1]\nplugins=clock\nposition=Bottom\n[panel2]\nplugins=sni\n"
         "position=Bottom\n" + extra + "[sni]\ntype=statusnotifier\n";
}

std::optional<bool> dark(const QColor& c) {
  if (!c.isValid()) return std::nullopt;
  return tv::Appearance::isDarkColor(c);
}

TEST(PanelAppearance, LXQtsThemeAndPanelSettingsGiveThePanelsColour) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> files;
    std::optional<bool> dark;
  } cases[] = {
      {"no theme: no style sheet, a black panel", {}, true},
      {"the user's theme", {{"config/lxqt/lxqt.conf", "[General]\ntheme=dark\n"}, {"share/lxqt/themes/dark/lxqt-panel.qss", kDarkQss}}, true},
      {"the system's default theme (XDG_CONFIG_DIRS)",
       {{"etc/lxqt/lxqt.conf", "[General]\ntheme=plain\n"},
        {"share/lxqt/themes/plain/lxqt-panel.qss", "LXQtPanel #BackgroundWidget { background-color: #edeceb; }"}},
       false},
      {"the user's theme over the system's",
       {{"etc/lxqt/lxqt.conf", "[General]\ntheme=plain\n"},
        {"config/lxqt/lxqt.conf", "[General]\ntheme=dark\n"},
        {"share/lxqt/themes/dark/lxqt-panel.qss", kDarkQss}},
       true},
      {"a gradient, averaged", {{"config/lxqt/lxqt.conf", "[General]\ntheme=light\n"}, {"data/lxqt/themes/light/lxqt-panel.qss", kLightQss}}, false},
      {"the rule for the panel's position wins",
       {{"config/lxqt/lxqt.conf", "[General]\ntheme=light\n"},
        {"data/lxqt/themes/light/lxqt-panel.qss", kLightQss},
        {"config/lxqt/panel.conf", "[General]\npanels=panel1\n[panel1]\nplugins=statusnotifier\nposition=Top\n"}},
       true},
      {"palette(text) from lxqt.conf's palette",
       {{"config/lxqt/lxqt.conf", "[General]\ntheme=frost\n[Palette]\ntext_color=#f0f0f0\n"},
        {"share/lxqt/themes/frost/lxqt-panel.qss", "LXQtPanel #BackgroundWidget { background: palette(text); }"}},
       false},
      {"the tray's panel's own colour",
       {{"config/lxqt/lxqt.conf", "[General]\ntheme=dark\n"},
        {"share/lxqt/themes/dark/lxqt-panel.qss", kDarkQss},
        {"config/lxqt/panel.conf", trayPanel("background-color=#f0f0f0\n")}},
       false},
      {"another panel's colour does not count",
       {{"config/lxqt/lxqt.conf", "[General]\ntheme=dark\n"},
        {"share/lxqt/themes/dark/lxqt-panel.qss", kDarkQss},
        {"config/lxqt/panel.conf", "[General]\npanels=panel1, panel2\n[panel1]\nplugins=clock\nbackground-color=#ffffff\n"
                                   "[panel2]\nplugins=sni\n[sni]\ntype=statusnotifier\n"}},
       true},
      {"a background image tells nothing",
       {{"config/lxqt/panel.conf", trayPanel("background-image=/usr/share/wall.png\n")}},
       std::nullopt},
      {"a theme that is not installed", {{"config/lxqt/lxqt.conf", "[General]\ntheme=gone\n"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Tree tree;
    for (const auto& [path, text] : c.files) tree.write(QString::fromLatin1(path), text);
    EXPECT_EQ(dark(tv::PanelAppearance::lxqtPanelColor(tree.folders())), c.dark) << c.name;
  }
}

TEST(PanelAppearance, StyleSheetColours) {
  const QHash<QString, QColor> palette{{"window", QColor(1, 2, 3)}};
  const struct {
    const char* text;
    QColor colour;
  } cases[] = {{"#123", QColor(0x11, 0x22, 0x33)},
               {"#102030", QColor(0x10, 0x20, 0x30)},
               {"rgb(10, 20, 30)", QColor(10, 20, 30)},
               {"rgba(255, 0, 0, 50%)", QColor::fromRgbF(1, 0, 0, 0.5f)},
               {"qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #000000, stop:1 rgb(254, 254, 254))", QColor(127, 127, 127)},
               {"palette(window)", QColor(1, 2, 3)},
               {"black", QColor(0, 0, 0)},
               {"url(image.png)", QColor()},
               {"rgb(10, 20)", QColor()}};
  for (const auto& c : cases) {
    const QColor got = tv::PanelAppearance::styleSheetColor(QString::fromLatin1(c.text), palette);
    EXPECT_EQ(got.isValid(), c.colour.isValid()) << c.text;
    if (!c.colour.isValid()) continue;
    EXPECT_EQ(got.rgb(), c.colour.rgb()) << c.text;
    EXPECT_NEAR(got.alphaF(), c.colour.alphaF(), 0.01) << c.text;
  }
}

// xfconf's properties of one panel holding the tray (plug-in 5), plus extras.
QVariantMap xfcePanel(const QVariantMap& extra = {}) {
  QVariantMap m{{"/panels", QVariantList{1}},
                {"/panels/panel-1/plugin-ids", QVariantList{4, 5}},
                {"/plugins/plugin-4", "clock"},
                {"/plugins/plugin-5", "systray"}};
  for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
  return m;
}

TEST(PanelAppearance, XfcesPanelSettingsAndGtkTheme) {
  const QVariantMap twoPanels = xfcePanel({{"/panels", QVariantList{1, 2}},
                                           {"/panels/panel-1/plugin-ids", QVariantList{4}},
                                           {"/panels/panel-1/background-style", 1u},
                                           {"/panels/panel-1/background-rgba", QVariantList{1.0, 1.0, 1.0, 1.0}},
                                           {"/panels/panel-2/plugin-ids", QVariantList{5}},
                                           {"/panels/panel-2/background-style", 1u},
                                           {"/panels/panel-2/background-rgba", QVariantList{0.1, 0.1, 0.1, 1.0}}});
  const struct {
    const char* name;
    QVariantMap panel;
    const char* theme;
    std::vector<std::pair<const char*, QByteArray>> files;
    std::optional<bool> dark;
  } cases[] = {
      {"Adwaita, the default", xfcePanel(), "", {}, false},
      {"dark mode with Adwaita's dark variant", xfcePanel({{"/panels/dark-mode", true}}), "Adwaita", {}, true},
      {"dark mode, a theme without one",
       xfcePanel({{"/panels/dark-mode", true}}),
       "Greybird",
       {{"share/themes/Greybird/gtk-3.0/gtk.css", ""}},
       false},
      {"dark mode, a theme with gtk-dark.css",
       xfcePanel({{"/panels/dark-mode", true}}),
       "Greybird",
       {{"share/themes/Greybird/gtk-3.0/gtk.css", ""}, {"share/themes/Greybird/gtk-3.0/gtk-dark.css", ""}},
       true},
      {"dark mode, a theme that is not installed: GTK's light Adwaita", xfcePanel({{"/panels/dark-mode", true}}), "Xfce", {}, false},
      {"dark mode, no theme named: Adwaita's dark variant", xfcePanel({{"/panels/dark-mode", true}}), "", {}, true},
      {"a dark theme", xfcePanel(), "Greybird-dark", {{"data/themes/Greybird-dark/gtk-3.0/gtk.css", ""}}, true},
      {"GTK's settings name the theme", xfcePanel(), "", {{"config/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita-dark\n"},
                                                   {"share/themes/Adwaita-dark/gtk-3.0/gtk.css", ""}},
       true},
      {"a solid colour", xfcePanel({{"/panels/panel-1/background-style", 1u}, {"/panels/panel-1/background-rgba", QVariantList{0.2, 0.2, 0.25, 1.0}}}), "", {}, true},
      {"a light solid colour in dark mode",
       xfcePanel({{"/panels/dark-mode", true},
                  {"/panels/panel-1/background-style", 1u},
                  {"/panels/panel-1/background-rgba", QVariantList{0.9, 0.9, 0.9, 1.0}}}),
       "",
       {},
       false},
      {"an image", xfcePanel({{"/panels/panel-1/background-style", 2u}}), "", {}, std::nullopt},
      {"the panel holding the tray", twoPanels, "", {}, true},
  };
  for (const auto& c : cases) {
    Tree tree;
    for (const auto& [path, text] : c.files) tree.write(QString::fromLatin1(path), text);
    EXPECT_EQ(dark(tv::PanelAppearance::xfcePanelColor(c.panel, QString::fromLatin1(c.theme), tree.folders())), c.dark)
        << c.name;
  }
}

TEST(PanelAppearance, PlasmasDesktopThemeAndColours) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> files;
    std::optional<bool> dark;
  } cases[] = {
      {"Breeze, light by default", {}, false},
      {"Breeze Dark", {{"config/plasmarc", "[Theme]\nname=breeze-dark\n"}}, true},
      {"the default theme takes the colour scheme", {{"config/kdeglobals", "[Colors:Window]\nBackgroundNormal=35,38,41\n"}}, true},
      {"a theme of its own", {{"config/plasmarc", "[Theme]\nname=Sweet\n"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Tree tree;
    for (const auto& [path, text] : c.files) tree.write(QString::fromLatin1(path), text);
    EXPECT_EQ(dark(tv::PanelAppearance::plasmaPanelColor(tree.folders())), c.dark) << c.name;
  }
}

// The fake runs on a thread of its own: the reader's calls block.
class XfconfTest : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    xfconf = new FakeXfconf;
    xfconf->channels["xfce4-panel"] = xfcePanel();
    service = std::make_unique<tvtest::BusService>(xfconf, "org.xfce.Xfconf", "/org/xfce/Xfconf");
    ASSERT_TRUE(service->ok());
  }
  void TearDown() override {
    service.reset();
    tv::Appearance::instance().setStatusBarLook(tv::Appearance::BarLook::Desktop);
  }
  // xfconf-query -c xfce4-panel -p /panels/dark-mode -s VALUE
  void setDarkMode(bool value) {
    QMetaObject::invokeMethod(
        xfconf, [x = xfconf, value] { x->channels["xfce4-panel"].insert("/panels/dark-mode", value); },
        Qt::BlockingQueuedConnection);
    QDBusMessage signal = QDBusMessage::createSignal("/org/xfce/Xfconf", "org.xfce.Xfconf", "PropertyChanged");
    signal << QStringLiteral("xfce4-panel") << QStringLiteral("/panels/dark-mode")
           << QVariant::fromValue(QDBusVariant(value));
    service->connection().send(signal);
  }
  FakeXfconf* xfconf = nullptr;
  std::unique_ptr<tvtest::BusService> service;
};

// An item whose content is the status bar's label colour, as module views draw it.
QImage labelColoured(qreal ratio) {
  QImage img(QSize(22, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(QRectF(6, 6, 10, 10), tv::Appearance::instance().isDark() ? Qt::white : Qt::black);
  return img;
}

TEST_F(XfconfTest, XfcesDarkModeTurnedOnWhileRunningTurnsTheItemsLight) {
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("panel-5-systray"), false, false});
  EXPECT_EQ(panel.isDark(), std::optional<bool>(false));  // Adwaita, light

  // What the items draw follows, through the presenter.
  tvtest::FakeWatcher watcher;
  tvtest::FakeHost host;
  tv::SniPresenter presenter;
  presenter.setTrayHost(tv::TrayHost{QStringLiteral("panel-5-systray"), false, false});
  tv::StatusItem item;
  item.setRenderer(labelColoured);
  presenter.addItem(&item);
  const QString service = presenter.notifierItem(&item)->serviceName();
  auto centre = [&] {
    const QImage icon = host.iconPixmap(service).value(0).toImage();
    return icon.width() > 11 ? icon.pixelColor(11, 11) : QColor();
  };
  // Once on the bus (its connection is made off the main thread).
  ASSERT_TRUE(tvtest::waitFor([&] { return centre() == QColor(Qt::black); }));

  QSignalSpy changed(&panel, &tv::PanelAppearance::changed);
  setDarkMode(true);
  ASSERT_TRUE(tvtest::waitFor([&] { return !changed.isEmpty(); }));
  EXPECT_EQ(panel.isDark(), std::optional<bool>(true));
  ASSERT_TRUE(tvtest::waitFor([&] { return centre() == QColor(Qt::white); }));
  // No rim: the panel's colour is known.
  EXPECT_EQ(host.iconPixmap(service).value(0).toImage().pixelColor(4, 11).alpha(), 0);

  setDarkMode(false);
  ASSERT_TRUE(tvtest::waitFor([&] { return centre() == QColor(Qt::black); }));
}

// xfconf's PropertyChanged was taken from any sender on the bus: now only
// from the owner of xfconf's name, as every service's signals.
TEST_F(XfconfTest, OnlyXfconfdsOwnSignalIsFollowed) {
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("panel-5-systray"), false, false});
  EXPECT_EQ(panel.isDark(), std::optional<bool>(false));
  QSignalSpy changed(&panel, &tv::PanelAppearance::changed);
  // Its first reads answered: xfconf's owner is known by then.
  ASSERT_TRUE(tvtest::waitFor([&] { return xfconf->reads >= 2; }));
  tvtest::settle();
  const int reads = xfconf->reads;
  QMetaObject::invokeMethod(
      xfconf, [x = xfconf] { x->channels["xfce4-panel"].insert("/panels/dark-mode", true); },
      Qt::BlockingQueuedConnection);
  QDBusMessage signal = QDBusMessage::createSignal("/org/xfce/Xfconf", "org.xfce.Xfconf", "PropertyChanged");
  signal << QStringLiteral("xfce4-panel") << QStringLiteral("/panels/dark-mode") << QVariant::fromValue(QDBusVariant(true));
  ASSERT_TRUE(tvtest::sendAsStranger(signal));
  // A change heard is read after a short settling: well past it, nothing was.
  tvtest::spin(1000);
  EXPECT_EQ(xfconf->reads, reads) << "another sender was heard";
  EXPECT_TRUE(changed.isEmpty());
  // xfconfd's own is.
  setDarkMode(true);
  ASSERT_TRUE(tvtest::waitFor([&] { return panel.isDark() == std::optional<bool>(true); }));
}

// Plasma's colours switched (plasma-apply-colorscheme rewrites kdeglobals)
// where the portal has no backend of Plasma's: it answers "no preference"
// and tells of no change. The squares turned dark from the file while the
// windows waited for the portal: both follow the file, read one way.
TEST(PanelAppearance, PlasmasColoursSwitchedWithoutThePortalTurnTheSquaresAndTheWindowsAlike) {
  if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon for the portal";
  tv::Appearance& appearance = tv::Appearance::instance();
  // Last, once the folders and the portal are gone: as it was.
  const auto restore = qScopeGuard([&] {
    appearance.setPaletteFollows(false);
    appearance.refresh();
  });
  Tree tree;
  const QByteArray light = "[General]\nColorScheme=BreezeLight\n[Colors:Window]\nBackgroundNormal=239,240,241\n";
  const QByteArray dark = "[General]\nColorScheme=BreezeDark\n[Colors:Window]\nBackgroundNormal=32,35,38\n";
  tree.write("config/kdeglobals", light);
  const Folders f = tree.folders();
  tvtest::ScopedEnv home("XDG_CONFIG_HOME", f.configHome), dirs("XDG_CONFIG_DIRS", f.configDirs.join(u':')),
      desktop("XDG_CURRENT_DESKTOP", QStringLiteral("KDE")), forced("TALLYVANE_APPEARANCE", QString());
  tvtest::StandInPortal portal(0);
  ASSERT_TRUE(portal.ok());
  appearance.setPaletteFollows(true);
  appearance.refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return appearance.portalColorScheme() == std::optional<uint>(0); }));
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("plasmashell"), false, false});
  // The squares, the appearance and the windows' palette, all light or all dark.
  const auto all = [&](bool wanted) {
    return panel.isDark() == std::optional<bool>(wanted) && appearance.isDark() == wanted &&
           tv::Appearance::isDarkColor(QGuiApplication::palette().color(QPalette::Window)) == wanted;
  };
  EXPECT_TRUE(all(false));
  QSignalSpy changed(&appearance, &tv::Appearance::changed);
  // Written anew in its place, as KConfig saves.
  tree.write("config/kdeglobals.new", dark);
  ASSERT_TRUE(QFile::remove(tree.dir.filePath("config/kdeglobals")));
  ASSERT_TRUE(QFile::rename(tree.dir.filePath("config/kdeglobals.new"), tree.dir.filePath("config/kdeglobals")));
  EXPECT_TRUE(tvtest::waitFor([&] { return all(true); }))
      << "squares " << panel.isDark().value_or(false) << ", windows " << appearance.isDark();
  EXPECT_EQ(changed.size(), 1);
  // And back, written over.
  tree.write("config/kdeglobals", light);
  EXPECT_TRUE(tvtest::waitFor([&] { return all(false); }))
      << "squares " << panel.isDark().value_or(true) << ", windows " << appearance.isDark();
}

TEST(PanelAppearance, LXQtsThemeSwitchedWhileRunningIsFollowed) {
  Tree tree;
  tree.write("share/lxqt/themes/dark/lxqt-panel.qss", kDarkQss);
  tree.write("share/lxqt/themes/light/lxqt-panel.qss", kLightQss);
  tree.write("config/lxqt/lxqt.conf", "[General]\ntheme=dark\n");
  const Folders f = tree.folders();
  tvtest::ScopedEnv home("XDG_CONFIG_HOME", f.configHome), dirs("XDG_CONFIG_DIRS", f.configDirs.join(u':')),
      data("XDG_DATA_HOME", f.dataHome), dataDirs("XDG_DATA_DIRS", f.dataDirs.join(u':'));
  tv::PanelAppearance panel(tv::TrayHost{QStringLiteral("lxqt-panel"), false, false});
  EXPECT_EQ(panel.isDark(), std::optional<bool>(true));
  // LXQt's settings write a new file in place of the old.
  tree.write("config/lxqt/lxqt.conf.new", "[General]\ntheme=light\n");
  ASSERT_TRUE(QFile::remove(tree.dir.filePath("config/lxqt/lxqt.conf")));
  ASSERT_TRUE(QFile::rename(tree.dir.filePath("config/lxqt/lxqt.conf.new"), tree.dir.filePath("config/lxqt/lxqt.conf")));
  ASSERT_TRUE(tvtest::waitFor([&] { return panel.isDark() == std::optional<bool>(false); }));
  // And back, written over.
  tree.write("config/lxqt/lxqt.conf", "[General]\ntheme=dark\n");
  ASSERT_TRUE(tvtest::waitFor([&] { return panel.isDark() == std::optional<bool>(true); }));
}

TEST(PanelAppearance, OnAPanelNothingTellsAboutTheItemsAreLightAndOutlined) {
  tv::Appearance& appearance = tv::Appearance::instance();
  appearance.setStatusBarLook(tv::Appearance::BarLook::Unknown);
  tv::StatusItem item(tv::StatusItem::VariableLength);
  item.setRenderer(labelColoured);
  for (qreal ratio : {1.0, 2.0}) {
    const QImage img = item.image(ratio);
    const int s = int(ratio);
    EXPECT_EQ(img.pixelColor(11 * s, 11 * s), QColor(Qt::white)) << ratio;  // light content
    const QColor rim = img.pixelColor(6 * s - 1, 11 * s);                     // just outside it
    EXPECT_GT(rim.alpha(), 150) << ratio;
    EXPECT_LT(rim.lightness(), 40) << ratio;
    EXPECT_EQ(img.pixelColor(2 * s, 11 * s).alpha(), 0) << ratio;  // and nothing further out
  }
  appearance.setStatusBarLook(tv::Appearance::BarLook::Light);
  item.refresh();
  EXPECT_EQ(item.image(1.0).pixelColor(11, 11), QColor(Qt::black));
  EXPECT_EQ(item.image(1.0).pixelColor(5, 11).alpha(), 0);
  appearance.setStatusBarLook(tv::Appearance::BarLook::Desktop);
}

using tv::wcag::contrastRatio;
// `c` drawn at its alpha over `bar`.
QColor over(const QColor& c, const QColor& bar) {
  const double a = c.alphaF();
  return QColor::fromRgbF(float(c.redF() * a + bar.redF() * (1 - a)), float(c.greenF() * a + bar.greenF() * (1 - a)),
                          float(c.blueF() * a + bar.blueF() * (1 - a)));
}

// The same colour, but for the rounding of a premultiplied pixel.
bool same(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1 &&
         a.alpha() == b.alpha();
}

TEST(PanelAppearance, WhatAnItemDrawsKeepsAContrastOfThreeWithAKnownPanel) {
  // Panels as drawn: Xfce's Adwaita dark and light, LXQt's "light", black,
  // and Plasma's translucent light panel over its wallpaper.
  const QColor bars[] = {QColor(0x35, 0x35, 0x35), QColor(0xf6, 0xf5, 0xf4), QColor(0xc0, 0xc0, 0xc0), Qt::black,
                         QColor(0xcb, 0xcb, 0xcc)};
  enum Kind { Grey, Colour, Greyed };
  const struct {
    const char* name;
    QColor ink;
    Kind kind;
  } inks[] = {{"black text", QColor::fromRgbF(0, 0, 0, 0.85f), Grey},
              {"white text", QColor::fromRgbF(1, 1, 1, 0.9f), Grey},
              {"the alert red", QColor::fromRgbF(1, 0.23f, 0.19f, 0.9f), Colour},
              {"the warning orange", QColor::fromRgbF(1, 0.58f, 0, 0.9f), Colour},
              {"a green arrow", QColor(52, 199, 89), Colour},
              {"a user's yellow", QColor(255, 214, 10), Colour},
              {"a user's blue", QColor(10, 60, 255), Colour},
              {"a greyed black glyph", QColor::fromRgbF(0, 0, 0, 0.85f * 0.3f), Greyed},
              {"a greyed white glyph", QColor::fromRgbF(1, 1, 1, 0.9f * 0.3f), Greyed}};
  for (const QColor& bar : bars)
    for (const auto& ink : inks) {
      SCOPED_TRACE(testing::Message() << ink.name << " on " << bar.name().toStdString());
      // A 4x4 glyph with room for a rim, and a faint track pixel apart.
      QImage img(12, 8, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) img.setPixelColor(x, y, ink.ink);
      img.setPixelColor(10, 4, QColor::fromRgbF(1, 1, 1, 0.15f));
      tv::StatusItem::keepLegibleOn(img, bar);
      EXPECT_GE(tvtest::glyphContrast(tvtest::onBar(img, bar), bar), 3.0);
      const QColor core = img.pixelColor(3, 3);
      const bool legibleAsDrawn = contrastRatio(over(ink.ink, bar), bar) >= 3.0;
      if (legibleAsDrawn) {
        EXPECT_TRUE(same(core, ink.ink)) << "left as it was";
        EXPECT_EQ(img.pixelColor(1, 3).alpha(), 0) << "and no rim";
      }
      switch (ink.kind) {
        case Grey:
          EXPECT_EQ(core.alpha(), ink.ink.alpha());
          break;
        case Colour:
          // A shade of it, or the colour itself inside a rim: never another hue.
          EXPECT_EQ(core.alpha(), ink.ink.alpha());
          EXPECT_NEAR(core.hsvHue(), ink.ink.hsvHue(), 12);
          if (contrastRatio(over(core, bar), bar) < 3.0) {
            EXPECT_TRUE(same(core, ink.ink)) << "kept, not muddied";
            EXPECT_GE(contrastRatio(over(img.pixelColor(1, 3), bar), bar), 3.0) << "inside a rim that reads";
          }
          break;
        case Greyed:
          // Legible, yet fainter than the glyphs beside it (drawn, as they
          // are, in the colour that suits the panel).
          if (contrastRatio(QColor(ink.ink.rgb()), bar) >= 4.5) {
            EXPECT_LT(core.alpha(), 230);
          }
          break;
      }
      EXPECT_EQ(img.pixelColor(10, 4).alpha(), 38) << "the track as drawn";
      EXPECT_EQ(img.pixelColor(11, 0).alpha(), 0);
    }
  // A yellow on a light panel is that case: no shade of it near enough reads.
  QImage yellow(12, 8, QImage::Format_ARGB32_Premultiplied);
  yellow.fill(Qt::transparent);
  for (int x = 2; x < 6; ++x) yellow.setPixelColor(x, 3, QColor(255, 214, 10));
  tv::StatusItem::keepLegibleOn(yellow, QColor(0xf6, 0xf5, 0xf4));
  EXPECT_EQ(yellow.pixelColor(3, 3), QColor(255, 214, 10));
  EXPECT_EQ(yellow.pixelColor(3, 2).alpha(), 255);
}

// A square of 22 points at `ratio`, filled shapes drawn antialiased by `draw`.
QImage squareItem(qreal ratio, const std::function<void(QPainter&)>& draw) {
  QImage img(qRound(22 * ratio), qRound(22 * ratio), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  draw(p);
  return img;
}

// A gauge as the CPU item draws it: a faint disc (the track) and over it a
// wedge from twelve o'clock.
QImage pieGauge(qreal ratio, double percent, const QColor& track, const QColor& ink) {
  return squareItem(ratio, [&](QPainter& p) {
    if (track.isValid()) {
      p.setBrush(track);
      p.drawEllipse(QRectF(3, 3, 16, 16));
    }
    QPainterPath wedge;
    wedge.moveTo(11, 11);
    wedge.arcTo(QRectF(3, 3, 16, 16), 90, -percent * 3.6);
    wedge.closeSubpath();
    p.setBrush(ink);
    p.drawPath(wedge);
  });
}

// `drawn` (one shape) made legible on `bar`: every pixel of the shape takes
// the same shade as its body, soft edges included, or the colour stays and
// a rim that reads goes all round it.
void expectMadeLegibleAsAWhole(const QImage& drawn, const QColor& bar) {
  QImage img = drawn;
  tv::StatusItem::keepLegibleOn(img, bar);
  QPoint strongest;  // the body: where the shape is drawn strongest
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (drawn.pixelColor(x, y).alpha() > drawn.pixelColor(strongest).alpha()) strongest = {x, y};
  const QColor core = img.pixelColor(strongest);
  const bool kept = contrastRatio(over(core, bar), bar) < 3.0;
  // Whether a pixel next to (x, y) is of the shape.
  const auto beside = [&](int x, int y) {
    for (int j = std::max(0, y - 1); j <= std::min(img.height() - 1, y + 1); ++j)
      for (int i = std::max(0, x - 1); i <= std::min(img.width() - 1, x + 1); ++i)
        if (drawn.pixelColor(i, j).alpha() >= 32) return true;
    return false;
  };
  int apart = 0, unrimmed = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor before = drawn.pixelColor(x, y), after = img.pixelColor(x, y);
      if (!kept && before.alpha() >= 32) {
        // One colour throughout, at the alphas drawn.
        // (a faint pixel holds its colour only roughly)
        const int near = 3 + 510 / before.alpha();
        if (after.alpha() != before.alpha() || std::abs(after.red() - core.red()) > near ||
            std::abs(after.green() - core.green()) > near || std::abs(after.blue() - core.blue()) > near)
          ++apart;
      } else if (kept && before.alpha() == 0 && beside(x, y) &&
                 (after.alpha() != 255 || contrastRatio(after, bar) < 4.5)) {
        ++unrimmed;
      }
    }
  EXPECT_EQ(apart, 0) << "pixels of the shape decided apart from it";
  EXPECT_EQ(unrimmed, 0) << "gaps in the rim";
}

// A shape is made legible as a whole: one decision for its colour, taken
// by its soft edges and where it blends with the track too (before, each
// pixel decided alone: a shaded wedge with dark blocks at its edge, or
// bright ones spilling past the gauge); a rim, where its colour is kept,
// goes round its outline and stays on the gauge.
TEST(PanelAppearance, AShapeIsMadeLegibleAsAWhole) {
  const struct {
    const char* name;
    QColor bar;
    bool dark;
  } bars[] = {
      {"Breeze", QColor(0xd6, 0xdc, 0xdf), false},      {"Plasma without wallpaper", QColor(0xcb, 0xcb, 0xcc), false},
      {"Xfce light", QColor(0xf6, 0xf5, 0xf4), false},  {"Breeze Dark", QColor(0x2c, 0x31, 0x37), true},
      {"Adwaita dark", QColor(0x35, 0x35, 0x35), true}, {"black", Qt::black, true}};
  for (const auto& b : bars)
    for (qreal ratio : {1.0, 2.0}) {
      // The CPU item's alert red and track in the bar's appearance.
      QColor red = b.dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
      red.setAlphaF(0.8f);
      const QColor track = b.dark ? QColor::fromRgbF(1, 1, 1, 0.18f) : QColor::fromRgbF(0, 0, 0, 0.12f);
      const int px = qRound(ratio);
      for (double percent : {30.0, 60.0, 85.0}) {
        SCOPED_TRACE(testing::Message() << b.name << " at " << ratio << "x, " << percent << "%");
        const QImage drawn = pieGauge(ratio, percent, track, red);
        QImage img = drawn;
        tv::StatusItem::keepLegibleOn(img, b.bar);
        int outside = 0;
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x)
            if (drawn.pixelColor(x, y).alpha() == 0 && img.pixelColor(x, y).alpha() != 0) ++outside;
        EXPECT_EQ(outside, 0) << "nothing drawn outside the gauge";
        // The wedge well inside (two o'clock, half way out), and the track
        // just left of its twelve o'clock edge.
        const QColor body = over(img.pixelColor(qRound(13.5 * ratio), qRound(8 * ratio)), b.bar);
        const QColor beside = over(img.pixelColor(qRound(11 * ratio) - 1 - px / 2, qRound(6 * ratio)), b.bar);
        if (contrastRatio(body, b.bar) < 3.0) {
          EXPECT_TRUE(same(img.pixelColor(qRound(13.5 * ratio), qRound(8 * ratio)),
                           drawn.pixelColor(qRound(13.5 * ratio), qRound(8 * ratio))))
              << "a colour no near shade makes legible stays as drawn";
          EXPECT_GE(contrastRatio(beside, b.bar), 3.0) << "inside a rim on the gauge";
        }
      }
      // The same wedge alone, and an arrow.
      const QColor green(52, 199, 89);
      const struct {
        const char* name;
        QImage drawn;
      } shapes[] = {{"the wedge", pieGauge(ratio, 30, QColor(), red)},
                    {"an arrow", squareItem(ratio, [&](QPainter& p) {
                       p.setBrush(green);
                       p.drawPolygon(QPolygonF({QPointF(4.3, 6.2), QPointF(17.6, 6.2), QPointF(11, 16.7)}));
                     })}};
      for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.name << " on " << b.name << " at " << ratio << "x");
        expectMadeLegibleAsAWhole(shape.drawn, b.bar);
      }
    }
}

// The panel's colour in a picture of it: what most of it shows, the part
// hardest to read on where it varies, whatever the items draw over it.
TEST(PanelAppearance, ThePanelsColourInAPictureOfIt) {
  auto panel = [](const QColor& top, const QColor& bottom) {
    QImage img(200, 28, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 28);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
  };
  // Items drawn over a third of it, antialiased.
  auto withItems = [](QImage img, const QColor& ink) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int x = 130; x < 200; x += 24) p.setBrush(ink), p.setPen(Qt::NoPen), p.drawEllipse(QRectF(x + 3, 6, 16, 16));
    p.fillRect(QRect(0, 8, 60, 12), ink);
    return img;
  };
  QImage noise(64, 28, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 37) % 256, (y * 91 + x * 13) % 256, (x * y * 7) % 256));
  const QColor light(0xf6, 0xf5, 0xf4), dark(0x35, 0x35, 0x35);
  const struct {
    const char* name;
    QImage picture;
    QColor expected;  // invalid: nothing tells
    int tolerance;
  } cases[] = {
      {"a light panel under white items", withItems(panel(light, light), Qt::white), light, 0},
      {"a dark panel under white items", withItems(panel(dark, dark), Qt::white), dark, 6},
      {"a light panel under dark items", withItems(panel(light, light), QColor(20, 20, 20)), light, 6},
      // Plasma's translucent panel over its wallpaper: its darker part.
      {"a light gradient", withItems(panel(QColor(0xd6, 0xdc, 0xdf), QColor(0xcb, 0xcb, 0xcc)), Qt::black),
       QColor(0xcd, 0xce, 0xcf), 3},
      {"a dark gradient: its lighter part", panel(QColor(0x20, 0x20, 0x28), QColor(0x30, 0x30, 0x38)),
       QColor(0x2e, 0x2e, 0x36), 3},
      {"no colour holds a quarter", noise, QColor(), 0},
      {"nothing", QImage(), QColor(), 0},
  };
  for (const auto& c : cases) {
    const QColor got = tv::PanelPixels::dominantColor(c.picture);
    ASSERT_EQ(got.isValid(), c.expected.isValid()) << c.name;
    if (!got.isValid()) continue;
    EXPECT_LE(std::abs(got.red() - c.expected.red()), c.tolerance) << c.name << " " << got.name().toStdString();
    EXPECT_LE(std::abs(got.green() - c.expected.green()), c.tolerance) << c.name << " " << got.name().toStdString();
    EXPECT_LE(std::abs(got.blue() - c.expected.blue()), c.tolerance) << c.name << " " << got.name().toStdString();
  }
}

}  // namespace

#include "PanelAppearanceTest.moc"
