#pragma once
// Why a write of a file failed, as far as its user can act on it: judged by
// the system's error number, worded once here, so the application's windows
// and the tool say the same reason and the same help.
#include <QString>

namespace tv {

struct WriteFailure {
  enum class Kind {
    DiskFull,            // no space (or no file) left on the file system
    QuotaExceeded,       // the user's share of it is used up
    ReadOnlyFileSystem,  // mounted read-only
    NotPermitted,        // the folder or the file may not be written
    Other,
  };
  Kind kind = Kind::Other;
  // The failure as the layer said it, with the file's full name cut to its
  // name: said beside the full name, it is not said twice.
  QString detail;
  // Why, in plain words, to follow "cannot write <file>: " ("the disk it is
  // on is full"); for Other, `detail`.
  QString reason() const;
  // What helps, as a sentence without its full stop ("Free some space on
  // that disk"); empty for Other.
  QString remedy() const;
};

// `error` as a write of `path` failed with it, `code` its errno (0: none).
WriteFailure judgeWriteFailure(int code, const QString& error, const QString& path);

}  // namespace tv
