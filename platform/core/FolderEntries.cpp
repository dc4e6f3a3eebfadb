/*
 * Walks a folder through its own descriptor; stopping early still counts as success.
 */
#include "platform/core/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tv {

bool forEachName(int at, const char* path, const std::function<bool(QByteArrayView name)>& each) {
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!listing) {
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on
    // failure is it closed here.
    if (fd >= 0) ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArrayView name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!each(name)) break;
  }
  ::closedir(listing);
  return true;
}

}  // namespace tv
