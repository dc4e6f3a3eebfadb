#pragma once
// Reading the names in a folder, the one way every reader here does it:
// through a descriptor of its own, so the folder read is the one opened
// however it is renamed or replaced meanwhile.
#include <QByteArrayView>
#include <functional>

namespace tv {

// Calls `each` with every name in the folder `path` (relative to the folder
// open as `at`, or to the working folder with AT_FDCWD; "." for the folder
// `at` itself), but "." and "..", in the order the system lists them, until
// it answers false. A name's data ends with a NUL, for the calls that take
// one. False where the folder cannot be opened.
bool forEachName(int at, const char* path, const std::function<bool(QByteArrayView name)>& each);

}  // namespace tv
