// The backup pane's cloud back-ends: iCloud Drive on a local folder (its
// availability, the one backup file it offers, the copy and the restore) and
// the storage service (reachability by a HEAD request, the callback URL, the
// prompt).
#include "app/core/VKMHostKeys.h"
#include "app/services/BVPrefBackupRestore.h"
#include "app/services/MHComplicationLed.h"
#include "app/services/YRDropbox2Object.h"
#include "app/services/YRiCloudDriveObject.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Ubiquity.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

namespace {

using tvtest::BackupFixture;

// Both back-ends use this one name: the iCloud tests expect it in Documents, and the storage
// service prepares a download place that ends in it.
const QString kFile = QStringLiteral("tally_vane_settings.vkmbckp");
const QString kNotSaved = QStringLiteral("The backup could not be saved to iCloud Drive.");

// The fixture only names the folders and makes none of them, because whether the container exists
// is what the tests vary. A test sets TALLYVANE_ICLOUD_DRIVE to container() before it makes the
// drive, so the drive's first look already sees that folder or its absence.
class ICloudDrive : public BackupFixture {
 protected:
  QString container() const { return root.path() + "/synced"; }
  QString documents() const { return container() + "/Documents"; }
  static bool restoreEnabled(BVPrefBackupRestore& pane) { return pane.btnRestore()->isEnabled(); }
};

TEST_F(ICloudDrive, TheDefaultContainerLiesInTheEmulatedHomeAndIsMadeOnRequest) {
  // The dots of the container identifier become tildes in the folder name. This test sets no
  // TALLYVANE_ICLOUD_DRIVE, so the path comes from the emulated home.
  const QString expected = tv::paths::userLibrary() + "/Mobile Documents/iCloud~com~brantholm~tallyvane";
  EXPECT_FALSE(QFileInfo::exists(expected));
  EXPECT_TRUE(tv::ubiquity::hasIdentityToken());
  // Asking for the folder is what makes it, so the check that it does not exist has to stand
  // before this call and the check for a directory after it.
  EXPECT_EQ(tv::ubiquity::containerFolder("iCloud.com.brantholm.tallyvane"), expected);
  EXPECT_TRUE(QFileInfo(expected).isDir());

  BVPrefBackupRestore pane(new YRiCloudDriveObject);
  EXPECT_TRUE(pane.btnBackupCloud()->isEnabled());
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo(expected + "/Documents").isDir(); }))
      << "watching makes the Documents folder";
}

TEST_F(ICloudDrive, AvailabilityFollowsTheConfiguredFolder) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  EXPECT_FALSE(tv::ubiquity::hasIdentityToken()) << "a configured folder that does not exist is no account";
  EXPECT_FALSE(pane.btnBackupCloud()->isEnabled());
  EXPECT_TRUE(drive->ubiquityContainer().isEmpty());

  // The folder appears: an account, the button, and a backup found in it.
  tvtest::writeFile(container() + "/Documents/" + kFile, "zip");
  // The test only touches the disk and tells the drive nothing, so the change has to be noticed by
  // watching and is awaited instead of expected at once.
  ASSERT_TRUE(tvtest::waitFor([&] { return pane.btnBackupCloud()->isEnabled(); }));
  EXPECT_EQ(drive->ubiquityContainer(), container());
  pane.changeBackupType(pane.btnBackupCloud());
  ASSERT_TRUE(tvtest::waitFor([&] { return restoreEnabled(pane); }));
  EXPECT_EQ(drive->fileToRestore(), documents() + "/" + kFile);
  EXPECT_TRUE(pane.labelMessage()->text().startsWith("Last backup: "));

  // It goes away: no button, no file, no date.
  ASSERT_TRUE(QDir(container()).removeRecursively());
  // Only the button is awaited. The checks that follow run at once, so the file, the container,
  // the Restore button and the date have to be cleared by the time the button goes off.
  ASSERT_TRUE(tvtest::waitFor([&] { return !pane.btnBackupCloud()->isEnabled(); }));
  EXPECT_TRUE(drive->fileToRestore().isEmpty());
  EXPECT_TRUE(drive->ubiquityContainer().isEmpty());
  EXPECT_FALSE(restoreEnabled(pane));
  EXPECT_TRUE(pane.labelMessage()->text().isEmpty());

  // And comes back, Documents and all, without a backup.
  QDir().mkpath(container());
  ASSERT_TRUE(tvtest::waitFor([&] { return pane.btnBackupCloud()->isEnabled(); }));
  // The test made the bare container only. Documents is made again by the drive, possibly after
  // the button comes on, hence a wait of its own.
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo(documents()).isDir(); }));
  EXPECT_FALSE(restoreEnabled(pane));
}

TEST_F(ICloudDrive, BackupWritesTheFileShowsItsDateAndRestoresThroughThePane) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());
  // Only the container is made here, so the backup relies on the drive for the Documents folder.
  QDir().mkpath(container());
  set({{"vkmSlideInterval", 5.0}});
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  pane.changeBackupType(pane.btnBackupCloud());
  tvtest::settle();
  EXPECT_FALSE(restoreEnabled(pane)) << "no file yet";
  EXPECT_TRUE(pane.labelMessage()->text().isEmpty());

  // The whole path runs here: the pane writes the settings to a backup and the drive copies it
  // into Documents. The next two checks do not wait, so the copy must be finished when this call
  // returns; the Restore button follows later, once the new file has been noticed.
  pane.actionBackup();
  EXPECT_TRUE(pane.prgIndicator()->isHidden()) << "the copy stops the indicator";
  ASSERT_TRUE(QFileInfo(documents() + "/" + kFile).isFile());
  ASSERT_TRUE(tvtest::waitFor([&] { return restoreEnabled(pane); }));
  EXPECT_TRUE(pane.labelMessage()->text().startsWith("Last backup: "));
  EXPECT_EQ(drive->fileToRestore(), documents() + "/" + kFile);
  EXPECT_EQ(QDir(documents()).entryList(QDir::Files), QStringList{kFile}) << "no temporary file left";

  set({{"vkmSlideInterval", 1.0}});
  // The interval was 5.0 when the backup was taken and is 1.0 now, so reading 5.0 afterwards can
  // only come from the restored file.
  pane.actionRestore();
  EXPECT_EQ(suite().object("vkmSlideInterval").toDouble(), 5.0);
  EXPECT_EQ(relaunches.size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1);
}

TEST_F(ICloudDrive, OnlyTheExactFileNameCounts) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());
  // Each name misses in its own way: the right ending on another name, the full name with a
  // prefix, the full name with a suffix, and an unrelated file.
  for (const QString& name : QStringList{"other.vkmbckp", "old_" + kFile, kFile + ".bak", "notes.txt"})
    tvtest::writeFile(documents() + "/" + name, "x");
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  pane.changeBackupType(pane.btnBackupCloud());
  // The expected result is that nothing is offered, and an absence gives no condition to wait for.
  // Settling first lets the listing finish; without it the checks could pass merely because
  // nothing had been read yet.
  tvtest::settle();
  // The query goes by the ending alone and so holds other.vkmbckp and the old_ file. The choice of
  // the exact name is a second step in the drive, which is why two results still give no file to
  // restore.
  EXPECT_EQ(drive->query()->resultCount(), 2) << "the two names ending in .vkmbckp";
  EXPECT_TRUE(drive->fileToRestore().isEmpty());
  EXPECT_FALSE(restoreEnabled(pane));
  EXPECT_TRUE(pane.labelMessage()->text().isEmpty());
  // Restore without a file: the indicator stops, nothing is restored.
  pane.actionRestore();
  EXPECT_TRUE(pane.prgIndicator()->isHidden());
  EXPECT_TRUE(relaunches.isEmpty());

  tvtest::writeFile(documents() + "/" + kFile, "x");
  ASSERT_TRUE(tvtest::waitFor([&] { return drive->fileToRestore() == documents() + "/" + kFile; }));
  EXPECT_TRUE(restoreEnabled(pane));

  // The file removed while another stays: nothing offered any more.
  QFile::remove(documents() + "/" + kFile);
  // other.vkmbckp and the old_ file still match the query here, so an empty result list cannot be
  // what turns the button off.
  ASSERT_TRUE(tvtest::waitFor([&] { return !restoreEnabled(pane); }));
  EXPECT_TRUE(pane.labelMessage()->text().isEmpty());
}

// A FIFO synced in under the backup's name (a link to one: the listing
// takes only files and links) held the main thread at the restore until a
// writer came.
TEST_F(ICloudDrive, AFifoUnderTheBackupsNameRestoresNothingAtOnce) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());
  QDir().mkpath(documents());
  const tvtest::StuckFifo stuck(root.path() + "/fifo");
  // The link carries the exact name, which is enough for the pane to offer it. What it leads to
  // matters only when the restore tries to read it.
  ASSERT_TRUE(QFile::link(root.path() + "/fifo", documents() + "/" + kFile));
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  pane.changeBackupType(pane.btnBackupCloud());
  ASSERT_TRUE(tvtest::waitFor([&] { return restoreEnabled(pane); }, 30000));
  // The raw bytes of the settings file are kept, so the comparison after the restore notices a
  // change to any setting, not just to one chosen key.
  const QByteArray settingsBefore = tvtest::readFile(suite().filePath());
  tvtest::LogCapture log;
  pane.actionRestore();
  EXPECT_TRUE(log.contains("Restore: cannot read"));
  EXPECT_TRUE(relaunches.isEmpty());
  EXPECT_EQ(tvtest::readFile(suite().filePath()), settingsBefore);
  EXPECT_FALSE(stuck.rescued()) << "the restore waited on the FIFO";
}

TEST_F(ICloudDrive, AFailedCopyKeepsTheBackupThere) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());
  tvtest::writeFile(documents() + "/" + kFile, "the only backup");
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  pane.changeBackupType(pane.btnBackupCloud());
  // The drive is called directly below, past the pane's own backup action, so the test starts the
  // indicator itself to have something for the drive to stop.
  pane.startProgressAnimation();
  // The source does not exist, so the copy must fail. The old file survives only if it is not
  // removed or emptied before the new content is there.
  drive->actionBackupConfig(root.path() + "/vanished.vkmbckp");
  EXPECT_EQ(tvtest::readFile(documents() + "/" + kFile), "the only backup");
  EXPECT_TRUE(pane.prgIndicator()->isHidden());
  EXPECT_EQ(pane.labelMessage()->text(), kNotSaved) << "a failed copy does not pass for a backup";
  // A second backup replaces the first, and its date is shown.
  tvtest::writeFile(root.path() + "/new.vkmbckp", "newer");
  // The label still reads as a failure from the first attempt, so the date shown afterwards proves
  // that a success replaces that message too.
  drive->actionBackupConfig(root.path() + "/new.vkmbckp");
  EXPECT_EQ(tvtest::readFile(documents() + "/" + kFile), "newer");
  EXPECT_TRUE(pane.labelMessage()->text().startsWith("Last backup: "));
}

// Without a container (the account went before the pane heard of it) the
// copy has nowhere to go: the indicator the pane started stops all the same
// and the pane says nothing was saved.
TEST_F(ICloudDrive, ABackupWithoutAContainerStopsTheIndicatorAndSaysSo) {
  tvtest::ScopedEnv env("TALLYVANE_ICLOUD_DRIVE", container());  // not there: no account
  auto* drive = new YRiCloudDriveObject;
  BVPrefBackupRestore pane(drive);
  ASSERT_TRUE(drive->ubiquityContainer().isEmpty());
  tvtest::writeFile(root.path() + "/new.vkmbckp", "new");
  tvtest::LogCapture log;
  pane.startProgressAnimation();
  // Without this check the later one for a hidden indicator would also pass if it had never been
  // started.
  ASSERT_FALSE(pane.prgIndicator()->isHidden());
  drive->actionBackupConfig(root.path() + "/new.vkmbckp");
  EXPECT_TRUE(pane.prgIndicator()->isHidden());
  EXPECT_EQ(pane.labelMessage()->text(), kNotSaved);
  EXPECT_TRUE(log.contains("no iCloud Drive container"));
  EXPECT_FALSE(QFileInfo::exists(container())) << "no container is made for it";
}

TEST(ICloudDriveDates, BirthTimeElseModificationTimeInTheUsersLocale) {
  const QDateTime birth(QDate(2026, 3, 1), QTime(9, 30));
  const QDateTime modified(QDate(2026, 12, 14), QTime(16, 20));
  // The birth time wins although it is the earlier of the two. An invalid one, which Qt reports
  // where the file system records none, gives way to the modification time.
  EXPECT_EQ(tv::ubiquity::creationDate(birth, modified), birth);
  EXPECT_EQ(tv::ubiquity::creationDate(QDateTime(), modified), modified);
  EXPECT_FALSE(tv::ubiquity::creationDate(QStringLiteral("/nonexistent/file")).isValid());

  // A default-constructed QLocale takes the current default. It is kept to be put back before the
  // checks, since the default is shared by the whole process and later tests would otherwise
  // format in French.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString text = YRiCloudDriveObject::lastBackupMessage(modified);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const QString french = YRiCloudDriveObject::lastBackupMessage(modified);
  QLocale::setDefault(previous);
  EXPECT_TRUE(text.startsWith("Last backup: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("December 14, 2026")) << text.toStdString();
  // The same moment, 16:20, must read 4:20 here and 16:20 in French. The text 16:20 does not
  // contain 4:20, so this check fails if the 24-hour form is used.
  EXPECT_TRUE(text.contains("4:20")) << text.toStdString();
  EXPECT_TRUE(french.contains("14 décembre 2026")) << french.toStdString();
  EXPECT_TRUE(french.contains("16:20")) << french.toStdString();
}

// A web server that answers every request with one canned response, or never.
class Server : public QObject {
 public:
  explicit Server(QByteArray response) : response_(std::move(response)) {
    // No port is given, so the system picks a free one and root() has to read it back from the
    // server.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so the queue is emptied each time.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          const QByteArray request = socket->readAll();
          // Only the request line is kept, such as HEAD / HTTP/1.1, which shows the method and the
          // path without headers that may vary.
          requests << request.left(request.indexOf("\r\n"));
          // With an empty response the request is still recorded but the socket stays open and
          // unanswered, which is how the time-out is tested.
          if (!response_.isEmpty()) socket->write(response_);
        });
      }
    });
  }
  QString root() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
  QList<QByteArray> requests;

 private:
  QTcpServer server_;
  QByteArray response_;
};

// The tests drive their own service object and give it the pane as delegate, so its effects are
// read from the pane's label, indicator, LED and buttons.
class StorageService : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    // The pane is built only after the base SetUp has run. As a plain member it would be
    // constructed before that, ahead of the environment the base prepares.
    pane.emplace();
    pane->changeBackupType(pane->btnBackupDropbox());
    dropbox.setUiDelegate(&*pane);
  }
  static void setWebRoot(const QString& root) { tv::UserDefaults::standard().setObject(YRDropbox2Object::kWebRootKey, root); }
  // Turns the callback into a return value. An empty optional means that no answer came while
  // waiting, which the comparisons keep apart from an answer of false.
  std::optional<bool> check() {
    std::optional<bool> answer;
    dropbox.checkInternet([&](bool reachable) { answer = reachable; });
    tvtest::waitFor([&] { return answer.has_value(); });
    return answer;
  }
  // Declared before the service on purpose: members are destroyed in reverse order, so the service
  // goes first, while its delegate still exists.
  std::optional<BVPrefBackupRestore> pane;
  YRDropbox2Object dropbox;
};

TEST_F(StorageService, OnlyAnAnswerWithStatus200WithinTheTimeOutIsReachable) {
  // The default address has to be read before the first setWebRoot, which replaces it through the
  // user defaults.
  EXPECT_EQ(YRDropbox2Object::webRoot(), QUrl("https://www.dropbox.com/"));
  struct Case {
    const char* name;
    QByteArray response;
    bool reachable;
  };
  const Case cases[] = {
      {"200", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n", true},
      {"301, not followed", "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", false},
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false},
      {"500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case starts with an empty request list, so the count of one belongs to
    // this case alone. A followed redirect would show as a second request.
    Server server(c.response);
    setWebRoot(server.root());
    EXPECT_EQ(check(), std::optional<bool>(c.reachable));
    ASSERT_EQ(server.requests.size(), 1) << "one request, no redirect followed";
    EXPECT_EQ(server.requests.first(), "HEAD / HTTP/1.1");
  }
  {
    SCOPED_TRACE("refused");
    // Listening and closing again yields a port number on which nothing listens any more, so the
    // connection is refused at once instead of timing out.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    setWebRoot(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(check(), std::optional<bool>(false));
  }
  {
    SCOPED_TRACE("silent past the time-out");
    tv::ManualClock clock;
    tvtest::ScopedClock useClock(clock);
    Server silent({});
    setWebRoot(silent.root());
    std::optional<bool> answer;
    dropbox.checkInternet([&](bool reachable) { answer = reachable; });
    // The request must have arrived before the clock moves. It shows that the connection worked,
    // so the later answer of false comes from the silence and not from a failed connection.
    ASSERT_TRUE(tvtest::waitFor([&] { return !silent.requests.isEmpty(); }));
    clock.advance(9.9);
    // Gives a time-out that fires too early the chance to deliver its answer before the check.
    tvtest::spin(30);
    EXPECT_FALSE(answer.has_value()) << "still waiting before 10 s";
    // 9.9 and 0.2 make 10.1 seconds on the manual clock, just past the limit, without any real
    // waiting.
    clock.advance(0.2);
    ASSERT_TRUE(tvtest::waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
  }
}

TEST_F(StorageService, AnUnreachableServiceSaysSoOnBackupAndRestore) {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  setWebRoot(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
  closed.close();

  pane->startProgressAnimation();
  // The path need not exist, because the service is found unreachable before the file matters.
  dropbox.actionBackupConfig("/unused");
  ASSERT_TRUE(tvtest::waitFor([&] { return !pane->labelMessage()->text().isEmpty(); }));
  EXPECT_EQ(pane->labelMessage()->text(), "Cannot connect to Dropbox.");
  EXPECT_TRUE(pane->prgIndicator()->isHidden());

  // The restore gives the same message as the backup. Left in place, the old text would end the
  // next wait at once and the test would prove nothing about the restore.
  pane->labelMessageStringValue({});
  pane->startProgressAnimation();
  dropbox.actionRestoreConfig();
  ASSERT_TRUE(tvtest::waitFor([&] { return !pane->labelMessage()->text().isEmpty(); }));
  EXPECT_EQ(pane->labelMessage()->text(), "Cannot connect to Dropbox.");
  EXPECT_TRUE(pane->prgIndicator()->isHidden()) << "restoreContinueWithFile with nil stops it";
  EXPECT_TRUE(relaunches.isEmpty());
  EXPECT_TRUE(dropbox.fileToRestore().isEmpty());

  // Reachable: the temporary folder is emptied and the place for the download prepared.
  Server ok("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  setWebRoot(ok.root());
  // A file planted from an earlier use; that it is gone below shows the folder was emptied and not
  // merely added to.
  tvtest::writeFile(tv::paths::temporaryDirectory() + "/leftover", "x");
  pane->labelMessageStringValue({});
  dropbox.actionRestoreConfig();
  ASSERT_TRUE(tvtest::waitFor([&] { return !dropbox.fileToRestore().isEmpty(); }));
  EXPECT_EQ(dropbox.fileToRestore(), tv::paths::temporaryDirectory() + "/dropbox/" + kFile);
  EXPECT_TRUE(QFileInfo(tv::paths::temporaryDirectory() + "/dropbox").isDir());
  EXPECT_FALSE(QFileInfo::exists(tv::paths::temporaryDirectory() + "/leftover"));
  EXPECT_TRUE(pane->labelMessage()->text().isEmpty());
}

// In a shared temporary folder without the sticky bit another user can swap
// the process's temporary folder for a link to a folder of this user's
// between the check of its name and its use: the place for the download is
// made in the folder checked, never where the link leads.
TEST_F(StorageService, ThePlaceForTheDownloadIsNeverMadeWhereALinkLeads) {
  QDir().mkpath(root.path() + "/tmp");
  tvtest::ScopedEnv tmp("TMPDIR", root.path() + "/tmp");
  // Starts without the process's temporary folder, so the service has to make it under the TMPDIR
  // just set.
  QDir(tv::paths::temporaryDirectory()).removeRecursively();
  const QString victim = root.path() + "/projects";
  tvtest::writeFile(victim + "/notes.txt", "keep");
  Server ok("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  setWebRoot(ok.root());
  int swaps = 0;
  // Each round swaps the folder at a later check of its name: the first check in round 1, the
  // second in round 2, and so on. This tries the gap after each check in turn. When a round has
  // fewer checks than its number, swapped stays empty and the loop ends; 9 rounds are the upper
  // limit.
  for (int swapAt = 1; swapAt < 10; ++swapAt) {
    SCOPED_TRACE(swapAt);
    QString swapped;
    int checks = 0;
    tv::paths::setTemporaryNameUsedHook([&](const QString& folder) {
      if (++checks != swapAt) return;
      // The checked folder is moved aside, not deleted, so work already tied to it can go on there
      // while its name now leads to the victim.
      ASSERT_TRUE(QDir().rename(folder, folder + "-moved"));
      ASSERT_TRUE(QFile::link(victim, folder));
      swapped = folder;
    });
    // A new service each round starts with an empty fileToRestore, which the wait below depends
    // on.
    YRDropbox2Object service;
    service.actionRestoreConfig();
    ASSERT_TRUE(tvtest::waitFor([&] { return !service.fileToRestore().isEmpty(); }));
    // The hook holds references to this round's variables, so it is taken out before they go away
    // and before the test touches the folders itself.
    tv::paths::setTemporaryNameUsedHook({});
    if (swapped.isEmpty()) break;  // no check came that late
    ++swaps;
    // Hidden entries and folders are listed too, so a dropbox folder or any other entry made
    // through the link would show beside notes.txt.
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString(),
              "notes.txt");
    // Removing the link leaves the folder it leads to alone. The folder moved aside goes as well,
    // so the next round can use the same names.
    QFile::remove(swapped);
    QDir(swapped + "-moved").removeRecursively();
  }
  // If the hook had not run at all, the loop would end in its first round without checking
  // anything, and this line catches that.
  EXPECT_GE(swaps, 1);
}

TEST_F(StorageService, TheCallbackMustCarryTheKey) {
  // The LED numbers used here are 2 for red and 0 for green.
  EXPECT_EQ(pane->ledIndicator()->ledcolor(), 2) << "a new UI delegate shows red";
  const auto post = [](const QVariant& object) {
    tv::NotificationCenter::defaultCenter().post(vkmhost::kDropboxAuthCallback, object);
  };
  const QVariant withKey = QVariant::fromValue(QUrl("tallyvane://auth?oauth_token=x&app=k3yV4lue"));
  const QVariant withoutKey = QVariant::fromValue(QUrl("tallyvane://auth?app=other"));

  // Observed only from the second start on.
  dropbox.startCloudService();
  EXPECT_TRUE(dropbox.isDropBoxInit());
  pane->labelMessageStringValue("untouched");
  // This URL would turn the label to Error if anyone were listening, so the unchanged text shows
  // that the first start does not yet observe the notification.
  post(withoutKey);
  EXPECT_EQ(pane->labelMessage()->text(), "untouched");
  dropbox.startCloudService();

  struct Case {
    const char* name;
    QString key;
    QVariant object;
    bool accepted;
  };
  // The last two rows change one thing each against the first: the same URL is refused when no key
  // is set, and a notification without a URL is refused although the key is there.
  const Case cases[] = {
      {"with the key", "k3yV4lue", withKey, true},
      {"without it", "k3yV4lue", withoutKey, false},
      {"key unset", QString(), withKey, false},
      {"no usable URL", "k3yV4lue", QVariant(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropbox.setDBkey1(c.key);
    // Every round is put into the signed-in state first: green, a date, Backup enabled, indicator
    // running. A refusal must undo all of it, while an accepted callback must leave all but the
    // indicator as it was. Without the reset, a refused row would pass on what the row before it
    // left behind.
    pane->dropboxStatusIndGreen();
    pane->labelMessageStringValue("Last backup: then");
    pane->backupButtonEnable();
    pane->startProgressAnimation();
    post(c.object);
    EXPECT_TRUE(pane->prgIndicator()->isHidden());
    if (c.accepted) {
      EXPECT_EQ(pane->ledIndicator()->ledcolor(), 0);
      EXPECT_EQ(pane->labelMessage()->text(), "Last backup: then");
      EXPECT_TRUE(pane->btnBackup()->isEnabled());
    } else {
      EXPECT_EQ(pane->ledIndicator()->ledcolor(), 2);
      EXPECT_EQ(pane->labelMessage()->text(), "Error");
      EXPECT_FALSE(pane->btnBackup()->isEnabled());
      EXPECT_FALSE(pane->btnRestore()->isEnabled());
      EXPECT_EQ(pane->btnAuthorize()->text(), "Authorize");
    }
  }

  dropbox.endCloudService();
  pane->labelMessageStringValue("untouched");
  // The same notification gave Error while the service was observing, so the untouched label
  // proves that ending the service stops it.
  post(withoutKey);
  EXPECT_EQ(pane->labelMessage()->text(), "untouched");
}

TEST_F(StorageService, ThePromptAsksAndCancelStopsTheIndicator) {
  pane->show();
  dropbox.showAlertToAuthentifyOnDropbox();
  QMessageBox* sheet = dropbox.authorizationSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->text(), "Allow tallyvane to access your Dropbox?");
  EXPECT_EQ(sheet->informativeText(),
            "The Dropbox website will open in your web browser to continue the authorization process.");
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  // Nothing in the test starts the indicator; showing the prompt does.
  EXPECT_FALSE(pane->prgIndicator()->isHidden());
  QPushButton* cancel = nullptr;
  for (QAbstractButton* b : sheet->buttons())
    if (b->text() == "Cancel") cancel = qobject_cast<QPushButton*>(b);
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_TRUE(pane->prgIndicator()->isHidden());

  dropbox.showAlertToAuthentifyOnDropbox();
  // The default button is Authorize. The prompt itself set the indicator running again, and unlike
  // Cancel this button leaves it so.
  dropbox.authorizationSheet()->defaultButton()->click();
  EXPECT_FALSE(pane->prgIndicator()->isHidden()) << "Authorize starts nothing further";
}

}  // namespace
