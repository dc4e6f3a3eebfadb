// The dark or light preference without a portal: the desktop's own settings
// files, and the setting that forces one.
#include <QDir>
#include <QColor>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>

#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"

#include <gtest/gtest.h>

namespace {

// Missing parent directories are made first, because opening a QFile for writing does not create
// them. The file closes when f goes out of scope, so the text is on disk before a caller's next
// line reads it. The assertion sits in a void helper, so a failed open leaves this function but
// not the test that called it.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Each row puts one file into an otherwise empty configuration directory and asks with the row's
// desktop name. The same kdeglobals that means dark under KDE gives no answer under XFCE, so the
// desktop's name picks the files that count. The GTK rows also answer under GNOME, XFCE and an
// empty name. With no lxqt.conf at all, LXQt is expected to be dark.
TEST(Appearance, TheDesktopsSettingsSayDarkOrLight) {
  const struct {
    const char* name;
    const char* desktop;
    const char* file;
    const char* text;
    // Three answers: true is dark, false is light, and nullopt means the files say nothing, which
    // a caller must not take for light.
    std::optional<bool> dark;
  } cases[] = {
      {"gtk prefers dark", "XFCE", "gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n", true},
      {"gtk dark theme", "GNOME", "gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita-dark\n", true},
      {"gtk 4 first", "GNOME", "gtk-4.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=true\n", true},
      {"gtk light theme", "", "gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\n", false},
      {"kde dark colours", "KDE", "kdeglobals", "[Colors:Window]\nBackgroundNormal=35,38,41\n", true},
      {"kde light colours", "KDE", "kdeglobals", "[Colors:Window]\nBackgroundNormal=239,240,241\n", false},
      {"kde scheme name", "KDE", "kdeglobals", "[General]\nColorScheme=BreezeDark\n", true},
      {"lxqt dark theme", "LXQt", "lxqt/lxqt.conf", "[General]\ntheme=dark\n", true},
      {"lxqt light theme", "LXQt", "lxqt/lxqt.conf", "[General]\ntheme=light\n", false},
      {"lxqt without a theme", "LXQt", "lxqt/other.conf", "", true},
      {"xfce dark theme", "XFCE", "xfce4/xfconf/xfce-perchannel-xml/xsettings.xml",
       "<channel name=\"xsettings\"><property name=\"Net\" type=\"empty\">"
       "<property name=\"ThemeName\" type=\"string\" value=\"Greybird-dark\"/></property></channel>",
       true},
      {"another desktop's file", "XFCE", "kdeglobals", "[Colors:Window]\nBackgroundNormal=35,38,41\n", std::nullopt},
      {"nothing", "GNOME", "unrelated.ini", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh directory for each row, removed at the end of the pass, so no row reads a file left
    // by the one before.
    QTemporaryDir config;
    write(config.filePath(QString::fromLatin1(c.file)), c.text);
    EXPECT_EQ(tv::Appearance::desktopSettingsDark(config.path(), QString::fromLatin1(c.desktop)), c.dark) << c.name;
  }
}

// LXQt's session names its theme in the system's lxqt.conf (XDG_CONFIG_DIRS:
// /usr/share/lxqt's, Clearlooks); the user's file, where it names one, wins.
TEST(Appearance, LxqtsThemeComesFromTheUsersOrTheSystemsFile) {
  QTemporaryDir home, system;
  write(system.filePath("lxqt/lxqt.conf"), "[General]\ntheme=Clearlooks\n");
  // The user has no file yet, so false can come from the system's Clearlooks: the table above
  // expects true from LXQt where no theme is named.
  EXPECT_EQ(tv::Appearance::desktopSettingsDark(home.path(), "LXQt", {system.path()}), false);
  write(home.filePath("lxqt/lxqt.conf"), "[General]\nicon_theme=oxygen\n");  // no theme of its own
  EXPECT_EQ(tv::Appearance::desktopSettingsDark(home.path(), "LXQt", {system.path()}), false);
  // Opening with WriteOnly truncates, so the theme line replaces the icon line instead of joining
  // it.
  write(home.filePath("lxqt/lxqt.conf"), "[General]\ntheme=dark\n");
  EXPECT_EQ(tv::Appearance::desktopSettingsDark(home.path(), "LXQt", {system.path()}), true);
}

TEST(Appearance, ASettingForcesDarkOrLight) {
  // A null array means the variable was unset and an empty one that it was set to nothing. The
  // restoring branch at the end relies on that difference.
  const QByteArray saved = qgetenv("TALLYVANE_APPEARANCE");
  // The capital in "Light" checks that case is ignored, and "auto" that a value may force nothing.
  // The answer changes from pass to pass without a refresh, so the variable is read at each call.
  for (const auto& [value, dark] : {std::pair{"dark", std::optional<bool>(true)}, {"Light", false}, {"auto", std::nullopt}}) {
    qputenv("TALLYVANE_APPEARANCE", value);
    EXPECT_EQ(tv::Appearance::forcedDark(), dark) << value;
  }
  qputenv("TALLYVANE_APPEARANCE", "dark");
  tv::Appearance::instance().refresh();
  EXPECT_TRUE(tv::Appearance::instance().isDark());
  qputenv("TALLYVANE_APPEARANCE", "light");
  tv::Appearance::instance().refresh();
  EXPECT_FALSE(tv::Appearance::instance().isDark());
  if (saved.isNull())
    qunsetenv("TALLYVANE_APPEARANCE");
  else
    qputenv("TALLYVANE_APPEARANCE", saved);
  // The instance is shared by the whole process and would otherwise go on answering light for
  // later tests, although the variable is back.
  tv::Appearance::instance().refresh();
}

// A pane's dimmed line reads at 4.5:1 or more on the window colour, stays on
// the text's side of it, and is not stronger than it needs to be where the
// theme's own placeholder already reads.
TEST(Appearance, SecondaryTextReadsOnTheWindow) {
  struct Case {
    const char* what;
    QColor window, text, placeholder;
    // True where the theme's placeholder must come back unchanged; false where a new colour in a
    // narrow contrast band is expected.
    bool placeholderKept;
  };
  const Case cases[] = {
      {"light, half-strength placeholder (3.9:1)", QColor(239, 239, 239), QColor(0, 0, 0), QColor(0, 0, 0, 128), false},
      {"dark, grey placeholder (3.5:1)", QColor(42, 44, 48), QColor(236, 236, 236), QColor(128, 131, 136), false},
      {"Breeze Dark keeping a light theme's placeholder", QColor(49, 54, 59), QColor(252, 252, 252),
       QColor(0, 0, 0, 128), false},
      {"a placeholder that reads already", QColor(255, 255, 255), QColor(0, 0, 0), QColor(80, 80, 80), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    const QColor got = tv::Appearance::secondaryText(p);
    // The ratio counts what is seen after blending. In the first case black at alpha 128 over grey
    // 239 shows as about grey 119, which gives 3.9:1, so that placeholder has to be replaced.
    EXPECT_GE(tv::wcag::contrastRatio(got, c.window), 4.5);
    EXPECT_EQ(tv::wcag::relativeLuminance(got) > tv::wcag::relativeLuminance(c.window),
              tv::wcag::relativeLuminance(c.text) > tv::wcag::relativeLuminance(c.window));
    // Grey 80 on white reads at about 8:1 and is kept, so the upper limit of 5.0 cannot apply to
    // it. The replaced colours must land between 4.5 and 5.0.
    if (c.placeholderKept)
      EXPECT_EQ(got.rgb(), c.placeholder.rgb());
    else
      EXPECT_LT(tv::wcag::contrastRatio(got, c.window), 5.0) << "dimmed, not the full text colour";
  }
  // A theme whose own text reads below 4.5 gets that text: nothing reads better.
  QPalette faint;
  faint.setColor(QPalette::Window, QColor(128, 128, 128));
  faint.setColor(QPalette::WindowText, QColor(200, 200, 200));
  faint.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  // Grey 200 on grey 128 gives about 2.4:1, so 4.5 is out of reach without going past the text
  // colour. The result stops at the text and does not go on to white.
  EXPECT_EQ(tv::Appearance::secondaryText(faint).rgb(), QColor(200, 200, 200).rgb());
}

}  // namespace
