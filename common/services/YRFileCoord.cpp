/*
 * Reports changes of one file to the delegate, taking watch signals only as a hint that something
 * happened. Either signal leads to presentedItemDidChange, which renews the watches, reads the
 * file's state and compares it with the last one kept. A change seen while no delegate is set is
 * still recorded, so it is not reported later.
 */
#include "common/services/YRFileCoord.h"

#include "common/services/YRGroupNotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

YRFileCoord::YRFileCoord(const QString& url) : watcher_(std::make_unique<QFileSystemWatcher>()), targetURL_(url) {
  connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] { presentedItemDidChange(); });
  connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, [this] { presentedItemDidChange(); });
  // A file that is already there becomes the baseline for later comparisons and is not itself
  // reported.
  rewatch();
  lastState_ = currentState();
  if (lastState_.seconds >= 0)
    lastModificationDate_ = static_cast<double>(lastState_.seconds) + lastState_.nanoseconds / 1e9;
}

YRFileCoord::~YRFileCoord() = default;

YRFileCoord::FileState YRFileCoord::currentState() const {
  struct ::stat st {};
  if (targetURL_.isEmpty() || ::stat(QFile::encodeName(targetURL_).constData(), &st) != 0) return {};
  return FileState{static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec),
                   static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size)};
}

void YRFileCoord::rewatch() {
  if (!watcher_ || targetURL_.isEmpty()) return;
  const QString folder = QFileInfo(targetURL_).absolutePath();
  if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
  // The file's own watch goes with the inode an atomic replacement drops.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (QFile::exists(targetURL_)) watcher_->addPath(targetURL_);
}

void YRFileCoord::presentedItemDidChange() {
  if (targetURL_.isEmpty()) return;
  rewatch();
  const FileState state = currentState();
  if (state == lastState_) return;
  // Stored before the removal test, so that a file that returns differs from the missing state and
  // is reported.
  lastState_ = state;
  // A removal is no post; the file that comes back is.
  if (state.seconds < 0) return;
  // A double cannot hold every nanosecond of a present-day time, so comparisons use the integers
  // of FileState.
  lastModificationDate_ = static_cast<double>(state.seconds) + state.nanoseconds / 1e9;
  // The watch reports on the main thread already; the centre queues delivery.
  if (delegate_) delegate_->fileDidChangeForNotificationName(QFileInfo(targetURL_).fileName());
}

void YRFileCoord::remove() {
  // The watcher goes first, so the deletion below raises no change; the path is cleared last
  // because removeFile needs it.
  watcher_.reset();
  lastModificationDate_ = 0;
  lastState_ = {};
  removeFile();
  targetURL_.clear();
}

void YRFileCoord::removeFile() {
  if (!targetURL_.isEmpty()) QFile::remove(targetURL_);
}
