// Open at login on XDG autostart: when the entry is in force, writing and
// removing it (masking a system entry), its Exec line, and failures.
#include "app/core/HostApplication.h"
#include "app/core/HostBundle.h"
#include "app/services/VKMOpenAtLogin.h"
#include "app/services/VKMPreferences.h"
#include "common/modules/VKMConstants.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/DesktopEntry.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "platform/gui/Button.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// An entry whose Exec starts `program`.
QByteArray entryStarting(const QString& program) {
  return "[Desktop Entry]\nType=Application\nName=Tally Vane\nExec=" +
         tv::escapeDesktopValue(tv::quoteExecArgument(program)).toUtf8() + "\n";
}

void makeExecutable(const QString& path) {
  tvtest::writeFile(path, "#!/bin/sh\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class OpenAtLogin : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    savedHome_ = qgetenv("XDG_CONFIG_HOME");
    savedDirs_ = qgetenv("XDG_CONFIG_DIRS");
    savedDesktop_ = qgetenv("XDG_CURRENT_DESKTOP");
    hadDesktop_ = qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CONFIG_HOME", (config.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (config.path() + "/empty:" + config.path() + "/system").toUtf8());
    tv::AlertPresenter::setRecording(true);
  }
  void TearDown() override {
    tv::AlertPresenter::setRecording(false);
    qputenv("XDG_CONFIG_HOME", savedHome_);
    qputenv("XDG_CONFIG_DIRS", savedDirs_);
    if (hadDesktop_)
      qputenv("XDG_CURRENT_DESKTOP", savedDesktop_);
    else
      qunsetenv("XDG_CURRENT_DESKTOP");
    HostTest::TearDown();
  }
  // The application bundle, with its executable, as a running application has it.
  QString makeApp() {
    makeAppBundle();
    const QString executable = appContents() + "/MacOS/tallyvane";
    makeExecutable(executable);
    return executable;
  }
  QString userEntry() const { return config.path() + "/home/autostart/com.brantholm.tallyvanehelper.desktop"; }
  QString systemEntry() const { return config.path() + "/system/autostart/com.brantholm.tallyvanehelper.desktop"; }

  QTemporaryDir config;

 private:
  QByteArray savedHome_, savedDirs_, savedDesktop_;
  bool hadDesktop_ = false;
};

TEST_F(OpenAtLogin, IsInForceOnlyWhileTheEffectiveEntryStartsUs) {
  const QByteArray valid = entryStarting(makeApp());
  struct Case {
    const char* what;
    QByteArray user;    // empty: no user entry
    QByteArray system;  // empty: no system entry
    bool inForce;
  };
  const std::vector<Case> cases{
      {"no entry", "", "", false},
      {"a valid entry", valid, "", true},
      {"hidden", valid + "Hidden=true\n", "", false},
      {"disabled", valid + "X-GNOME-Autostart-enabled=false\n", "", false},
      {"explicitly enabled", valid + "X-GNOME-Autostart-enabled=true\n", "", true},
      {"not a desktop entry", "Exec=tallyvane\n", "", false},
      {"a system entry only", "", valid, true},
      {"a user entry masks the system's", valid + "Hidden=true\n", valid, false},
      {"a disabled system entry", "", valid + "X-GNOME-Autostart-enabled=false\n", false},
  };
  for (const Case& c : cases) {
    QFile::remove(userEntry());
    QFile::remove(systemEntry());
    if (!c.user.isEmpty()) tvtest::writeFile(userEntry(), c.user);
    if (!c.system.isEmpty()) tvtest::writeFile(systemEntry(), c.system);
    EXPECT_EQ(VKMOpenAtLogin().isAppPresentInLoginItems(), c.inForce) << c.what;
  }
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
}

// An entry the desktop passes over at login (one for other desktops, one
// whose TryExec program is missing) starts nothing: the box showed on while
// nothing started. Ticking it writes an entry this desktop starts.
TEST_F(OpenAtLogin, AnEntryCountsOnlyWhereTheDesktopStartsIt) {
  const QByteArray valid = entryStarting(makeApp());
  const QString tool = root.path() + "/tools/check-tool";
  makeExecutable(tool);
  const QString notExecutable = root.path() + "/tools/not-executable";
  tvtest::writeFile(notExecutable, "#!/bin/sh\n");
  struct Case {
    const char* what;
    const char* desktop;  // XDG_CURRENT_DESKTOP; null: unset
    QByteArray user;
    QByteArray system;
    bool inForce;
  };
  const std::vector<Case> cases{
      {"only for another desktop", "GNOME", valid + "OnlyShowIn=NoSuchDesktop;\n", "", false},
      {"only for this desktop", "GNOME", valid + "OnlyShowIn=KDE;GNOME;\n", "", true},
      {"only for one of this desktop's names", "ubuntu:GNOME", valid + "OnlyShowIn=GNOME;\n", "", true},
      {"only for some desktop, none named", nullptr, valid + "OnlyShowIn=GNOME;\n", "", false},
      {"not for this desktop", "XFCE", valid + "NotShowIn=XFCE;\n", "", false},
      {"not for another desktop", "XFCE", valid + "NotShowIn=KDE;\n", "", true},
      {"not for some desktop, none named", nullptr, valid + "NotShowIn=KDE;\n", "", true},
      {"the first name that either list holds decides", "ubuntu:GNOME",
       valid + "OnlyShowIn=GNOME;\nNotShowIn=ubuntu;\n", "", false},
      {"a TryExec program on no PATH", "GNOME", valid + "TryExec=tallyvane-no-such-program\n", "", false},
      {"a TryExec program on PATH", "GNOME", valid + "TryExec=sh\n", "", true},
      {"a TryExec path that is executable", "GNOME", valid + "TryExec=" + tool.toUtf8() + "\n", "", true},
      {"a TryExec path that is not executable", "GNOME", valid + "TryExec=" + notExecutable.toUtf8() + "\n", "",
       false},
      {"a user entry for another desktop masks the system's", "GNOME", valid + "OnlyShowIn=KDE;\n", valid, false},
      {"a system entry for another desktop", "GNOME", "", valid + "OnlyShowIn=KDE;\n", false},
      {"a system entry not for this desktop", "GNOME", "", valid + "NotShowIn=GNOME;\n", false},
  };
  for (const Case& c : cases) {
    if (c.desktop)
      qputenv("XDG_CURRENT_DESKTOP", c.desktop);
    else
      qunsetenv("XDG_CURRENT_DESKTOP");
    QFile::remove(userEntry());
    QFile::remove(systemEntry());
    if (!c.user.isEmpty()) tvtest::writeFile(userEntry(), c.user);
    if (!c.system.isEmpty()) tvtest::writeFile(systemEntry(), c.system);
    EXPECT_EQ(VKMOpenAtLogin().isAppPresentInLoginItems(), c.inForce) << c.what;
  }

  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  QFile::remove(systemEntry());
  tvtest::writeFile(userEntry(), valid + "OnlyShowIn=NoSuchDesktop;\n");
  ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(true));
  EXPECT_TRUE(VKMOpenAtLogin().isAppPresentInLoginItems());
  EXPECT_TRUE(tv::DesktopEntry::read(userEntry()).onlyShowIn.isEmpty());
  // A system entry this desktop does not start needs no mask: turned off,
  // the user's entry just goes.
  tvtest::writeFile(systemEntry(), valid + "NotShowIn=GNOME;\n");
  ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(false));
  EXPECT_FALSE(QFileInfo::exists(userEntry()));
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
}

// Left by a copy of the application that was moved or deleted, the entry
// counted as in force: the box stayed ticked while nothing of ours started
// at login. Only an entry that starts this application counts.
TEST_F(OpenAtLogin, AnEntryCountsOnlyWhileItStartsThisApplication) {
  const QString executable = makeApp();
  const QString launcher = appContents() + "/Library/LoginItems/tallyvaneHelper.app/Contents/MacOS/tallyvaneHelper";
  makeExecutable(launcher);
  const QString elsewhere = root.path() + "/Old Place/Tally Vane.app/Contents/MacOS/tallyvane";
  makeExecutable(elsewhere);
  // Links to this application: to the executable, and to a folder above it.
  const QString linkedExecutable = root.path() + "/bin/tallyvane";
  QDir().mkpath(root.path() + "/bin");
  ASSERT_TRUE(QFile::link(executable, linkedExecutable));
  ASSERT_TRUE(QFile::link(root.path() + "/Tally Vane.app", root.path() + "/Linked.app"));
  struct Case {
    const char* what;
    QString program;
    bool inForce;
  };
  const Case cases[] = {
      {"its executable", executable, true},
      {"its login-item launcher", launcher, true},
      {"a link to its executable", linkedExecutable, true},
      {"its launcher through a linked bundle",
       root.path() + "/Linked.app/Contents/Library/LoginItems/tallyvaneHelper.app/Contents/MacOS/tallyvaneHelper",
       true},
      {"its executable by a path with dots", appContents() + "/MacOS/../MacOS/tallyvane", true},
      {"another copy's executable", elsewhere, false},
      {"a path where nothing is any more", root.path() + "/Gone.app/Contents/MacOS/tallyvane", false},
      {"a name on no PATH", "tallyvane", false},
      {"a program of another name", "/bin/sh", false},
  };
  for (const Case& c : cases) {
    tvtest::writeFile(userEntry(), entryStarting(c.program));
    EXPECT_EQ(VKMOpenAtLogin().isAppPresentInLoginItems(), c.inForce) << c.what;
  }
  // A system entry of another copy is not ours either.
  QFile::remove(userEntry());
  tvtest::writeFile(systemEntry(), entryStarting(elsewhere));
  EXPECT_FALSE(VKMOpenAtLogin().isAppPresentInLoginItems());
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
}

// The box shows such an entry off, and ticking it writes the entry anew.
TEST_F(OpenAtLogin, TickingTheBoxRewritesAnEntryOfAnotherPath) {
  makeApp();
  const QString elsewhere = root.path() + "/Old Place/Tally Vane.app/Contents/MacOS/tallyvane";
  makeExecutable(elsewhere);
  tvtest::writeFile(userEntry(), entryStarting(elsewhere));
  HostApplication app;
  app.start({});
  tv::Button* box = app.preferences()->openAtLogin();
  EXPECT_EQ(box->state(), 0);
  box->click();
  EXPECT_EQ(box->state(), 1);
  EXPECT_EQ(tv::DesktopEntry::read(userEntry()).commandLine(), QStringList{appContents() + "/MacOS/tallyvane"});
  EXPECT_TRUE(VKMOpenAtLogin().isAppPresentInLoginItems());
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());

  // A system entry of another copy: the user's entry goes in front of it.
  QFile::remove(userEntry());
  tvtest::writeFile(systemEntry(), entryStarting(elsewhere));
  ASSERT_FALSE(VKMOpenAtLogin().isAppPresentInLoginItems());
  ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(true));
  EXPECT_EQ(tv::DesktopEntry::read(userEntry()).commandLine(), QStringList{appContents() + "/MacOS/tallyvane"});
  // Turned off, nothing starts at login: the other copy's entry is masked.
  ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(false));
  EXPECT_TRUE(tv::DesktopEntry::read(userEntry()).hidden);
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
}

TEST_F(OpenAtLogin, WritesAnEntryThatStartsTheApplicationAndRemovesIt) {
  const QByteArray valid = entryStarting(makeApp());
  VKMOpenAtLogin login;
  ASSERT_TRUE(login.openAtLogin(true));
  EXPECT_TRUE(login.isAppPresentInLoginItems());
  const tv::DesktopEntry entry = tv::DesktopEntry::read(userEntry());
  EXPECT_EQ(entry.commandLine(), QStringList{appContents() + "/MacOS/tallyvane"});
  if (const QString validate = QStandardPaths::findExecutable("desktop-file-validate"); !validate.isEmpty()) {
    QProcess check;
    check.start(validate, {userEntry()});
    ASSERT_TRUE(check.waitForFinished(tvtest::kPatienceMs));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
  }

  // Asked for what is in force: YES, and nothing is written.
  const QByteArray marked = tvtest::readFile(userEntry()) + "# the user's own line\n";
  tvtest::writeFile(userEntry(), marked);
  EXPECT_TRUE(login.openAtLogin(true));
  EXPECT_EQ(tvtest::readFile(userEntry()), marked);

  ASSERT_TRUE(login.openAtLogin(false));
  EXPECT_FALSE(QFileInfo::exists(userEntry()));
  EXPECT_FALSE(login.isAppPresentInLoginItems());

  // A system entry is masked, not left in force.
  tvtest::writeFile(systemEntry(), valid);
  ASSERT_TRUE(login.isAppPresentInLoginItems());
  ASSERT_TRUE(login.openAtLogin(false));
  EXPECT_TRUE(tv::DesktopEntry::read(userEntry()).hidden);
  EXPECT_FALSE(login.isAppPresentInLoginItems());
  EXPECT_TRUE(QFileInfo::exists(systemEntry()));
  // And on again over the mask.
  ASSERT_TRUE(login.openAtLogin(true));
  EXPECT_TRUE(login.isAppPresentInLoginItems());
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
}

TEST_F(OpenAtLogin, QuotesTheExecutablesPath) {
  for (const QString& folder : {QStringLiteral("with space"), QStringLiteral("with \"quote\""),
                                QStringLiteral("100% $HOME `x` back\\slash")}) {
    const QString bundle = root.path() + "/" + folder + "/Tally Vane.app";
    QDir().mkpath(bundle + "/Contents/MacOS");
    tv::plist::writeFile(bundle + "/Contents/Info.plist",
                         QVariantMap{{"CFBundleIdentifier", vkm::kHostBundleId}, {"CFBundleExecutable", "tallyvane"}});
    host::setApplicationBundle(tv::Bundle::bundleWithPath(bundle));
    // The login-item launcher inside the bundle is what starts at login.
    const QString launcher = "/Contents/Library/LoginItems/tallyvaneHelper.app/Contents/MacOS/tallyvaneHelper";
    tvtest::writeFile(bundle + launcher, "#!/bin/sh\n");
    QFile::setPermissions(bundle + launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(userEntry());
    ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(true)) << folder.toStdString();
    const tv::DesktopEntry entry = tv::DesktopEntry::read(userEntry());
    EXPECT_EQ(entry.commandLine(), QStringList{QFileInfo(bundle).canonicalFilePath() + launcher})
        << entry.exec.toStdString();
    // Without the launcher (a broken copy), the application itself.
    QFile::remove(bundle + launcher);
    EXPECT_TRUE(VKMOpenAtLogin::entryText(false).contains("/Contents/MacOS/tallyvane"));
  }
}

TEST_F(OpenAtLogin, AFailureAlertsAndPutsTheCheckboxBack) {
  const QByteArray valid = entryStarting(makeApp());
  // The autostart folder cannot be made: a file is in its place.
  tvtest::writeFile(config.path() + "/home/autostart", "not a folder");
  EXPECT_FALSE(VKMOpenAtLogin().openAtLogin(true));
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  const tv::Alert alert = tv::AlertPresenter::recorded().first();
  EXPECT_EQ(alert.messageText, "An error ocurred");
  EXPECT_EQ(alert.informativeText, "Couldn't add tallyvaneHelper helper to launch at login.");

  // Through the window: the box goes back off.
  tv::AlertPresenter::setRecording(true);
  HostApplication app;
  app.start({});
  tv::Button* box = app.preferences()->openAtLogin();
  EXPECT_EQ(box->state(), 0);
  box->click();
  EXPECT_EQ(box->state(), 0);
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1);

  // A removal that fails alerts the same way: a system entry that cannot be masked.
  tvtest::writeFile(systemEntry(), valid);
  tv::AlertPresenter::setRecording(true);
  EXPECT_FALSE(VKMOpenAtLogin().openAtLogin(false));
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded().first().informativeText,
            "Couldn't add tallyvaneHelper helper to launch at login.");
}

}  // namespace
