#pragma once
// The folder the user granted, used when revealing a volume in the file
// manager. Linux has no sandbox and no security-scoped bookmarks: the
// "bookmark" is the folder's path as UTF-8 data, the authorised URL is that
// folder while it exists, and starting or stopping access does nothing.
// Used on the main thread.
#include <QByteArray>
#include <QMutex>
#include <QUrl>

class VKMDiskPermissions {
 public:
  static VKMDiskPermissions& sharedInstance();

  QByteArray bookmarkData() const;
  void setBookmarkData(const QByteArray& data);
  // The granted folder while it exists; empty without a grant.
  QUrl authorizedURL() const;

  // The bookmark of a chosen folder.
  static QByteArray bookmarkForPath(const QString& path);
  // Where the grant panel opens: the user's folder of removable media under
  // `runMedia` (/run/media/USER, where udisks2 mounts them on many systems)
  // when it exists, else /media. `user` empty: the user running us.
  static QString grantPanelFolder(const QString& runMedia = QStringLiteral("/run/media"),
                                  const QString& user = QString());

 private:
  VKMDiskPermissions() = default;
  mutable QMutex mutex_;
  QByteArray bookmarkData_;
};
