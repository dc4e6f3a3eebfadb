#include "platform/core/WriteFailure.h"

#include "platform/core/Log.h"

#include <QFileInfo>
#include <cerrno>

namespace tv {

WriteFailure judgeWriteFailure(const QString& error, const QString& path) {
  WriteFailure failure;
  failure.detail = error;
  if (!path.isEmpty()) failure.detail.replace(path, QFileInfo(path).fileName());
  static const struct {
    int code;
    WriteFailure::Kind kind;
  } kinds[] = {
      {ENOSPC, WriteFailure::Kind::DiskFull},           {EDQUOT, WriteFailure::Kind::QuotaExceeded},
      {EROFS, WriteFailure::Kind::ReadOnlyFileSystem},  {EACCES, WriteFailure::Kind::NotPermitted},
      {EPERM, WriteFailure::Kind::NotPermitted},
  };
  for (const auto& k : kinds) {
    if (error.endsWith(QStringLiteral(": ") + errorText(k.code))) {
      failure.kind = k.kind;
      break;
    }
  }
  return failure;
}

}  // namespace tv
