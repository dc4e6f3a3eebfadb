/*
 * Keeps the path of one granted folder as bytes behind a mutex and turns it back into a file URL
 * on each request, so a folder that is gone stops counting as granted while the stored bytes stay.
 */
#include "modules/disk/VKMDiskPermissions.h"

#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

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
  // Copies through the locking getter, so the mutex is free again before the file system is
  // queried.
  const QByteArray data = bookmarkData();
  if (data.isEmpty()) return {};
  const QString path = QString::fromUtf8(data);
  const QFileInfo info(path);
  if (!info.isAbsolute() || !info.isDir()) return {};
  return QUrl::fromLocalFile(info.absoluteFilePath());
}

QByteArray VKMDiskPermissions::bookmarkForPath(const QString& path) { return path.toUtf8(); }

QString VKMDiskPermissions::grantPanelFolder(const QString& runMedia, const QString& user) {
  QString name = user;
  // getpwuid gives null for a uid without an account; the name then stays empty and /media is
  // returned.
  if (name.isEmpty())
    if (const passwd* pw = ::getpwuid(::getuid())) name = QFile::decodeName(pw->pw_name);
  // A name is one path component.
  if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..")) {
    const QString own = runMedia + QLatin1Char('/') + name;
    if (QFileInfo(own).isDir()) return own;
  }
  return QStringLiteral("/media");
}
