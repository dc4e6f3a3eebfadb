#include "app/services/YRiCloudDriveObject.h"

#include "app/services/BVPrefBackupRestore.h"
#include "app/services/YRMessagesObject.h"
#include "common/kit/YRFormat.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RegularFile.h"
#include "platform/desktop/Ubiquity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

YRiCloudDriveObject::YRiCloudDriveObject(QObject* parent) : YRBackupCloudService(parent) {
  tv::ubiquity::startAccountMonitor();
  tv::NotificationCenter::defaultCenter().addObserver(this, tv::kUbiquityIdentityDidChange,
                                                      [this](const tv::Notification&) { checkCloudAvailability(); });
}

YRiCloudDriveObject::~YRiCloudDriveObject() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  endCloudService();
}

void YRiCloudDriveObject::setUiDelegate(BVPrefBackupRestore* pane) {
  uiDelegate_ = pane;
  if (pane) checkCloudAvailability();
}

bool YRiCloudDriveObject::checkCloudAvailability() {
  if (tv::ubiquity::hasIdentityToken()) {
    ubiquityContainer_ = tv::ubiquity::containerFolder(kContainerIdentifier);
    if (!ubiquityContainer_.isEmpty()) {
      if (uiDelegate_) uiDelegate_->iCloudActivated();
      loadDocument();
      return true;
    }
  } else {
    ubiquityContainer_.clear();
    fileToRestore_.clear();
  }
  // Nothing is left to watch, and a date shown for a file that is gone would
  // offer a restore of nothing.
  endCloudService();
  if (uiDelegate_) {
    noBackupAvailable();
    uiDelegate_->iCloudNotActivated();
  }
  return false;
}

QString YRiCloudDriveObject::pathToiCloudFolder() const {
  if (ubiquityContainer_.isEmpty()) return {};
  const QString documents = QDir(ubiquityContainer_).filePath(QStringLiteral("Documents"));
  if (!QDir().mkpath(documents)) return {};
  return documents;
}

void YRiCloudDriveObject::startCloudService() {
  if (!ubiquityContainer_.isEmpty()) loadDocument();
}

void YRiCloudDriveObject::endCloudService() {
  if (!query_) return;
  query_->stopQuery();
  query_->disconnect(this);
  query_->deleteLater();
  query_ = nullptr;
}

void YRiCloudDriveObject::loadDocument() {
  if (uiDelegate_) {
    uiDelegate_->restoreButtonDisable();
    uiDelegate_->labelMessageStringValue(QString());
  }
  endCloudService();
  auto* query = new tv::MetadataQuery(this);
  query->setSearchFolder(pathToiCloudFolder());
  query->setNameSuffix(QStringLiteral(".vkmbckp"));
  connect(query, &tv::MetadataQuery::gatheringStarted, this, [this] { startUpdate(); });
  connect(query, &tv::MetadataQuery::updated, this, [this] { recievedUpdate(); });
  connect(query, &tv::MetadataQuery::gatheringFinished, this, [this] { endUpdate(); });
  query_ = query;
  // A query ended before its turn comes stays ended.
  tv::dispatch::mainAsync(query, [query] {
    if (!query->isStopped()) query->startQuery();
  });
}

void YRiCloudDriveObject::recievedUpdate() {
  if (uiDelegate_) uiDelegate_->startProgressAnimation();
  updateFiles();
}

void YRiCloudDriveObject::endUpdate() { updateFiles(); }

void YRiCloudDriveObject::updateFiles() {
  if (!query_) return;
  const QStringList results = query_->results();
  if (results.isEmpty()) noBackupAvailable();
  for (const QString& path : results) {
    if (QFileInfo(path).fileName() != kBackupFileName) continue;
    switch (tv::ubiquity::downloadingStatus(path)) {
      case tv::ubiquity::DownloadingStatus::Current:
        if (uiDelegate_) uiDelegate_->startProgressAnimation();
        updateObjectWithFilePresentAtURL(path);
        break;
      case tv::ubiquity::DownloadingStatus::NotDownloaded:
      case tv::ubiquity::DownloadingStatus::Downloaded:
        // Local folders hold every file already; the read is all there is to wait for.
        if (uiDelegate_) uiDelegate_->startProgressAnimation();
        callBackForFileToCompleteDownloadAtURL(path);
        break;
    }
    if (uiDelegate_) uiDelegate_->stopProgressAnimation();
    return;
  }
  // Other backup files only: none to restore (a date left from a removed
  // file would offer a restore of nothing).
  if (!results.isEmpty()) noBackupAvailable();
}

void YRiCloudDriveObject::noBackupAvailable() {
  if (!uiDelegate_) return;
  uiDelegate_->restoreButtonDisable();
  uiDelegate_->labelMessageStringValue(QString());
  uiDelegate_->stopProgressAnimation();
}

void YRiCloudDriveObject::callBackForFileToCompleteDownloadAtURL(const QString& path) {
  if (isCurrentlyReadingItem_) return;
  isCurrentlyReadingItem_ = true;
  QPointer<YRiCloudDriveObject> self(this);
  tv::dispatch::globalAsync([self, path] {
    // A coordinated read: the file can be opened and read now (a FIFO
    // synced in would hold this thread for good).
    const bool readable = tv::RegularFile(path).isOpen();
    tv::dispatch::mainAsync([self, path, readable] {
      if (!self) return;
      self->isCurrentlyReadingItem_ = false;
      if (readable) self->updateObjectWithFilePresentAtURL(path);
    });
  });
}

QString YRiCloudDriveObject::lastBackupMessage(const QDateTime& date) {
  const QLocale locale;
  const QDateTime local = date.toLocalTime();
  const QString when =
      locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') + locale.toString(local.time(), QLocale::ShortFormat);
  return YRFormat::fillFormat(QStringLiteral("%@ %@"),
                              {YRMessagesObject::YRLocalizeTitledStringAll(QStringLiteral("Last backup")), when});
}

void YRiCloudDriveObject::updateObjectWithFilePresentAtURL(const QString& path) {
  const QDateTime created = tv::ubiquity::creationDate(path);
  if (!created.isValid()) {
    if (uiDelegate_) uiDelegate_->labelMessageStringValue(QString());
    fileToRestore_.clear();
    return;
  }
  if (uiDelegate_) {
    uiDelegate_->labelMessageStringValue(lastBackupMessage(created));
    uiDelegate_->restoreButtonEnable();
  }
  fileToRestore_ = path;
}

void YRiCloudDriveObject::actionBackupConfig(const QString& path) {
  const QString documents = pathToiCloudFolder();
  const QString target = documents.isEmpty() ? QString() : QDir(documents).filePath(kBackupFileName);
  bool saved = false;
  if (target.isEmpty()) {
    tv::log(QStringLiteral("Backup: no iCloud Drive container; nothing was written"));
  } else {
    // Written beside the old file and renamed over it: a failed copy keeps
    // the only backup there is.
    saved = BVPrefBackupRestore::replaceFile(path, target);
  }
  if (!uiDelegate_) return;
  // The pane started its indicator: it stops whatever came of the copy, and
  // a copy that did not happen says so rather than leave the last date
  // standing as if it had.
  uiDelegate_->stopProgressAnimation();
  if (saved)
    updateObjectWithFilePresentAtURL(target);
  else
    uiDelegate_->labelMessageStringValue(
        YRMessagesObject::YRLocalizeString(QStringLiteral("The backup could not be saved to iCloud Drive.")));
}

void YRiCloudDriveObject::actionRestoreConfig() {
  if (uiDelegate_) uiDelegate_->startProgressAnimation();
  if (fileToRestore_.isEmpty()) {
    noBackupAvailable();
    return;
  }
  if (uiDelegate_) uiDelegate_->restoreContinueWithFile(fileToRestore_);
}
