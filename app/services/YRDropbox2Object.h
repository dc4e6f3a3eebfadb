#pragma once
// The storage-service back-end of the backup pane: it checks that the
// service's web site answers, reacts to the authorisation callback URL the
// application receives (YRDROPBOXAUTHCALLBACK) and shows the state on the
// pane's LED and message. It transfers no files. The pane does not create it;
// whoever does sets the pane as its UI delegate. Main thread.
#include "app/services/YRBackupCloudService.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

class YRDropbox2Object : public YRBackupCloudService {
  Q_OBJECT
 public:
  // The standard defaults' key of the service's web root, and its default.
  static inline const QString kWebRootKey = QStringLiteral("YRDropboxWebRoot");
  static inline const QString kDefaultWebRoot = QStringLiteral("https://www.dropbox.com/");
  static inline const QString kBackupFileName = QStringLiteral("tally_vane_settings.vkmbckp");
  // How long the reachability check waits for an answer.
  static constexpr double kReachabilityTimeout = 10.0;

  explicit YRDropbox2Object(QObject* parent = nullptr);
  ~YRDropbox2Object() override;

  void setUiDelegate(BVPrefBackupRestore* pane) override;
  void startCloudService() override;
  void endCloudService() override;
  void actionBackupConfig(const QString& path) override;
  void actionRestoreConfig() override;

  // The key an authorisation callback URL must contain; unset, no URL matches.
  QString DBkey1() const { return DBkey1_; }
  void setDBkey1(const QString& key) { DBkey1_ = key; }
  bool isDropBoxInit() const { return isDropBoxInit_; }
  void setIsDropBoxInit(bool on);
  bool isBackupAlreadyExisting() const { return isBackupAlreadyExisting_; }
  QString fileToRestore() const { return fileToRestore_; }
  // The web root the check asks: the setting, else the default.
  static QUrl webRoot();

  void addNotificationCallback();
  void removeNotificationCallback();
  void connectedNotification(const QVariant& object);
  void errorDBKey();
  void updateLinkButton();
  Q_INVOKABLE void didPressLinkDropbox() {}
  void showAlertToAuthentifyOnDropbox();
  void changeIndicatorColor(bool connected);
  void updateFileModifyDateLabel(const QDateTime& date);
  void isBackupAlreadyExist() { isBackupAlreadyExisting_ = false; }
  bool isDropboxReachable() const { return true; }
  // A HEAD request to the web root; `completion` (main thread) gets whether
  // the answer came within the time-out with status 200.
  void checkInternet(std::function<void(bool reachable)> completion);

  // The open authorisation sheet, if any (tests).
  QMessageBox* authorizationSheet() const { return sheet_; }

 private:
  QPointer<BVPrefBackupRestore> uiDelegate_;
  QString DBkey1_;
  bool isDropBoxInit_ = false;
  bool isBackupAlreadyExisting_ = false;
  QString fileToRestore_;
  QNetworkAccessManager* session_ = nullptr;
  QPointer<QMessageBox> sheet_;
};
