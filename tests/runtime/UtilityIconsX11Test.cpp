// The utilities menus under a desktop whose icon theme gives every file type
// an icon (Xfce's, GNOME's: ctest runs this as Xfce). "Open Network
// Settings..." showed a blank document there, in the menu and in the
// Utilities tab, beside entries with none: its macOS path, with nothing
// standing in for it, got the icon of an unknown file.
#include "common/modules/VKMGenericModuleController.h"
#include "platform/bundle/Workspace.h"
#include "platform/menu/Menu.h"
#include "tests/support/ModuleMenus.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace {

TEST(UtilityIconsX11, AnItemCarriesItsStandInsIconOrNone) {
  if (tvtest::x11Display().isEmpty()) GTEST_SKIP() << "no X server of the test's own (TV_TEST_XVFB=1, Xvfb)";
  // An icon theme of the test's own, with the icons of unknown files.
  QTemporaryDir themes;
  tvtest::writeFile(themes.path() + "/tvtest/index.theme",
                    "[Icon Theme]\nName=tvtest\nDirectories=32x32/mimetypes\n\n"
                    "[32x32/mimetypes]\nSize=32\nContext=MimeTypes\nType=Fixed\n");
  QDir().mkpath(themes.path() + "/tvtest/32x32/mimetypes");
  QImage blank(32, 32, QImage::Format_ARGB32);
  blank.fill(Qt::white);
  for (const char* name : {"application-x-generic", "application-octet-stream", "unknown", "text-x-generic"})
    ASSERT_TRUE(blank.save(themes.path() + "/tvtest/32x32/mimetypes/" + name + ".png"));
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({themes.path()});
  QIcon::setThemeName("tvtest");
  if (QFileIconProvider().icon(QFileInfo("/nonexistent/Network.prefPane")).isNull()) {
    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
    GTEST_SKIP() << "this desktop takes no file-type icons from the theme (XDG_CURRENT_DESKTOP=XFCE does)";
  }

  QTemporaryDir apps;
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(QColor(40, 110, 220));
  ASSERT_TRUE(picture.save(apps.path() + "/network.png"));
  const QByteArray entry = "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true\n";
  const struct {
    const char* name;
    QByteArray networkEntry;  // nm-connection-editor's; empty: none installed
    bool icon;
  } cases[] = {
      {"nothing installed", {}, false},
      {"its icon is found", entry + "Icon=" + QFile::encodeName(apps.path()) + "/network.png\n", true},
      {"its icon is nowhere", entry + "Icon=tallyvane-test-no-such-icon\n", false},
      {"it names no icon", entry, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(apps.path() + "/nm-connection-editor.desktop");
    if (!c.networkEntry.isEmpty()) tvtest::writeFile(apps.path() + "/nm-connection-editor.desktop", c.networkEntry);
    tv::Workspace::shared().setApplicationDirectories({apps.path()});
    // The network module's settings, the battery module's (no stand-in here)
    // and a terminal (none installed), as the modules list them.
    VKMGenericModuleController controller;
    controller.dicoActions = {
        QVariantMap{{"Open Network Preferences...", "/System/Library/PreferencePanes/Network.prefPane"}},
        QVariantMap{{"Battery Preferences...", "/System/Library/PreferencePanes/Battery.prefPane"}},
        QVariantMap{{"Open Terminal...", "com.apple.Terminal"}}};
    tv::Menu* menu = tvtest::moduleOwnedMenu(&controller, [&] { return controller.utilitiesMenu(); });
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 3);
    const QIcon network = menu->items()[0]->image();
    EXPECT_EQ(!network.isNull(), c.icon);
    if (c.icon) {
      EXPECT_EQ(network.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(40, 110, 220));
    }
    EXPECT_TRUE(menu->items()[1]->image().isNull());
    EXPECT_TRUE(menu->items()[2]->image().isNull());
  }
  tv::Workspace::shared().setApplicationDirectories({});
  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(searchPaths);
}

}  // namespace
