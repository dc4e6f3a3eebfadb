#pragma once
// Opening a file that is meant to be a regular file without waiting on it: a
// FIFO in its place would hold the opener until a writer came, and a device
// could be read without end. Every reader of outside files opens them here.
#include <QString>

#include <sys/stat.h>

namespace tv {

class RegularFile {
 public:
  enum class Status { Ok, Missing, Unreadable, NotRegular };

  // Opens `path` read-only, close-on-exec and non-blocking (which changes
  // nothing for a regular file), and keeps it only when it is a regular file.
  // `flags` are added to the open (O_NOFOLLOW: a link is NotRegular;
  // O_CREAT: a missing file is made, mode 0600).
  explicit RegularFile(const QString& path, int flags = 0);
  // The same for `name` in the folder open as `folder`.
  RegularFile(int folder, const QByteArray& name, int flags = 0);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  Status status() const { return status_; }
  bool isOpen() const { return status_ == Status::Ok; }
  // The descriptor while open, owned by this object; -1 otherwise.
  int descriptor() const { return fd_; }
  // Hands the descriptor over: the caller closes it.
  int release();
  // The file's state when it was opened (fstat of the descriptor).
  const struct stat& info() const { return info_; }
  // Why it is not open: the system's words, or "not a regular file".
  QString error() const { return error_; }

 private:
  void open(int folder, const QByteArray& name, int flags);

  Status status_ = Status::Missing;
  int fd_ = -1;
  struct stat info_ {};
  QString error_;
};

}  // namespace tv
