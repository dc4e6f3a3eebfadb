/*
 * Both constructors go through open(), which opens first and then checks what it got, so fd_ is
 * set only for a regular file; any failure leaves it -1, with a status and a reason.
 */
#include "platform/core/RegularFile.h"

#include "platform/core/Log.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tv {

RegularFile::RegularFile(const QString& path, int flags) { open(AT_FDCWD, QFile::encodeName(path), flags); }

RegularFile::RegularFile(int folder, const QByteArray& name, int flags) { open(folder, name, flags); }

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::release() {
  const int fd = fd_;
  // The destructor then closes nothing.
  fd_ = -1;
  return fd;
}

void RegularFile::open(int folder, const QByteArray& name, int flags) {
  const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      status_ = Status::Missing;
    } else if (error == ELOOP && (flags & O_NOFOLLOW)) {
      status_ = Status::NotRegular;  // a link where none may be
      error_ = QStringLiteral("a link, not a regular file");
      return;
    } else {
      // ELOOP without O_NOFOLLOW lands here too: links that loop or run too long.
      status_ = Status::Unreadable;
    }
    error_ = errorText(error);
    return;
  }
  // Asks the descriptor, not the name, which may point to another file by now.
  if (::fstat(fd, &info_) != 0) {
    status_ = Status::Unreadable;
    // Taken before close(), which may change errno.
    error_ = errorText(errno);
    ::close(fd);
    return;
  }
  if (!S_ISREG(info_.st_mode)) {
    status_ = Status::NotRegular;
    error_ = QStringLiteral("not a regular file");
    ::close(fd);
    return;
  }
  status_ = Status::Ok;
  fd_ = fd;
}

}  // namespace tv
