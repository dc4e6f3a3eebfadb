/*
 * Turns the errno of a failed write into a kind of failure, and that kind into the reason and the
 * help a user reads. judgeWriteFailure picks the kind and shortens the message; reason() and
 * remedy() work from those two alone, so the errno is not kept.
 */
#include "platform/core/WriteFailure.h"

#include <QFileInfo>
#include <cerrno>

namespace tv {

WriteFailure judgeWriteFailure(int code, const QString& error, const QString& path) {
  WriteFailure failure;
  failure.detail = error;
  // Replacing an empty text would insert the name between all characters, hence the check. With
  // path "/a/b.plist", "/a/b.plist: denied" becomes "b.plist: denied".
  if (!path.isEmpty()) failure.detail.replace(path, QFileInfo(path).fileName());
  switch (code) {
    case ENOSPC:
      failure.kind = WriteFailure::Kind::DiskFull;
      break;
    case EDQUOT:
      failure.kind = WriteFailure::Kind::QuotaExceeded;
      break;
    case EROFS:
      failure.kind = WriteFailure::Kind::ReadOnlyFileSystem;
      break;
    case EACCES:
    case EPERM:
      failure.kind = WriteFailure::Kind::NotPermitted;
      break;
    // Any other code, 0 included, keeps the default Kind::Other, for which reason() gives the
    // detail and remedy() nothing.
    default:
      break;
  }
  return failure;
}

QString WriteFailure::reason() const {
  switch (kind) {
    case Kind::DiskFull:
      return QStringLiteral("the disk it is on is full");
    case Kind::QuotaExceeded:
      return QStringLiteral("your share of the disk it is on (your disk quota) is used up");
    case Kind::ReadOnlyFileSystem:
      return QStringLiteral("the disk it is on is mounted read-only");
    case Kind::NotPermitted:
      return QStringLiteral("your user may not write in its folder");
    case Kind::Other:
      break;
  }
  return detail;
}

QString WriteFailure::remedy() const {
  switch (kind) {
    case Kind::DiskFull:
      return QStringLiteral("Free some space on that disk");
    case Kind::QuotaExceeded:
      return QStringLiteral("Free some of it");
    case Kind::ReadOnlyFileSystem:
      return QStringLiteral("Make the folder writable (mount that disk for writing)");
    case Kind::NotPermitted:
      return QStringLiteral("Make the folder and the file writable for your user");
    case Kind::Other:
      break;
  }
  return {};
}

}  // namespace tv
