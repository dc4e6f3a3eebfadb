/*
 * SetUp points the XDG folders into root, builds a minimal bundle there and swaps the pane's
 * relaunch and exit for recorders, so a restore runs to its end inside the test process. Tests
 * fill the settings with set(), make an archive with backupFile() and then compare the recorded
 * lists. TearDown undoes the process-wide changes, which would otherwise reach the next test.
 */
#pragma once
// A test of the backup pane: a temporary home, an application bundle of its
// own, the login item's folders, and the relaunch and the exit recorded.
#include "app/core/HostBundle.h"
#include "app/services/BVPrefBackupRestore.h"
#include "app/services/YRZipUnzip.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Alert.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>

namespace tvtest {

class BackupFixture : public HomeTest {
 protected:
  void SetUp() override {
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    savedDirs_ = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root.path() + "/system").toUtf8());
    // The application's bundle: its version and its executable.
    const QString contents = root.path() + "/Tally Vane.app/Contents";
    QDir().mkpath(contents + "/MacOS");
    // The restore tests rely on these values: the version comes back as the integer 30102 in
    // currentReleaseVersion, and the executable's name ends the relaunch path.
    tv::plist::writeFile(contents + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.brantholm.tallyvane"},
                                                               {"CFBundleExecutable", "tallyvane"},
                                                               {"CFBundleVersion", "30102"}});
    tvtest::writeFile(contents + "/MacOS/tallyvane", "#!/bin/sh\n");
    QFile::setPermissions(contents + "/MacOS/tallyvane", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    host::setApplicationBundle(tv::Bundle::bundleWithPath(root.path() + "/Tally Vane.app"));
    tv::AlertPresenter::setRecording(true);
    // Returning true reports a successful relaunch. Each entry is delay, program, arguments, so a
    // restore leaves {1.0, ".../MacOS/tallyvane", {}}.
    BVPrefBackupRestore::setRelauncher([this](double delay, const QString& program, const QStringList& args) {
      relaunches << QVariantList{delay, program, args};
      return true;
    });
    BVPrefBackupRestore::setTerminator([this](int status) { exits << status; });
    YRZipUnzip::clearCache();
  }
  void TearDown() override {
    // The recorders hold this fixture's pointer, and a test's file chooser may hold its locals, so
    // none may outlive the test.
    BVPrefBackupRestore::setRelauncher({});
    BVPrefBackupRestore::setTerminator({});
    BVPrefBackupRestore::setFileChooser({});
    tv::AlertPresenter::setRecording(false);
    host::setApplicationBundle(nullptr);
    qputenv("XDG_CONFIG_HOME", savedConfig_);
    qputenv("XDG_CONFIG_DIRS", savedDirs_);
  }
  static tv::UserDefaults suite() { return VKMUserDefaults::appUserDefaults(); }
  // Writes key by key; settings not named in values stay as they are.
  static void set(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) suite().setObject(it.key(), it.value());
  }
  // A backup file holding `dictionary`, outside the temporary folder.
  QString backupFile(const QVariantMap& dictionary, const QString& name = "in.vkmbckp") {
    const QString built = YRZipUnzip::createBackupFileFromDico(dictionary);
    const QString path = root.path() + "/" + name;
    // QFile::copy refuses to overwrite, so a second call with the same name needs the old file
    // gone.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(built, path));
    // Comes after the copy, since the built archive lies in the process's temporary directory.
    YRZipUnzip::clearCache();
    return path;
  }

  QTemporaryDir root;
  QList<QVariantList> relaunches;
  QList<int> exits;

 private:
  QByteArray savedConfig_, savedDirs_;
};

}  // namespace tvtest
