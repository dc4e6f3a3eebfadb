#pragma once
// The backup pane (tab 8 of the preferences window): saves the listed
// settings of the group suite to a settings backup file and restores one. The
// destination is a local file (save and open dialogs), the storage service or
// iCloud Drive (back-ends, YRBackupCloudService). A restore replaces the
// listed settings, sets the login item, says that the application restarts
// and starts it again a second later. Main thread.
#include "app/services/YRBackupCloudService.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

class MHComplicationLed;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;


class BVPrefBackupRestore : public QWidget {
  Q_OBJECT
 public:
  enum BackupType : qint64 { Local = 0, StorageService = 1, ICloudDrive = 2 };

  // `iCloudDrive`: the iCloud Drive back-end, owned by the pane; none leaves
  // iCloud Drive unavailable.
  explicit BVPrefBackupRestore(YRBackupCloudService* iCloudDrive = nullptr, QWidget* parent = nullptr);
  ~BVPrefBackupRestore() override;

  // The 24 group-suite keys a backup holds and a restore replaces, in order.
  static QStringList keysToBackup();
  // "Tally Vane (<computer name>) backup.vkmbckp", without the characters
  // file systems or shells take amiss (/ \ ? % * | " < >).
  static QString deviceNameUnixFriendly();
  static QString deviceNameUnixFriendly(const QString& computerName);
  // The listed keys the suite holds, plus "openAtLogin" (the login item now).
  static QVariantMap backupedPreferences();

  // Actions.
  Q_INVOKABLE void actionBackup(QObject* sender = nullptr);
  Q_INVOKABLE void actionRestore(QObject* sender = nullptr);
  Q_INVOKABLE void changeBackupType(QObject* sender);
  Q_INVOKABLE void didPressLinkDropbox(QObject*) {}
  void setBackupType(qint64 type);
  qint64 backupType() const { return backupType_; }

  // The UI delegate of the back-ends.
  Q_INVOKABLE void startProgressAnimation();
  Q_INVOKABLE void stopProgressAnimation();
  Q_INVOKABLE void labelMessageStringValue(const QString& text);
  Q_INVOKABLE void backupButtonEnable();
  Q_INVOKABLE void backupButtonDisable();
  Q_INVOKABLE void restoreButtonEnable();
  Q_INVOKABLE void restoreButtonDisable();
  Q_INVOKABLE void iCloudActivated();
  Q_INVOKABLE void iCloudNotActivated();
  Q_INVOKABLE void dropboxStatusIndGreen();
  Q_INVOKABLE void dropboxStatusIndRed();
  Q_INVOKABLE void renameLinkButtonToAuthorized();
  Q_INVOKABLE void renameLinkButtonToDeAuthorized();
  // Restores the backup file at `path`; an empty path only stops the progress indicator.
  Q_INVOKABLE void restoreContinueWithFile(const QString& path);

  // Replaces the settings with `dictionary`, sets the login item, shows the
  // restart alert and relaunches. Nothing happens for an empty dictionary.
  void restorePreferencesWithDictionary(const QVariantMap& dictionary);

  // Writes a built backup file over `target` atomically: on any failure the
  // previous file stays (logged) and the answer is false. A file in the
  // temporary folder is read through the folder made, never by its name.
  static bool replaceFile(const QString& builtPath, const QString& target);

  // What the pane asks of the desktop; tests replace them. An empty function
  // restores the real one.
  struct FileChooser {
    // The save dialog: the chosen path, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& proposedName)> save;
    // The open dialog: the chosen path, empty when cancelled.
    std::function<QString(QWidget* parent)> open;
  };
  static void setFileChooser(FileChooser chooser);
  // The dialogs the real chooser runs: saving a backup file (`proposedName`
  // chosen) and opening one, both in the home folder.
  static std::unique_ptr<QFileDialog> makeSaveDialog(QWidget* parent, const QString& proposedName);
  static std::unique_ptr<QFileDialog> makeOpenDialog(QWidget* parent);
  // Starts `program` `delay` seconds later, detached; false when it cannot.
  using Relauncher = std::function<bool(double delay, const QString& program, const QStringList& arguments)>;
  static void setRelauncher(Relauncher relauncher);
  // Ends the process with `status`.
  static void setTerminator(std::function<void(int status)> terminator);
  // The program a relaunch starts: the application bundle's executable.
  static QString relaunchProgram();

  // Outlets.
  QRadioButton* btnBackupLocal() const { return btnBackupLocal_; }
  QRadioButton* btnBackupDropbox() const { return btnBackupDropbox_; }
  QRadioButton* btnBackupCloud() const { return btnBackupCloud_; }
  QPushButton* btnBackup() const { return btnBackup_; }
  QPushButton* btnRestore() const { return btnRestore_; }
  QPushButton* btnAuthorize() const { return btnAuthorize_; }
  QLabel* labelMessage() const { return labelMessage_; }
  QProgressBar* prgIndicator() const { return prgIndicator_; }
  MHComplicationLed* ledIndicator() const { return ledIndicator_; }
  YRBackupCloudService* currentCloudService() const { return currentCloudService_; }
  YRBackupCloudService* theiCloudDriveObj() const { return theiCloudDriveObj_; }

 private:
  void buildInterface();
  void awakeFromNib();
  void saveLocally(const QString& target);
  void replaceCurrentUserDefaultsAndRestart(const QVariantMap& dictionary);
  void relaunch();

  qint64 backupType_ = Local;
  YRBackupCloudService* theiCloudDriveObj_ = nullptr;  // a child of the pane
  QPointer<YRBackupCloudService> currentCloudService_;

  QRadioButton* btnBackupLocal_ = nullptr;
  QRadioButton* btnBackupDropbox_ = nullptr;
  QRadioButton* btnBackupCloud_ = nullptr;
  QPushButton* btnBackup_ = nullptr;
  QPushButton* btnRestore_ = nullptr;
  QPushButton* btnAuthorize_ = nullptr;
  QLabel* labelMessage_ = nullptr;
  QProgressBar* prgIndicator_ = nullptr;
  MHComplicationLed* ledIndicator_ = nullptr;
};
