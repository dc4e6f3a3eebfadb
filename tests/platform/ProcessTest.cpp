#include "platform/core/Process.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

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

// A quit asked for by a signal is ended by its bound only where the main
// thread stops answering: never while it works outside the event loop (a
// slow start or teardown on a busy machine) or its loop waits (a quit step
// that takes its time). A signal before the loop exists is heard once it
// runs; one ignored as the process started (nohup) stays ignored.
TEST(Process, TheQuitsBoundEndsOnlyAMainThreadThatStoppedAnswering) {
  constexpr int kBoundMs = 1000;
  struct Case {
    const char* how;
    bool ended;          // by the bound, with its line
    const char* prints;  // else what it prints before it ends by itself
  };
  const Case cases[] = {
      {"stuck", true, ""},
      {"working", false, "worked\n"},
      {"waiting", false, "heard SIGTERM\n"},
      {"early", false, "heard SIGTERM\n"},
      {"nohup", false, "heard SIGTERM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QProcess child;
    child.start(QStringLiteral(TV_QUIT_WATCH), {QString::fromLatin1(c.how), QString::number(kBoundMs)});
    ASSERT_TRUE(child.waitForFinished(tvtest::kPatienceMs)) << "still running";
    const QByteArray errors = child.readAllStandardError();
    const int lines = int(errors.count("SIGTERM cannot go on: the main thread has not answered for 1 s"));
    if (c.ended) {
      EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
      EXPECT_EQ(child.exitCode(), SIGTERM);
      EXPECT_EQ(lines, 1) << errors.toStdString();
    } else {
      EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
      EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
      EXPECT_EQ(lines, 0) << errors.toStdString();
      EXPECT_EQ(child.readAllStandardOutput(), QByteArray(c.prints));
    }
  }
}
