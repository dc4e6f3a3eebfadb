#pragma once
// The iCloud Drive back-end of the backup pane: one backup file in the
// "Documents" folder of the application's container, watched by a metadata
// query; the pane offers a restore once the file is there and shows when it
// was made. Main thread (the read of a downloaded file hops off and back).
#include "app/services/YRBackupCloudService.h"
#include "platform/desktop/Ubiquity.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class YRiCloudDriveObject : public YRBackupCloudService {
  Q_OBJECT
 public:
  static inline const QString kContainerIdentifier = QStringLiteral("iCloud.com.brantholm.tallyvane");
  static inline const QString kBackupFileName = QStringLiteral("tally_vane_settings.vkmbckp");

  explicit YRiCloudDriveObject(QObject* parent = nullptr);
  ~YRiCloudDriveObject() override;

  void setUiDelegate(BVPrefBackupRestore* pane) override;
  void startCloudService() override;
  void endCloudService() override;
  void actionBackupConfig(const QString& path) override;
  void actionRestoreConfig() override;

  Q_INVOKABLE bool checkCloudAvailability();
  // The container's "Documents" folder, made when missing; empty without a container.
  QString pathToiCloudFolder() const;
  void loadDocument();
  void updateFiles();
  void noBackupAvailable();
  void callBackForFileToCompleteDownloadAtURL(const QString& path);
  void updateObjectWithFilePresentAtURL(const QString& path);

  // "Last backup: <date>": long date and short time of the user's locale.
  static QString lastBackupMessage(const QDateTime& date);

  QString ubiquityContainer() const { return ubiquityContainer_; }
  QString fileToRestore() const { return fileToRestore_; }
  tv::MetadataQuery* query() const { return query_; }
  bool isCurrentlyReadingItem() const { return isCurrentlyReadingItem_; }

 private:
  void startUpdate() {}
  void recievedUpdate();
  void endUpdate();

  QPointer<BVPrefBackupRestore> uiDelegate_;
  QString ubiquityContainer_;
  QPointer<tv::MetadataQuery> query_;
  QString fileToRestore_;
  bool isCurrentlyReadingItem_ = false;
};
