// The settings backup: what a backup file holds, a restore and its relaunch
// (through fakes), files that are no backup, the proposed file name, the
// destinations, and a local backup that fails.
#include "app/core/HostBundle.h"
#include "app/services/BVPrefBackupRestore.h"
#include "app/services/MHComplicationLed.h"
#include "app/services/VKMOpenAtLogin.h"
#include "app/services/YRBackupCloudService.h"
#include "app/services/YRZipUnzip.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "platform/gui/Color.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/FailingCalls.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <map>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quacrc32.h>
#include <quazipnewinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>

namespace {

const QString kEntry = QStringLiteral("com.brantholm.tallyvane.plist");

// Entries by name and content.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto& [name, bytes] : entries) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(bytes);
    file.close();
  }
  zip.close();
}

QStringList entryNames(const QString& path) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) return {};
  return zip.getFileNameList();
}

QByteArray entryBytes(const QString& path, const QString& name) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return {};
  QuaZipFile file(&zip);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// What a folder holds, but the lock by which a temporary folder says it is in use.
QStringList folderEntries(const QString& folder) {
  QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  entries.removeAll(QStringLiteral(".owner.lock"));
  return entries;
}

// What a folder holds, by relative path: files with their bytes, folders,
// and links by where they lead (none is followed).
std::map<std::string, std::string> treeOf(const QString& folder) {
  std::map<std::string, std::string> tree;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    tree[QDir(folder).relativeFilePath(entry.filePath()).toStdString()] =
        entry.isSymLink() ? "link to " + entry.symLinkTarget().toStdString()
        : entry.isDir()   ? std::string("folder")
                          : tvtest::readFile(entry.filePath()).toStdString();
  }
  return tree;
}

// In a shared temporary folder without the sticky bit another user can move
// the process's temporary folder away and put a link to a folder of this
// user's in its place, between the check of its name and its use.
struct Swap {
  QString victim;
  QString swapped;  // the name swapped, once done
  void operator()(const QString& folder) {
    ASSERT_TRUE(QDir().rename(folder, folder + "-moved"));
    ASSERT_TRUE(QFile::link(victim, folder));
    swapped = folder;
  }
  void undo() {
    if (swapped.isEmpty()) return;
    QFile::remove(swapped);
    QDir(swapped + "-moved").removeRecursively();
    swapped.clear();
  }
};

class FakeCloud : public YRBackupCloudService {
 public:
  void setUiDelegate(BVPrefBackupRestore* pane) override {
    pane_ = pane;
    calls << "setUiDelegate";
    if (pane) pane->iCloudActivated();
  }
  void startCloudService() override { calls << "start"; }
  void endCloudService() override { calls << "end"; }
  void actionBackupConfig(const QString& path) override {
    calls << "backup";
    backupBytes = tvtest::readFile(path);
  }
  void actionRestoreConfig() override { calls << "restore"; }
  QStringList calls;
  QByteArray backupBytes;
  BVPrefBackupRestore* pane_ = nullptr;
};

using Backup = tvtest::BackupFixture;

const QVariantMap kModuleStatus{{"com.brantholm.vkmCPU", QVariantMap{{"moduleStatus", qint64(1)}, {"showInMenuBar", true}}}};

TEST_F(Backup, HoldsOneEntryWithTheListedKeysThatExistAndTheLoginItem) {
  set({{"vkmSlideInterval", qint64(2)},
       {"moduleStatus", kModuleStatus},
       {"com.brantholm.vkmCPU", QVariantMap{{"graph", qint64(1)}}},
       {"hotKeyCombined", QByteArray("\x01\x02", 2)},
       {"vkmSlideOpacity", 0.75},
       // Not listed: never in a backup.
       {"com.brantholm.vkmTEMP", QVariantMap{{"unit", qint64(1)}}},
       {"vkmSlideCombinedSpacing", qint64(40)},
       {"hotKeyCPU", QByteArray("k")},
       {"lastLaunchDate", 1.0e9}});
  ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(true));

  const QString path = YRZipUnzip::createBackupFileFromDico(BVPrefBackupRestore::backupedPreferences());
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tv::paths::temporaryDirectory()).absoluteFilePath());
  EXPECT_EQ(entryNames(path), QStringList{kEntry});
  {
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    ASSERT_TRUE(zip.setCurrentFile(kEntry));
    QuaZipFileInfo64 info;
    ASSERT_TRUE(zip.getCurrentFileInfo(&info));
    EXPECT_EQ(info.method, 8) << "deflate";
    EXPECT_FALSE(info.flags & 1) << "no password";
  }
  const QByteArray xml = entryBytes(path, kEntry);
  EXPECT_TRUE(xml.startsWith("<?xml")) << xml.left(40).constData();
  const QVariantMap saved = tv::plist::parse(xml).toMap();
  EXPECT_EQ(QStringList(saved.keys()),
            (QStringList{"com.brantholm.vkmCPU", "hotKeyCombined", "moduleStatus", "openAtLogin", "vkmSlideInterval",
                         "vkmSlideOpacity"}));
  EXPECT_EQ(tv::plist::kindOf(saved["openAtLogin"]), tv::plist::Kind::Bool);
  EXPECT_TRUE(saved["openAtLogin"].toBool());
  EXPECT_EQ(saved["moduleStatus"].toMap()["com.brantholm.vkmCPU"].toMap()["moduleStatus"].typeId(),
            QMetaType::LongLong);
  EXPECT_EQ(saved["vkmSlideOpacity"].typeId(), QMetaType::Double);
  EXPECT_EQ(saved["hotKeyCombined"].typeId(), QMetaType::QByteArray);
}

TEST_F(Backup, RestoreReplacesTheListedKeysSetsTheLoginItemAndRelaunches) {
  set({{"hotKeyCombined", QByteArray("old")},
       {"vkmSlideInterval", qint64(9)},
       {"com.brantholm.vkmTEMP", QVariantMap{{"unit", qint64(1)}}},
       {"vkmSlideCombinedSpacing", qint64(40)}});
  const QString file = backupFile({{"vkmSlideInterval", qint64(5)},
                                   {"moduleStatus", kModuleStatus},
                                   {"someOtherKey", QStringLiteral("kept")},
                                   {"com.brantholm.vkmTEMP", QVariantMap{{"unit", qint64(0)}}},
                                   {"openAtLogin", true}});
  BVPrefBackupRestore pane;
  const double before = double(QDateTime::currentSecsSinceEpoch());
  pane.restoreContinueWithFile(file);

  const QVariantMap after = suite().dictionaryRepresentation();
  EXPECT_FALSE(after.contains("hotKeyCombined")) << "listed, missing from the file: removed";
  EXPECT_EQ(after["vkmSlideInterval"], QVariant(qint64(5)));
  EXPECT_TRUE(tv::plist::equal(after["moduleStatus"], kModuleStatus));
  EXPECT_EQ(after["someOtherKey"], QVariant(QStringLiteral("kept"))) << "unlisted keys of the file are written";
  EXPECT_EQ(after["com.brantholm.vkmTEMP"].toMap()["unit"], QVariant(qint64(0)))
      << "every key of the file is written, the temperature settings too";
  EXPECT_EQ(after["vkmSlideCombinedSpacing"], QVariant(qint64(40))) << "unlisted keys stay";
  EXPECT_EQ(after["lastLaunchDate"].typeId(), QMetaType::Double);
  EXPECT_GE(after["lastLaunchDate"].toDouble(), before - 1);
  EXPECT_EQ(after["currentReleaseVersion"], QVariant(qint64(30102)));
  EXPECT_EQ(after["openAtLogin"], QVariant(true));
  EXPECT_TRUE(VKMOpenAtLogin().isAppPresentInLoginItems());

  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].messageText, "Tally Vane will restart");
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].informativeText, "Tally Vane will now restart with the new configuration.");
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].icon, tv::Alert::Icon::Application);
  ASSERT_EQ(relaunches.size(), 1);
  EXPECT_EQ(relaunches[0][0].toDouble(), 1.0);
  EXPECT_EQ(relaunches[0][1].toString(), root.path() + "/Tally Vane.app/Contents/MacOS/tallyvane");
  EXPECT_TRUE(relaunches[0][2].toStringList().isEmpty());
  EXPECT_EQ(exits, QList<int>{0});
  EXPECT_TRUE(folderEntries(tv::paths::temporaryDirectory()).isEmpty());
  EXPECT_TRUE(pane.prgIndicator()->isHidden());

  // A backup made with the login item off (or without the key) turns it off.
  for (const QVariantMap& login : {QVariantMap{{"openAtLogin", false}}, QVariantMap{}}) {
    ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(true));
    QVariantMap d{{"vkmSlideInterval", qint64(3)}};
    d.insert(login);
    pane.restoreContinueWithFile(backupFile(d));
    EXPECT_FALSE(VKMOpenAtLogin().isAppPresentInLoginItems()) << login.size();
  }
}

// A backup's "openAtLogin" reads as every boolean setting does: a backup
// edited by hand to "YES" turns the login item on.
TEST_F(Backup, TheRestoredLoginItemReadsByTheSettingsRule) {
  BVPrefBackupRestore pane;
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    ASSERT_TRUE(VKMOpenAtLogin().openAtLogin(!form.on));
    pane.restorePreferencesWithDictionary({{"openAtLogin", form.stored}, {"vkmSlideInterval", qint64(3)}});
    EXPECT_EQ(VKMOpenAtLogin().isAppPresentInLoginItems(), form.on) << form.what;
  }
}

TEST_F(Backup, ARoundTripThroughALocalFileKeepsEveryType) {
  const QVariantMap values{{"vkmSlideInterval", qint64(2)},
                           {"vkmSlideOpacity", 0.5},
                           {"vkmWindowTransparency", true},
                           {"hotKeyCombined", QByteArray("\x00\xff", 2)},
                           {"moduleStatus", kModuleStatus},
                           {"com.brantholm.todayoverview.ordering", QVariantList{"a", qint64(2)}}};
  set(values);
  const QString target = root.path() + "/saved.vkmbckp";
  QString proposed;
  BVPrefBackupRestore::setFileChooser({[&](QWidget*, const QString& name) {
                                         proposed = name;
                                         return target;
                                       },
                                       [&](QWidget*) { return target; }});
  BVPrefBackupRestore pane;
  pane.actionBackup();
  ASSERT_TRUE(tvtest::waitFor([&] { return QFile::exists(target); }));
  EXPECT_TRUE(proposed.startsWith("Tally Vane (") && proposed.endsWith(") backup.vkmbckp")) << proposed.toStdString();
  EXPECT_EQ(entryNames(target), QStringList{kEntry});
  EXPECT_TRUE(folderEntries(tv::paths::temporaryDirectory()).isEmpty());

  for (auto it = values.cbegin(); it != values.cend(); ++it) suite().removeObject(it.key());
  suite().setObject("vkmSlideInterval", QStringLiteral("changed"));
  pane.actionRestore();
  ASSERT_TRUE(tvtest::waitFor([&] { return !exits.isEmpty(); }));
  const QVariantMap after = suite().dictionaryRepresentation();
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    EXPECT_TRUE(tv::plist::equal(after[it.key()], it.value())) << it.key().toStdString();
    EXPECT_EQ(tv::plist::kindOf(after[it.key()]), tv::plist::kindOf(it.value())) << it.key().toStdString();
  }
  EXPECT_EQ(after["vkmSlideInterval"].typeId(), QMetaType::LongLong);
  EXPECT_EQ(after["vkmSlideOpacity"].typeId(), QMetaType::Double);
}

TEST_F(Backup, FilesThatAreNoBackupRestoreNothing) {
  // The temporary folder inside a folder of the test's own, so nothing else
  // puts files next to it.
  QDir().mkpath(root.path() + "/tmp");
  tvtest::ScopedEnv tmp("TMPDIR", root.path() + "/tmp");
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString outside = QFileInfo(tv::paths::temporaryDirectory()).absolutePath();
  const QByteArray dict = tv::plist::toXml(QVariantMap{{"vkmSlideInterval", qint64(1)}});
  QByteArray oversized = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>";
  oversized += QByteArray(YRZipUnzip::kMaxEntryBytes, 'a');
  oversized += "</string></dict></plist>";
  struct Case {
    const char* what;
    QList<QPair<QString, QByteArray>> entries;  // empty: not a zip at all
  };
  const std::vector<Case> cases{
      {"not a zip", {}},
      {"no entry", {{"other.plist", dict}}},
      {"in a folder", {{"Backup/" + kEntry, dict}}},
      {"not a dictionary", {{kEntry, tv::plist::toXml(QVariantList{qint64(1)})}}},
      {"not a property list", {{kEntry, "hello"}}},
      {"an empty dictionary", {{kEntry, tv::plist::toXml(QVariantMap{})}}},
      {"an entry named ../x", {{"../x", dict}}},
      {"an entry climbing out", {{"../" + kEntry, dict}}},
      {"an oversized entry", {{kEntry, oversized}}},
  };
  suite().setObject("vkmSlideInterval", qint64(7));
  const QByteArray settingsBefore = tvtest::readFile(suite().filePath());
  BVPrefBackupRestore pane;
  for (const Case& c : cases) {
    const QString path = root.path() + "/case.vkmbckp";
    QFile::remove(path);
    if (c.entries.isEmpty())
      tvtest::writeFile(path, "PK but not really a zip archive");
    else
      writeZip(path, c.entries);
    pane.startProgressAnimation();
    pane.restoreContinueWithFile(path);
    EXPECT_TRUE(YRZipUnzip::restoreBackupToDicoAtPath(path).isEmpty()) << c.what;
    EXPECT_EQ(tvtest::readFile(suite().filePath()), settingsBefore) << c.what;
    EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty()) << c.what;
    EXPECT_TRUE(relaunches.isEmpty()) << c.what;
    EXPECT_TRUE(pane.prgIndicator()->isHidden()) << c.what;
    EXPECT_TRUE(folderEntries(tv::paths::temporaryDirectory()).isEmpty()) << c.what;
    EXPECT_FALSE(QFile::exists(outside + "/x")) << c.what;
    EXPECT_FALSE(QFile::exists(outside + "/" + kEntry)) << c.what;
  }
  // Entries the reader could not read whole took gigabytes and half a minute
  // on the main thread.
  tvtest::expectEachRefusedAtOnce([&](const tvtest::HostileList& h) {
    const QString path = root.path() + "/crafted.vkmbckp";
    QFile::remove(path);
    writeZip(path, {{kEntry, h.bytes}});
    pane.restoreContinueWithFile(path);
    return YRZipUnzip::restoreBackupToDicoAtPath(path).isEmpty() &&
           tvtest::readFile(suite().filePath()) == settingsBefore && relaunches.isEmpty();
  });
  // A missing file and no file at all.
  pane.restoreContinueWithFile(root.path() + "/missing.vkmbckp");
  pane.restoreContinueWithFile(QString());
  EXPECT_TRUE(relaunches.isEmpty());
}

// A FIFO chosen in the dialog held the main thread until a writer came; a
// device or a folder is no backup either.
TEST_F(Backup, AFifoADeviceOrAFolderChosenRestoresNothingAtOnce) {
  suite().setObject("vkmSlideInterval", qint64(7));
  const QByteArray settingsBefore = tvtest::readFile(suite().filePath());
  const QString fifo = root.path() + "/fifo.vkmbckp";
  const tvtest::StuckFifo stuck(fifo);
  const QString zero = root.path() + "/zero.vkmbckp";
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  QString chosen;
  int asked = 0;
  BVPrefBackupRestore::setFileChooser({{}, [&](QWidget*) {
                                         ++asked;
                                         return chosen;
                                       }});
  BVPrefBackupRestore pane;
  for (const QString& path : {fifo, zero, root.path()}) {
    SCOPED_TRACE(path.toStdString());
    tvtest::LogCapture log;
    chosen = path;
    const int before = asked;
    pane.actionRestore();
    // The restore runs on the main queue right after the dialog.
    ASSERT_TRUE(tvtest::waitFor([&] { return asked > before; }, 30000));
    EXPECT_TRUE(log.contains("Restore: cannot read " + path));
    EXPECT_TRUE(relaunches.isEmpty());
    EXPECT_EQ(tvtest::readFile(suite().filePath()), settingsBefore);
    EXPECT_TRUE(pane.prgIndicator()->isHidden());
  }
  EXPECT_FALSE(stuck.rescued()) << "the restore waited on the FIFO";
}

TEST_F(Backup, TheProposedNameLeavesOutWhatFileSystemsAndShellsTakeAmiss) {
  EXPECT_EQ(BVPrefBackupRestore::deviceNameUnixFriendly("Mac/Book?"), "Tally Vane (MacBook) backup.vkmbckp");
  EXPECT_EQ(BVPrefBackupRestore::deviceNameUnixFriendly("a/b\\c?d%e*f|g\"h<i>j"), "Tally Vane (abcdefghij) backup.vkmbckp");
  EXPECT_EQ(BVPrefBackupRestore::deviceNameUnixFriendly("Bob's PC"), "Tally Vane (Bob's PC) backup.vkmbckp");
  EXPECT_EQ(BVPrefBackupRestore::keysToBackup().size(), 24);
  EXPECT_EQ(BVPrefBackupRestore::keysToBackup().first(), "vkmBackgroundColor");
  EXPECT_EQ(BVPrefBackupRestore::keysToBackup().last(), "hotKeyCombined");
}

TEST_F(Backup, DestinationsSetTheButtonsTheLedAndTheBackEnd) {
  suite().setObject("prefvkmBackupType", qint64(1));
  auto* cloud = new FakeCloud;
  BVPrefBackupRestore pane(cloud);
  EXPECT_EQ(pane.backupType(), 0) << "the storage service shows the local file after a restart";
  EXPECT_TRUE(pane.btnBackupLocal()->isChecked());
  EXPECT_EQ(suite().object("prefvkmBackupType"), QVariant(qint64(1))) << "and the suite keeps what it holds";
  EXPECT_TRUE(pane.btnBackupCloud()->isEnabled()) << "the back-end said iCloud is there";
  EXPECT_FALSE(pane.ledIndicator()->isVisibleTo(&pane));
  EXPECT_FALSE(pane.labelMessage()->isVisibleTo(&pane));

  pane.changeBackupType(pane.btnBackupDropbox());
  EXPECT_EQ(suite().object("prefvkmBackupType"), QVariant(qint64(1)));
  EXPECT_FALSE(pane.btnBackup()->isEnabled());
  EXPECT_FALSE(pane.btnRestore()->isEnabled());
  EXPECT_TRUE(pane.ledIndicator()->isVisibleTo(&pane));
  EXPECT_TRUE(pane.btnBackupDropbox()->isChecked());
  EXPECT_FALSE(pane.btnBackupLocal()->isChecked());
  // The LED as a back-end turns it red, drawn.
  pane.dropboxStatusIndRed();
  pane.layout()->activate();
  const QImage image = tv::renderToImage(&pane, 1).convertToFormat(QImage::Format_ARGB32);
  const QPoint centre = pane.ledIndicator()->mapTo(&pane, pane.ledIndicator()->rect().center());
  const QColor pixel = image.pixelColor(centre);
  EXPECT_NEAR(pixel.red(), tv::systemColors::red().red(), 3);
  EXPECT_NEAR(pixel.green(), tv::systemColors::red().green(), 3);

  cloud->calls.clear();
  pane.changeBackupType(pane.btnBackupCloud());
  EXPECT_EQ(cloud->calls, (QStringList{"start"}));
  EXPECT_TRUE(pane.btnBackup()->isEnabled());
  EXPECT_FALSE(pane.btnRestore()->isEnabled());
  pane.restoreButtonEnable();
  EXPECT_TRUE(pane.btnRestore()->isEnabled());
  pane.actionBackup();
  EXPECT_FALSE(pane.prgIndicator()->isHidden());
  EXPECT_EQ(cloud->calls.last(), "backup");
  EXPECT_EQ(entryNames(tv::paths::temporaryDirectory() + "/bckp.vkmbckp"), QStringList{kEntry});
  pane.actionRestore();
  EXPECT_EQ(cloud->calls.last(), "restore");

  cloud->calls.clear();
  pane.changeBackupType(pane.btnBackupLocal());
  EXPECT_EQ(cloud->calls, (QStringList{"end"}));
  EXPECT_EQ(pane.currentCloudService(), nullptr);
  pane.restoreButtonDisable();
  EXPECT_TRUE(pane.btnRestore()->isEnabled()) << "the local file ignores the back-ends";
  EXPECT_FALSE(pane.ledIndicator()->isVisibleTo(&pane));

  // Without an iCloud Drive back-end its button is off.
  BVPrefBackupRestore alone;
  EXPECT_FALSE(alone.btnBackupCloud()->isEnabled());
}

TEST_F(Backup, AFailedLocalBackupKeepsThePreviousFile) {
  const QString target = root.path() + "/previous.vkmbckp";
  tvtest::writeFile(target, "the previous backup");
  BVPrefBackupRestore::setFileChooser({[&](QWidget*, const QString&) { return target; }, {}});
  BVPrefBackupRestore pane;
  {
    // No temporary folder can be made (TMPDIR is a file): nothing is built.
    tvtest::ScopedEnv tmp("TMPDIR", target);
    const QString current = tv::paths::temporaryDirectory();
    ASSERT_FALSE(current.isEmpty());
    QDir(current).removeRecursively();
    pane.actionBackup();
    tvtest::spin(50);
  }
  EXPECT_EQ(tvtest::readFile(target), "the previous backup");
  // A target that cannot be written: false, nothing made.
  const QString built = YRZipUnzip::createBackupFileFromDico({{"k", qint64(1)}});
  ASSERT_FALSE(built.isEmpty());
  EXPECT_FALSE(BVPrefBackupRestore::replaceFile(built, target + "/inside"));
  EXPECT_EQ(tvtest::readFile(target), "the previous backup");
  EXPECT_TRUE(BVPrefBackupRestore::replaceFile(built, target));
  EXPECT_EQ(entryNames(target), QStringList{kEntry});
  EXPECT_EQ(folderEntries(root.path()).filter("previous").size(), 1) << "no temporary file left beside it";
}

// A restore whose settings the suite cannot take (2 MiB of "&" grow five-fold
// in XML, past what a read accepts) once said it would restart, and the
// restarted application began from defaults.
TEST_F(Backup, ARestoreThatCannotBeWrittenKeepsTheSettingsAndSaysWhy) {
  set({{"vkmSlideInterval", qint64(9)}});
  // Five megabytes once written, in the suite and in the backup: each reads
  // well, together they are past what a write keeps.
  ASSERT_TRUE(suite().setObject("notBackedUp", QString(1024 * 1024, QLatin1Char('&'))));
  const QByteArray settingsBefore = tvtest::readFile(suite().filePath());
  QByteArray entry = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>vkmSlideInterval</key><integer>5</integer>"
                     "<key>hotKeyCombined</key><string><![CDATA[";
  entry += QByteArray(1024 * 1024, '&');
  entry += "]]></string></dict></plist>";
  ASSERT_LT(entry.size(), YRZipUnzip::kMaxEntryBytes);
  const QString path = root.path() + "/grows.vkmbckp";
  writeZip(path, {{kEntry, entry}});
  ASSERT_FALSE(YRZipUnzip::restoreBackupToDicoAtPath(path).isEmpty()) << "a backup that reads well";

  BVPrefBackupRestore pane;
  pane.restoreContinueWithFile(path);
  EXPECT_EQ(tvtest::readFile(suite().filePath()), settingsBefore);
  EXPECT_EQ(suite().object("vkmSlideInterval"), QVariant(qint64(9)));
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].messageText, "The configuration could not be restored");
  const QString why = tv::AlertPresenter::recorded()[0].informativeText;
  EXPECT_TRUE(why.startsWith("Tally Vane keeps its current configuration: ")) << why.toStdString();
  EXPECT_TRUE(why.contains("larger than")) << why.toStdString();
  EXPECT_TRUE(relaunches.isEmpty());
  EXPECT_TRUE(exits.isEmpty());
}

// A restore the application could not save (a full disk, a folder that
// cannot be written, the lock held elsewhere) said that Tally Vane kept its
// configuration, yet held the restored settings: they were in use at once
// and saved by the next write. Not saved, a restore changes nothing, and the
// changes the application held before stay held.
TEST_F(Backup, ARestoreThatCannotBeSavedChangesNothingNowOrLater) {
  // The application's suite: it holds what it cannot save, and waits for
  // another's lock a moment only.
  suite().setHoldsUnsavedChanges(true);
  suite().setKeepsMalformedFileAside(true);
  suite().setLockPatience(100);
  set({{"vkmSlideInterval", qint64(9)}, {"com.brantholm.vkmCPU", QVariantMap{{"showGraph", true}}}});
  {
    tvtest::FileSizeLimit full(16);
    ASSERT_FALSE(suite().setObject("vkmSlideOpacity", qint64(70)));
  }
  const QList<tv::UserDefaults::UnsavedChange> heldBefore = suite().unsavedChanges();
  ASSERT_EQ(heldBefore.size(), 1);
  const QVariantMap inUse = suite().dictionaryRepresentation();
  const QString file = backupFile({{"vkmSlideInterval", qint64(5)},
                                   {"com.brantholm.vkmCPU", QVariantMap{{"showGraph", false}}},
                                   {"someOtherKey", QStringLiteral("restored")}});
  // Nothing of the restore, at once or at any later write.
  const auto changedNothing = [&](const char* when) {
    bool ok = true;
    const auto expect = [&](bool holds, const char* what) {
      if (!holds) fprintf(stderr, "%s: %s\n", when, what);
      ok = ok && holds;
    };
    expect(suite().dictionaryRepresentation() == inUse, "the settings in use are those before");
    expect(suite().unsavedChanges() == heldBefore, "what was held stays held, nothing more");
    expect(tv::AlertPresenter::recorded().size() == 1 &&
               tv::AlertPresenter::recorded()[0].informativeText.startsWith("Tally Vane keeps its current configuration"),
           "the window says the configuration is kept");
    expect(relaunches.isEmpty() && exits.isEmpty(), "no restart");
    return ok;
  };

  {
    SCOPED_TRACE("a full disk");
    BVPrefBackupRestore pane;
    {
      tvtest::FileSizeLimit full(16);
      pane.restoreContinueWithFile(file);
    }
    EXPECT_TRUE(changedNothing("a full disk"));
  }
  {
    SCOPED_TRACE("the lock held by another process");
    tv::AlertPresenter::setRecording(true);
    BVPrefBackupRestore pane;
    {
      tvtest::LockHolder other(suite().filePath() + ".lock");
      ASSERT_TRUE(other.holds());
      pane.restoreContinueWithFile(file);
      EXPECT_TRUE(suite().lastWriteFoundLockBusy());
    }
    EXPECT_TRUE(changedNothing("the lock held"));
  }
  {
    SCOPED_TRACE("a folder that cannot be written");
    tv::AlertPresenter::setRecording(true);
    BVPrefBackupRestore pane;
    // No file can be made there: openat with O_CREAT answers EROFS.
    const tvtest::ChildCheck run = tvtest::inChildWhereCallsFail({SYS_openat, 2, O_CREAT, EROFS}, [&] {
      pane.restoreContinueWithFile(file);
      return changedNothing("a folder that cannot be written") &&
             suite().lastWriteError().contains(QString::fromLocal8Bit(strerror(EROFS)));
    });
    if (run.ran)
      EXPECT_TRUE(run.passed) << run.why.toStdString();
    else
      std::fprintf(stderr, "Not tried: %s\n", qPrintable(run.why));
  }
  // The next write that works saves what was held, and nothing of the backup.
  ASSERT_TRUE(suite().update([](QVariantMap&) {})) << suite().lastWriteError().toStdString();
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite().filePath()).value, inUse));
  EXPECT_FALSE(suite().hasUnsavedChanges());
}

// A restore that could not be saved on a full disk or a read-only file
// system said the system's raw error and nothing more. It says where, and
// the advice every other window gives for it.
TEST_F(Backup, ARestoreThatCannotBeSavedSaysWhatHelps) {
  set({{"vkmSlideInterval", qint64(9)}});
  const QString file = backupFile({{"vkmSlideInterval", qint64(5)}});
  struct Case {
    const char* what;
    int error;  // what making a file answers
    const char* advice;
  };
  const Case cases[] = {
      {"a full disk", ENOSPC, "The disk it is on is full. Free some space on that disk."},
      {"a read-only file system", EROFS,
       "The disk it is on is mounted read-only. Make the folder writable (mount that disk for writing)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::AlertPresenter::setRecording(true);
    const tvtest::ChildCheck run = tvtest::inChildWhereCallsFail({SYS_openat, 2, O_CREAT, c.error}, [&] {
      BVPrefBackupRestore pane;
      pane.restoreContinueWithFile(file);
      if (tv::AlertPresenter::recorded().size() != 1) return false;
      const QString said = tv::AlertPresenter::recorded()[0].informativeText;
      const QString expected =
          "Tally Vane keeps its current configuration: the restored settings cannot be saved in:\n" +
          suite().filePath() + "\n\n" + c.advice + " Then restore them again.";
      if (said != expected) fprintf(stderr, "said: %s\n", qPrintable(said));
      return said == expected && relaunches.isEmpty() && suite().object("vkmSlideInterval") == QVariant(qint64(9));
    });
    if (!run.ran) GTEST_SKIP() << run.why.toStdString();
    EXPECT_TRUE(run.passed) << run.why.toStdString();
  }
}

// Finding the entry walks every entry of the archive's directory: tens of
// thousands held the main thread for seconds.
TEST_F(Backup, AnArchiveOfManyEntriesIsRefusedAtOnce) {
  const QByteArray dict = tv::plist::toXml(QVariantMap{{"vkmSlideInterval", qint64(1)}});
  QList<QPair<QByteArray, QByteArray>> entries;
  for (int i = 0; i < 65534; ++i) entries.append({QByteArray::number(i), QByteArray()});
  entries.append({kEntry.toUtf8(), dict});
  // Stored entries, written directly: a zip library takes long to write so many.
  auto le = [](QByteArray& out, quint32 v, int bytes) {
    for (int b = 0; b < bytes; ++b) out += char(v >> (8 * b));
  };
  QByteArray local, central;
  for (const auto& [name, bytes] : entries) {
    const quint32 crc = quint32(QuaCrc32().calculate(bytes));
    const quint32 offset = quint32(local.size());
    le(local, 0x04034b50, 4), le(local, 20, 2), le(local, 0, 2), le(local, 0, 2), le(local, 0, 4);
    le(local, crc, 4), le(local, quint32(bytes.size()), 4), le(local, quint32(bytes.size()), 4);
    le(local, quint32(name.size()), 2), le(local, 0, 2);
    local += name + bytes;
    le(central, 0x02014b50, 4), le(central, 20, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 4), le(central, crc, 4), le(central, quint32(bytes.size()), 4), le(central, quint32(bytes.size()), 4);
    le(central, quint32(name.size()), 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 4), le(central, offset, 4);
    central += name;
  }
  QByteArray archive = local + central;
  le(archive, 0x06054b50, 4), le(archive, 0, 2), le(archive, 0, 2);
  le(archive, quint32(entries.size()), 2), le(archive, quint32(entries.size()), 2);
  le(archive, quint32(central.size()), 4), le(archive, quint32(local.size()), 4), le(archive, 0, 2);
  const QString path = root.path() + "/many.vkmbckp";
  tvtest::writeFile(path, archive);
  {
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    ASSERT_EQ(zip.getEntriesCount(), 65535) << "a well-formed archive";
  }
  tvtest::LogCapture log;
  const qint64 start = tvtest::threadCpuMs();
  EXPECT_TRUE(YRZipUnzip::restoreBackupToDicoAtPath(path).isEmpty());
  EXPECT_LT(tvtest::threadCpuMs() - start, 500);
  EXPECT_TRUE(log.contains("a backup holds one"));
}

// Whichever check of its name the swap follows (or between the build and
// the copy), a backup neither writes into the folder the link leads to nor
// takes the archive found there.
TEST_F(Backup, ATemporaryFolderSwappedForALinkIsNeitherWrittenNorRead) {
  QDir().mkpath(root.path() + "/tmp");
  tvtest::ScopedEnv tmp("TMPDIR", root.path() + "/tmp");
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  Swap swap{root.path() + "/projects", {}};
  tvtest::writeFile(swap.victim + "/notes.txt", "keep");
  tvtest::writeFile(swap.victim + "/Backup/" + kEntry, "keep");
  writeZip(swap.victim + "/bckp.vkmbckp", {{kEntry, tv::plist::toXml(QVariantMap{{"vkmSlideInterval", qint64(99)}})}});
  const auto victimBefore = treeOf(swap.victim);
  const QVariantMap mine{{"vkmSlideInterval", qint64(2)}};
  const QString target = root.path() + "/saved.vkmbckp";
  int swaps = 0;
  // 0: the swap comes between the build and the copy; n: after the n-th
  // check of the name.
  for (int swapAt = 0; swapAt < 10; ++swapAt) {
    SCOPED_TRACE(swapAt);
    tvtest::writeFile(target, "the previous backup");
    int checks = 0;
    tv::paths::setTemporaryNameUsedHook([&](const QString& folder) {
      if (++checks == swapAt) swap(folder);
    });
    const QString built = YRZipUnzip::createBackupFileFromDico(mine);
    tv::paths::setTemporaryNameUsedHook({});
    if (swapAt == 0 && !built.isEmpty()) swap(QFileInfo(built).absolutePath());
    if (!built.isEmpty()) BVPrefBackupRestore::replaceFile(built, target);
    if (swap.swapped.isEmpty()) break;  // no check came that late
    ++swaps;
    EXPECT_EQ(treeOf(swap.victim), victimBefore);
    // The previous backup stays, or ours replaced it.
    if (tvtest::readFile(target) != "the previous backup") {
      EXPECT_TRUE(tv::plist::equal(tv::plist::parse(entryBytes(target, kEntry)), mine));
    }
    swap.undo();
  }
  EXPECT_GE(swaps, 2);
}

// The exit after a restore runs no teardown and removes the temporary folder
// itself: a folder swapped for a link right then leaves what the link leads
// to as it was.
TEST_F(Backup, TheExitAfterARestoreRemovesTheTemporaryFolderAndNothingALinkLeadsTo) {
  QDir().mkpath(root.path() + "/tmp");
  tvtest::ScopedEnv tmp("TMPDIR", root.path() + "/tmp");
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString file = backupFile({{"vkmSlideInterval", qint64(5)}});
  Swap swap{root.path() + "/projects", {}};
  tvtest::writeFile(swap.victim + "/notes.txt", "keep");
  tvtest::writeFile(swap.victim + "/sub/more.txt", "keep");
  const auto victimBefore = treeOf(swap.victim);
  BVPrefBackupRestore::setTerminator({});
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    const QString folder = tv::paths::temporaryDirectory();
    tvtest::writeFile(folder + "/leftover", "x");
    // The relaunch comes right before the exit: the swap follows the check
    // of the name that comes after it.
    bool exiting = false;
    BVPrefBackupRestore::setRelauncher([&](double, const QString&, const QStringList&) { return exiting = true; });
    tv::paths::setTemporaryNameUsedHook([&](const QString& name) {
      if (exiting && swapped && swap.swapped.isEmpty()) swap(name);
    });
    BVPrefBackupRestore pane;
    // The process that restores and exits is a copy of this one, made while
    // no other thread has work under way.
    tvtest::settle();
    EXPECT_EXIT(pane.restoreContinueWithFile(file), ::testing::ExitedWithCode(0), "");
    tv::paths::setTemporaryNameUsedHook({});
    if (!swapped) {
      EXPECT_FALSE(QFileInfo::exists(folder)) << "removed at the exit";
      continue;
    }
    EXPECT_EQ(treeOf(swap.victim), victimBefore);
    EXPECT_TRUE(QFileInfo(folder).isSymLink()) << "the link stays";
    EXPECT_TRUE(treeOf(folder + "-moved").empty()) << "what was inside went all the same";
    QFile::remove(folder);
    QDir(folder + "-moved").removeRecursively();
  }
}

// The backup's file dialogs, Qt's own where no desktop dialog stands in, show
// a backup file's name, size, type and date whole: each column takes its
// contents' width (Qt sized them for sample texts, and a size or type read
// "462...tes", "Zip ...hive").
TEST_F(Backup, TheFileDialogsCutNoColumn) {
  QTemporaryDir folder;
  writeZip(folder.path() + "/MacBook-2024-05-01.vkmbckp", {{kEntry, QByteArray(400, 'x')}});
  const std::pair<const char*, std::unique_ptr<QFileDialog>> dialogs[] = {
      {"restore", BVPrefBackupRestore::makeOpenDialog(nullptr)},
      {"backup", BVPrefBackupRestore::makeSaveDialog(nullptr, QStringLiteral("other.vkmbckp"))}};
  for (const auto& [what, dialog] : dialogs) {
    SCOPED_TRACE(what);
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) GTEST_SKIP() << "a desktop's own file dialog stands in here";
    dialog->setDirectory(folder.path());
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    QAbstractItemModel* model = list->model();
    // Rows and their sizes and types come in from the file system's thread.
    const auto row = [&] {
      return model->rowCount(list->rootIndex()) == 1 ? model->index(0, 0, list->rootIndex()) : QModelIndex();
    };
    ASSERT_TRUE(tvtest::waitFor([&] {
      return row().isValid() && !row().siblingAtColumn(1).data().toString().isEmpty() &&
             !row().siblingAtColumn(2).data().toString().isEmpty();
    }));
    QStyleOptionViewItem option;
    option.initFrom(list);
    const int small = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(small, small);
    // The texts narrower than they need, with what they need.
    const auto cut = [&] {
      QStringList out;
      for (int column = 0; column < list->header()->count(); ++column) {
        const QModelIndex index = row().siblingAtColumn(column);
        const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
        if (!list->isColumnHidden(column) && list->columnWidth(column) < needed)
          out << QStringLiteral("%1 (%2 of %3)")
                     .arg(index.data().toString())
                     .arg(list->columnWidth(column))
                     .arg(needed);
      }
      return out.join(QStringLiteral(", ")).toStdString();
    };
    // Laid out again as the rows' figures came.
    tvtest::waitFor([&] { return cut().empty(); });
    EXPECT_EQ(cut(), "");
  }
}

}  // namespace
