#include "platform/core/Process.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

TEST(Process, TheExtensionPointComesFromTheInfoPlist) {
  QTemporaryDir folder;
  struct Case {
    const char* name;
    QByteArray dict;  // the Info.plist's top-level dictionary
    QString point;
  };
  const Case cases[] = {
      {"widget",
       "<key>NSExtension</key><dict><key>NSExtensionPointIdentifier</key>"
       "<string>com.apple.widgetkit-extension</string></dict>",
       "com.apple.widgetkit-extension"},
      {"application", "<key>CFBundleIdentifier</key><string>com.brantholm.tallyvane</string>", {}},
      {"no dictionary", "<key>NSExtension</key><string>com.apple.widgetkit-extension</string>", {}},
      {"no string", "<key>NSExtension</key><dict><key>NSExtensionPointIdentifier</key><integer>3</integer></dict>", {}},
  };
  for (const Case& c : cases) {
    const QString path = folder.filePath(QString::fromLatin1(c.name) + ".plist");
    tvtest::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + c.dict +
                                "</dict></plist>\n");
    EXPECT_EQ(tv::process::extensionPointIdentifierInInfoPlist(path), c.point) << c.name;
  }
  EXPECT_EQ(tv::process::extensionPointIdentifierInInfoPlist(folder.filePath("missing.plist")), QString());

  // What main() sets wins; clearing it gives the main bundle's answer back
  // (a test executable has no Info.plist).
  tv::process::setExtensionPointIdentifier("com.example.point");
  EXPECT_EQ(tv::process::extensionPointIdentifier(), "com.example.point");
  EXPECT_FALSE(tv::process::isWidgetExtension()) << "another extension is no widget";
  tv::process::setExtensionPointIdentifier("com.apple.widgetkit-extension");
  EXPECT_TRUE(tv::process::isWidgetExtension());
  tv::process::setExtensionPointIdentifier({});
  EXPECT_EQ(tv::process::extensionPointIdentifier(), QString());
  EXPECT_FALSE(tv::process::isWidgetExtension());
}

// A delayed, detached start passes a path full of shell characters and its
// arguments as they are: nothing is ever read by a shell.
TEST(Process, StartsAProgramLaterWhateverItsPathHolds) {
  QTemporaryDir folder;
  const QString dir = folder.path() + "/Tally \"Vane\" $HOME `id`;.app";
  const QString program = dir + "/run me";
  tvtest::writeFile(program, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"$(dirname \"$0\")/ran\"\n");
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  ASSERT_TRUE(tv::process::startDetachedAfter(0.5, program, {"one arg", "$HOME"}));
  EXPECT_FALSE(QFile::exists(dir + "/ran")) << "it waits first";
  ASSERT_TRUE(tvtest::waitFor([&] { return !tvtest::readFile(dir + "/ran").isEmpty(); }));
  EXPECT_EQ(QString::fromUtf8(tvtest::readFile(dir + "/ran")), program + "|one arg|$HOME|");

  tvtest::writeFile(folder.path() + "/plain", "not executable");
  EXPECT_FALSE(tv::process::startDetachedAfter(0, folder.path() + "/plain", {}));
  EXPECT_FALSE(tv::process::startDetachedAfter(0, folder.path() + "/missing", {}));
  EXPECT_FALSE(tv::process::startDetachedAfter(0, folder.path(), {})) << "a folder";
}
