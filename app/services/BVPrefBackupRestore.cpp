/*
 * Writes a fixed set of settings to a backup file, and puts such a file back in place of the
 * current settings before restarting the application. The chosen destination decides the route: a
 * local file goes through a dialog opened here, while a cloud service is handed the work through
 * currentCloudService_ and reports back through the small delegate methods at the end. A restore
 * reads the file into a map, replaces the settings in one write, and only then touches the login
 * item and relaunches. The file dialogs, the relaunch and the exit can each be replaced through
 * hooks shared by the whole process.
 */
#include "app/services/BVPrefBackupRestore.h"

#include "app/core/HostBundle.h"
#include "app/core/SettingsFileGuard.h"
#include "app/core/VKMHostKeys.h"
#include "app/services/MHComplicationLed.h"
#include "app/services/VKMOpenAtLogin.h"
#include "app/services/YRBackupCloudService.h"
#include "app/services/YRMessagesObject.h"
#include "app/services/YRZipUnzip.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/core/WriteFailure.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/gui/FileDialogColumns.h"
#include "platform/ipc/Applications.h"
#include "platform/status/StatusBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSysInfo>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Also one of the keys in keysToBackup, so a restore brings back the destination that was in use
// when the backup was made.
const QString kBackupTypeKey = QStringLiteral("prefvkmBackupType");
// Not in keysToBackup: a backup fills it from the login items as they are at that moment, and a
// restore applies it to them again.
const QString kOpenAtLogin = QStringLiteral("openAtLogin");
// Why a restore was not saved: the settings file and the advice for it; else what went wrong.
const QString kRestoreNotSavedFormat = QStringLiteral(
    "Tally Vane keeps its current configuration: the restored settings cannot be saved in:\n%@\n\n%@ Then restore "
    "them again.");
const QString kRestoreFailedFormat = QStringLiteral("Tally Vane keeps its current configuration: %@.");
const QString kExtension = QStringLiteral("vkmbckp");

QString L(const QString& key) { return YRMessagesObject::YRLocalizeString(key); }

// Returns an empty path when the dialog is cancelled, which the caller takes as nothing to do. The
// extension test is case-sensitive, so a name ending in .VKMBCKP still gets .vkmbckp added.
QString realSave(QWidget* parent, const QString& proposedName) {
  const std::unique_ptr<QFileDialog> dialog = BVPrefBackupRestore::makeSaveDialog(parent, proposedName);
  if (dialog->exec() != QDialog::Accepted) return {};
  QString path = dialog->selectedFiles().value(0);
  // Only backup files: another extension gets ours added.
  if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + kExtension)) path += QLatin1Char('.') + kExtension;
  return path;
}

QString realOpen(QWidget* parent) {
  const std::unique_ptr<QFileDialog> dialog = BVPrefBackupRestore::makeOpenDialog(parent);
  if (dialog->exec() != QDialog::Accepted) return {};
  return dialog->selectedFiles().value(0);
}

void realTerminate(int status) {
  // Nothing of the running application may write after the restore: no
  // teardown runs, the restored settings are already on disk. The temporary
  // folder goes as at a normal exit, never by its name.
  tv::paths::removeTemporaryDirectory();
  // _exit skips the flush of the C streams that a normal exit does, so buffered output would be
  // lost without this.
  std::fflush(nullptr);
  ::_exit(status);
}

struct Hooks {
  BVPrefBackupRestore::FileChooser chooser;
  BVPrefBackupRestore::Relauncher relauncher;
  std::function<void(int)> terminator;
};
// Made on first use and kept for the life of the process, so hooks can be set before a pane exists
// and apply to each pane made later.
Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

BVPrefBackupRestore::BVPrefBackupRestore(YRBackupCloudService* iCloudDrive, QWidget* parent)
    : QWidget(parent), theiCloudDriveObj_(iCloudDrive) {
  // The pane becomes the service's parent and so its owner. Qt deletes children only after the
  // pane's destructor body has run, which leaves that body time to detach the service first.
  if (theiCloudDriveObj_) theiCloudDriveObj_->setParent(this);
  setFixedSize(560, 240);
  // Order matters: awakeFromNib uses the indicator, buttons and label that buildInterface creates.
  buildInterface();
  awakeFromNib();
}

BVPrefBackupRestore::~BVPrefBackupRestore() {
  ledIndicator_->removeCustomControlLayer();
  btnBackup_->disconnect(this);
  btnRestore_->disconnect(this);
  if (theiCloudDriveObj_) {
    // The delegate is cleared before the service is ended, so that nothing the service reports
    // while it stops reaches a pane that is being destroyed.
    theiCloudDriveObj_->setUiDelegate(nullptr);
    theiCloudDriveObj_->endCloudService();
  }
  currentCloudService_ = nullptr;
}

void BVPrefBackupRestore::buildInterface() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 28, 40, 24);
  layout->setSpacing(14);

  auto* caption = new QLabel(L(QStringLiteral("Save your settings to:")), this);
  layout->addWidget(caption);
  auto* radios = new QHBoxLayout;
  radios->setSpacing(18);
  // Each button carries its destination in the "tag" property, which changeBackupType reads back.
  // Qt emits clicked for the user's action and not for setChecked, so setBackupType can move the
  // marks without coming back here.
  const auto radio = [this, radios](const QString& title, qint64 tag) {
    auto* button = new QRadioButton(L(title), this);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, and setBackupType
    // begins by clearing all three.
    button->setAutoExclusive(false);  // the pane turns them on and off itself
    button->setProperty("tag", tag);
    connect(button, &QRadioButton::clicked, this, [this, button] { changeBackupType(button); });
    radios->addWidget(button);
    return button;
  };
  btnBackupLocal_ = radio(QStringLiteral("Local file"), Local);
  btnBackupDropbox_ = radio(QStringLiteral("Dropbox"), StorageService);
  ledIndicator_ = new MHComplicationLed(this);
  ledIndicator_->setFixedSize(12, 12);
  ledIndicator_->setFrame(QRectF(0, 0, 12, 12));
  ledIndicator_->setAccessibleName(L(QStringLiteral("Dropbox status")));
  radios->addWidget(ledIndicator_);
  btnBackupCloud_ = radio(QStringLiteral("iCloud Drive"), ICloudDrive);
  radios->addStretch(1);
  layout->addLayout(radios);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  btnBackup_ = new QPushButton(L(QStringLiteral("Backup")), this);
  btnRestore_ = new QPushButton(L(QStringLiteral("Restore")), this);
  btnAuthorize_ = new QPushButton(L(QStringLiteral("Authorize")), this);
  btnAuthorize_->hide();
  btnBackup_->setMinimumWidth(110);
  btnRestore_->setMinimumWidth(110);
  connect(btnBackup_, &QPushButton::clicked, this, [this] { actionBackup(btnBackup_); });
  connect(btnRestore_, &QPushButton::clicked, this, [this] { actionRestore(btnRestore_); });
  connect(btnAuthorize_, &QPushButton::clicked, this, [this] { didPressLinkDropbox(btnAuthorize_); });
  buttons->addWidget(btnBackup_);
  buttons->addWidget(btnRestore_);
  buttons->addWidget(btnAuthorize_);
  prgIndicator_ = new QProgressBar(this);
  prgIndicator_->setRange(0, 0);  // busy
  prgIndicator_->setTextVisible(false);
  prgIndicator_->setFixedSize(90, 10);
  prgIndicator_->hide();
  buttons->addWidget(prgIndicator_);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  labelMessage_ = new QLabel(this);
  labelMessage_->setWordWrap(true);
  layout->addWidget(labelMessage_);
  layout->addStretch(1);
}

// Connects the service, or greys out its choice when the pane was made without one, then shows the
// stored destination. The delegate is set first because setBackupType may start the service at
// once, and its reports need somewhere to go.
void BVPrefBackupRestore::awakeFromNib() {
  if (theiCloudDriveObj_)
    theiCloudDriveObj_->setUiDelegate(this);
  else
    iCloudNotActivated();
  ledIndicator_->setIsStatic(true);
  ledIndicator_->setLedcolor(3);
  ledIndicator_->resizeSubLayer();
  // The storage service cannot be used yet: a stored 1 shows the local file,
  // and the suite keeps what it holds.
  const QVariant stored = VKMUserDefaults::getValueFromThePrefDico(kBackupTypeKey);
  // A missing value, or one that is not a number, counts as the local file.
  const qint64 type = tv::plist::kindOf(stored) == tv::plist::Kind::Number ? stored.toLongLong() : Local;
  // Calls setBackupType directly instead of changeBackupType, which would write the fallback over
  // the stored choice.
  setBackupType(type == ICloudDrive ? ICloudDrive : Local);
}

// Used in both directions: a backup copies these keys, and a restore removes them before it puts
// in the file's values. A key added here is therefore also cleared when a file made without it is
// restored.
QStringList BVPrefBackupRestore::keysToBackup() {
  return {QStringLiteral("vkmBackgroundColor"),
          QStringLiteral("vkmApplicationType"),
          QStringLiteral("vkmMenubarHighlightType"),
          QStringLiteral("vkmSlideInterval"),
          QStringLiteral("vkmSlideOpacity"),
          QStringLiteral("vkmKeepIconsInMenuBarVisible"),
          QStringLiteral("vkmWindowColorAsMenuBar"),
          QStringLiteral("vkmWindowTransparency"),
          QStringLiteral("vkmWindowVisibleInAllSpace"),
          QStringLiteral("com.brantholm.vkmCPU"),
          QStringLiteral("com.brantholm.vkmBT"),
          QStringLiteral("com.brantholm.vkmDisk"),
          QStringLiteral("com.brantholm.vkmNET"),
          QStringLiteral("com.brantholm.todayoverview.ordering"),
          QStringLiteral("vkmGlobalShortcutsForUtilities"),
          QStringLiteral("moduleStatus"),
          QStringLiteral("com.brantholm.todayminiview.ordering"),
          QStringLiteral("com.brantholm.combinedwindow.ordering"),
          QStringLiteral("prefvkmBackupType"),
          QStringLiteral("com.brantholm.vkmMEM"),
          QStringLiteral("com.brantholm.vkmBATTERY"),
          QStringLiteral("com.brantholm.vkmFans"),
          QStringLiteral("com.brantholm.vkmGPU"),
          QStringLiteral("hotKeyCombined")};
}

QString BVPrefBackupRestore::deviceNameUnixFriendly() { return deviceNameUnixFriendly(QSysInfo::machineHostName()); }

// Drops characters that file systems reserve or that would split the name into folders, then fills
// the localized format with the name and the extension. A computer called studio/2* appears as
// studio2.
QString BVPrefBackupRestore::deviceNameUnixFriendly(const QString& computerName) {
  QString name = computerName;
  for (const QChar c : QStringLiteral("/\\?%*|\"<>")) name.remove(c);
  return YRFormat::fillFormat(L(QStringLiteral("Tally Vane (%@) backup.%@")), {name, kExtension});
}

QVariantMap BVPrefBackupRestore::backupedPreferences() {
  const QVariantMap suite = VKMUserDefaults::appUserDefaults().dictionaryRepresentation();
  QVariantMap out;
  // Keys the suite does not hold are left out instead of being written as empty values. Restoring
  // the file then leaves them unset, as they were when the backup was made.
  for (const QString& key : keysToBackup())
    if (suite.contains(key)) out.insert(key, suite.value(key));
  out.insert(kOpenAtLogin, VKMOpenAtLogin().isAppPresentInLoginItems());
  return out;
}

// Destinations.

void BVPrefBackupRestore::changeBackupType(QObject* sender) {
  if (!sender) return;
  const qint64 type = sender->property("tag").toLongLong();
  // The choice is stored before it is shown, so it is there at the next start whatever the service
  // does once setBackupType starts it.
  VKMUserDefaults::updateThePrefDicoWithInteger(type, kBackupTypeKey);
  setBackupType(type);
}

// Brings the pane in line with a destination: marks, buttons, indicator, message and service. It
// stores nothing, so it serves both the user's click and the first display.
void BVPrefBackupRestore::setBackupType(qint64 type) {
  backupType_ = type;
  btnBackupLocal_->setChecked(false);
  btnBackupDropbox_->setChecked(false);
  btnBackupCloud_->setChecked(false);
  labelMessage_->clear();
  stopProgressAnimation();
  // The old service must be ended before the switch changes the pointer, or it could no longer be
  // reached from here. Picking the same cloud destination again ends it and starts it afresh.
  if (currentCloudService_) currentCloudService_->endCloudService();
  switch (type) {
    case StorageService:
      btnBackupDropbox_->setChecked(true);
      btnBackup_->setEnabled(false);
      btnRestore_->setEnabled(false);
      ledIndicator_->show();
      labelMessage_->show();
      break;
    case ICloudDrive:
      btnBackupCloud_->setChecked(true);
      btnAuthorize_->hide();
      btnBackup_->setEnabled(true);
      // Restore stays off until the service calls restoreButtonEnable. Backup needs no such answer
      // and is on at once.
      btnRestore_->setEnabled(false);
      ledIndicator_->hide();
      labelMessage_->show();
      currentCloudService_ = theiCloudDriveObj_;
      break;
    default:
      btnBackupLocal_->setChecked(true);
      btnAuthorize_->hide();
      btnBackup_->setEnabled(true);
      btnRestore_->setEnabled(true);
      ledIndicator_->hide();
      labelMessage_->hide();
      currentCloudService_ = nullptr;
      break;
  }
  // Started last, so that what the service reports while starting, such as enabling Restore or
  // setting the message, is not overwritten by the defaults set above.
  if (currentCloudService_) currentCloudService_->startCloudService();
}

// Backup.

void BVPrefBackupRestore::actionBackup(QObject*) {
  YRZipUnzip::clearCache();
  if (backupType_ == Local) {
    // The dialog runs its own modal loop. Opening it from a later turn of the main loop lets the
    // button's click handling finish first.
    tv::dispatch::mainAsync(this, [this] {
      const auto& save = hooks().chooser.save;
      const QString target = save ? save(window(), deviceNameUnixFriendly()) : realSave(window(), deviceNameUnixFriendly());
      if (!target.isEmpty()) saveLocally(target);
    });
    return;
  }
  startProgressAnimation();
  // The service is given a path, not the contents, so the cache is not cleared afterwards as
  // saveLocally does: the file has to be there for as long as the service may read it. The next
  // backup or restore clears it.
  const QString path = YRZipUnzip::createBackupFileFromDico(backupedPreferences());
  if (!path.isEmpty() && currentCloudService_) currentCloudService_->actionBackupConfig(path);
}

// Builds the backup in a working file, copies it to the user's target and clears the cache whether
// or not the copy worked. Clearing has to come last, since replaceFile still reads the built file.
void BVPrefBackupRestore::saveLocally(const QString& target) {
  const QString built = YRZipUnzip::createBackupFileFromDico(backupedPreferences());
  if (!built.isEmpty()) replaceFile(built, target);
  YRZipUnzip::clearCache();
}

bool BVPrefBackupRestore::replaceFile(const QString& builtPath, const QString& target) {
  // A file built in the temporary folder is read through the folder made,
  // never by its name: that may lead elsewhere by now.
  QFile built;
  // Stays empty while all goes well; either way of opening the file puts its reason here, so one
  // check below covers both.
  QString why;
  if (tv::paths::isInTemporaryDirectory(builtPath)) {
    // errno is read straight after the failed open, before another call can change it.
    if (!tv::paths::openTemporaryFile(built, builtPath, QIODevice::ReadOnly))
      why = tv::errorText(errno);
  } else {
    built.setFileName(builtPath);
    if (!built.open(QIODevice::ReadOnly)) why = built.errorString();
  }
  if (!why.isEmpty()) {
    tv::log(QStringLiteral("Backup: cannot read %1: %2").arg(builtPath, why));
    return false;
  }
  const QByteArray bytes = built.readAll();
  // The new file replaces the old one only once it is whole.
  QSaveFile out(target);
  // The steps run in order and stop at the first failure. A short write, for example 900 of 1000
  // bytes on a full disk, counts as one, so commit, which puts the new file in the target's place,
  // is reached only with all the bytes written.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    tv::log(QStringLiteral("Backup: cannot write %1: %2; the previous file is kept").arg(target, out.errorString()));
    out.cancelWriting();
    return false;
  }
  return true;
}

// Restore.

void BVPrefBackupRestore::actionRestore(QObject*) {
  YRZipUnzip::clearCache();
  if (backupType_ == Local) {
    tv::dispatch::mainAsync(this, [this] {
      const auto& open = hooks().chooser.open;
      const QString path = open ? open(window()) : realOpen(window());
      if (!path.isEmpty()) restoreContinueWithFile(path);
    });
    return;
  }
  // No path is known yet on this route: the service is asked to find the backup itself, with the
  // busy bar showing meanwhile.
  startProgressAnimation();
  if (currentCloudService_) currentCloudService_->actionRestoreConfig();
}

// Reads the backup into a map and passes it on. The cache is cleared only after the map is filled,
// because the file may lie in it. An empty path or an empty map changes no settings and merely
// hides the busy bar.
void BVPrefBackupRestore::restoreContinueWithFile(const QString& path) {
  if (!path.isEmpty()) {
    const QVariantMap dictionary = YRZipUnzip::restoreBackupToDicoAtPath(path);
    YRZipUnzip::clearCache();
    if (!dictionary.isEmpty()) restorePreferencesWithDictionary(dictionary);
  }
  stopProgressAnimation();
}

void BVPrefBackupRestore::restorePreferencesWithDictionary(const QVariantMap& dictionary) {
  // An empty map must not get through: the replacement removes the listed keys first, so it would
  // wipe the user's settings and put nothing in their place.
  if (dictionary.isEmpty()) return;
  replaceCurrentUserDefaultsAndRestart(dictionary);
}

void BVPrefBackupRestore::replaceCurrentUserDefaultsAndRestart(const QVariantMap& dictionary) {
  // The relaunched application neither opens the welcome tour nor takes its
  // version for a new one.
  QVariantMap values = dictionary;
  // Inserting replaces what the file may hold under these two keys, so the values of this run win
  // over those from the time of the backup.
  values.insert(vkmhost::kLastLaunchDate, tv::Clock::current().now());
  values.insert(vkmhost::kCurrentReleaseVersion, host::bundleVersion());

  // The listed keys go and the file's keys come in one write: no reader ever
  // sees half a restore. One that cannot be saved is not held: the
  // application goes on with what it had, as the user is told.
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  const QStringList listed = keysToBackup();
  const bool written = suite.update(
      [&](QVariantMap& stored) {
        // Removal comes first, so the result follows the file. A listed key that the file has
        // takes the file's value, a listed key it lacks disappears, and a key that is neither
        // listed nor in the file keeps its current value.
        for (const QString& key : listed) stored.remove(key);
        for (auto it = values.cbegin(); it != values.cend(); ++it) stored.insert(it.key(), it.value());
      },
      tv::UserDefaults::IfNotSaved::ChangeNothing);
  tv::Bundle* bundle = host::applicationBundle();
  const QString table = QStringLiteral("MainMenu");
  // Two things can fail: the update itself, or bringing it to disk afterwards. The second is tried
  // only if the first worked, and either one ends the restore here.
  if (!written || !suite.synchronize()) {
    // Saying that the new configuration is in force would be untrue; the
    // suite as it was stays in use, and the user learns why.
    QString why = suite.lastWriteError();
    // With no write error recorded, the update was given up before any write, so the reason given
    // is that the file could not be read.
    if (why.isEmpty()) why = QStringLiteral("the settings file cannot be read");
    tv::log(QStringLiteral("Restore: the settings could not be written (%1); nothing was restored").arg(why));
    // A failure the user can mend (a full disk, a read-only folder) gets the
    // advice the other windows give for it; others say what went wrong.
    const int code = suite.lastWriteErrorCode();
    const bool mendable = tv::judgeWriteFailure(code, why, suite.filePath()).kind != tv::WriteFailure::Kind::Other;
    // The mendable message names the settings file and then the advice for it; the other carries
    // only the reason. The formats are looked up in the table before they are filled, so
    // translations keep the same placeholders.
    const QString informative =
        mendable ? YRFormat::fillFormat(bundle->localizedString(kRestoreNotSavedFormat, {}, table),
                                        {suite.filePath(), SettingsFileGuard::whyNotSaved(suite.filePath(), why, code)})
                 : YRFormat::fillFormat(bundle->localizedString(kRestoreFailedFormat, {}, table), {why});
    tv::AlertPresenter::runModal(
        {bundle->localizedString(QStringLiteral("The configuration could not be restored"), {}, table),
         informative,
         {}});
    // Leaving here skips the login item and the relaunch, so a failed restore changes neither.
    return;
  }

  // The login item is set separately from the settings write, and only after that write has
  // succeeded.
  VKMOpenAtLogin().openAtLogin(tv::UserDefaults::boolValue(values.value(kOpenAtLogin)));

  // Modal, so the relaunch waits until the user has dismissed the message.
  tv::AlertPresenter::runModal({bundle->localizedString(QStringLiteral("Tally Vane will restart"), {}, table),
                                bundle->localizedString(QStringLiteral("Tally Vane will now restart with the new configuration."), {}, table),
                                {},
                                -1,
                                tv::Alert::Icon::Application});
  relaunch();
}

// Prefers the executable named by the application's bundle and falls back to the path of the
// running program when the bundle yields none.
QString BVPrefBackupRestore::relaunchProgram() {
  const QString program = tv::apps::executableOfBundle(host::applicationBundle()->bundlePath());
  return program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
}

// Swaps this process for a new one: stop listening, arrange the new start, leave the tray, exit.
// The start is arranged before the exit because nothing would be left to do it afterwards, and it
// is delayed so that this process has time to go.
void BVPrefBackupRestore::relaunch() {
  // The new start must find no one listening, or it would hand its arguments
  // to this process and end.
  tv::SingleInstance* instance = tv::SingleInstance::listening();
  if (instance) instance->close();
  const QString program = relaunchProgram();
  const auto& relauncher = hooks().relauncher;
  const bool started = relauncher ? relauncher(1.0, program, {}) : tv::process::startDetachedAfter(1.0, program, {});
  if (!started) {
    tv::log(QStringLiteral("Restore: cannot start %1 again; the restored settings apply at the next start").arg(program));
    // This process carries on after all, so it listens again and later starts can hand it their
    // arguments.
    if (instance) instance->listen();
    return;
  }
  // The exit runs no teardown (it would write the settings just restored
  // over): the tray is left first as any quit leaves it, or it sees the
  // items' names and connections go together.
  tv::StatusBar::leaveTray([] {
    // Runs as the callback of leaveTray, so the process ends only once the tray has been left.
    // Both the hook and the real exit get status 0.
    const auto& terminator = hooks().terminator;
    if (terminator)
      terminator(0);
    else
      realTerminate(0);
  });
}

// Returns the dialog set up but not yet run. It has a Qt parent as well as a unique_ptr; deleting
// it through the pointer also takes it off the parent's list of children, so it is not deleted
// twice.
std::unique_ptr<QFileDialog> BVPrefBackupRestore::makeSaveDialog(QWidget* parent, const QString& proposedName) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({QStringLiteral("*.") + kExtension});
  // Qt adds this suffix only to a name without a dot: office becomes office.vkmbckp. A name such
  // as office.txt passes unchanged and is completed in realSave.
  dialog->setDefaultSuffix(kExtension);
  dialog->setDirectory(QDir::homePath());
  // The proposed name has no folder of its own and goes with the home directory set just before.
  dialog->selectFile(proposedName);
  dialog->setLabelText(QFileDialog::Accept, L(QStringLiteral("Backup")));
  tv::fitFileDialogColumns(dialog.get());
  return dialog;
}

std::unique_ptr<QFileDialog> BVPrefBackupRestore::makeOpenDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog accepts only a single file that exists, so the restore is not handed a name the
  // user merely typed.
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({QStringLiteral("*.") + kExtension});
  dialog->setDirectory(QDir::homePath());
  dialog->setOption(QFileDialog::ReadOnly);  // no new folders
  dialog->setWindowTitle(L(QStringLiteral("Restore Tally Vane configuration")));
  dialog->setLabelText(QFileDialog::Accept, L(QStringLiteral("Restore")));
  tv::fitFileDialogColumns(dialog.get());
  return dialog;
}

// Hooks outlive the pane and affect every later one; passing an empty function brings the real
// step back.
void BVPrefBackupRestore::setFileChooser(FileChooser chooser) { hooks().chooser = std::move(chooser); }
void BVPrefBackupRestore::setRelauncher(Relauncher relauncher) { hooks().relauncher = std::move(relauncher); }
void BVPrefBackupRestore::setTerminator(std::function<void(int)> terminator) {
  hooks().terminator = std::move(terminator);
}

// The back-ends' UI delegate.

void BVPrefBackupRestore::startProgressAnimation() { prgIndicator_->show(); }
// May be called when the bar is already hidden, as setBackupType does on each change of
// destination.
void BVPrefBackupRestore::stopProgressAnimation() { prgIndicator_->hide(); }
void BVPrefBackupRestore::labelMessageStringValue(const QString& text) { labelMessage_->setText(text); }
void BVPrefBackupRestore::backupButtonEnable() { btnBackup_->setEnabled(true); }
void BVPrefBackupRestore::backupButtonDisable() { btnBackup_->setEnabled(false); }
void BVPrefBackupRestore::restoreButtonEnable() {
  // With a local file, Restore depends on no service and stays on. The test keeps a late report
  // from a cloud service from changing it after the user has switched to the local file.
  if (backupType_ != Local) btnRestore_->setEnabled(true);
}
void BVPrefBackupRestore::restoreButtonDisable() {
  if (backupType_ != Local) btnRestore_->setEnabled(false);
}
void BVPrefBackupRestore::iCloudActivated() { btnBackupCloud_->setEnabled(true); }
// Only keeps the user from picking this destination; the one in use and the stored choice stay as
// they are.
void BVPrefBackupRestore::iCloudNotActivated() { btnBackupCloud_->setEnabled(false); }
void BVPrefBackupRestore::dropboxStatusIndGreen() { ledIndicator_->setLedcolor(0); }
void BVPrefBackupRestore::dropboxStatusIndRed() { ledIndicator_->setLedcolor(2); }
void BVPrefBackupRestore::renameLinkButtonToAuthorized() { btnAuthorize_->setText(L(QStringLiteral("Authorize"))); }
void BVPrefBackupRestore::renameLinkButtonToDeAuthorized() { btnAuthorize_->setText(L(QStringLiteral("Deauthorize"))); }
