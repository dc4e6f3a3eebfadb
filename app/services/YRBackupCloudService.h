#pragma once
// What the backup pane asks of a backup back-end (iCloud Drive, the storage
// service). A back-end drives the pane only through the pane's UI-delegate
// methods (BVPrefBackupRestore).
#include <QObject>
#include <QString>

class BVPrefBackupRestore;

class YRBackupCloudService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The pane the back-end reports to; not owned.
  virtual void setUiDelegate(BVPrefBackupRestore* pane) = 0;
  virtual void startCloudService() = 0;
  virtual void endCloudService() = 0;
  // A freshly made backup file to store.
  virtual void actionBackupConfig(const QString& path) = 0;
  // Find the backup and hand it to the pane's restoreContinueWithFile.
  virtual void actionRestoreConfig() = 0;
};
