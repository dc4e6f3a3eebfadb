#include "common/services/YRFileCoord.h"

#include "common/services/YRGroupNotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

YRFileCoord::YRFileCoord(const QString& url) : watcher_(std::make_unique<QFileSystemWatcher>()), targetURL_(url) {
  connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] { presentedItemDidChange(); });
  connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, [this] { presentedItemDidChange(); });
  rewatch();
}

YRFileCoord::~YRFileCoord() = default;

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
  struct ::stat st {};
  if (::stat(QFile::encodeName(targetURL_).constData(), &st) != 0) return;
  const double modified = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
  if (modified == lastModificationDate_) return;
  lastModificationDate_ = modified;
  // The watch reports on the main thread already; the centre queues delivery.
  if (delegate_) delegate_->fileDidChangeForNotificationName(QFileInfo(targetURL_).fileName());
}

void YRFileCoord::remove() {
  watcher_.reset();
  lastModificationDate_ = 0;
  removeFile();
  targetURL_.clear();
}

void YRFileCoord::removeFile() {
  if (!targetURL_.isEmpty()) QFile::remove(targetURL_);
}
