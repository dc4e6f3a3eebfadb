#pragma once
// Why a write of a file failed, as far as its user can act on it. The file
// layer's failures end with the system's words for what went wrong
// ("cannot write <file>: No space left on device"); each process words the
// reason and what helps in its own way, from one judgement.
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
};

// `error` as a write of `path` failed with it.
WriteFailure judgeWriteFailure(const QString& error, const QString& path);

}  // namespace tv
