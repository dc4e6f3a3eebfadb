#include "platform/core/Process.h"
#include "tests/support/TestSupport.h"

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
  tv::process::setExtensionPointIdentifier({});
  EXPECT_EQ(tv::process::extensionPointIdentifier(), QString());
}
