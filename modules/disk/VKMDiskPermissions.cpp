#include "modules/disk/VKMDiskPermissions.h"

#include <QFileInfo>

VKMDiskPermissions& VKMDiskPermissions::sharedInstance() {
  static VKMDiskPermissions* shared = new VKMDiskPermissions;  // never released
  return *shared;
}

QByteArray VKMDiskPermissions::bookmarkData() const {
  QMutexLocker lock(&mutex_);
  return bookmarkData_;
}

void VKMDiskPermissions::setBookmarkData(const QByteArray& data) {
  QMutexLocker lock(&mutex_);
  bookmarkData_ = data;
}

QUrl VKMDiskPermissions::authorizedURL() const {
  const QByteArray data = bookmarkData();
  if (data.isEmpty()) return {};
  const QString path = QString::fromUtf8(data);
  const QFileInfo info(path);
  if (!info.isAbsolute() || !info.isDir()) return {};
  return QUrl::fromLocalFile(info.absoluteFilePath());
}

QByteArray VKMDiskPermissions::bookmarkForPath(const QString& path) { return path.toUtf8(); }
