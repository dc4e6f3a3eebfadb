#pragma once
// Watches one group notification file. The folder is watched too, because a post
// replaces the file atomically and a watch on the old file would not see it.
// A change is a new state of the file (modification time, inode and size),
// compared with the state it had when the watch began: changes of other files
// in the folder, and the file's removal, call no one; two posts within one
// timestamp tick differ by inode.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QFileSystemWatcher;
class YRGroupNotificationCenter;

class YRFileCoord : public QObject {
  Q_OBJECT
 public:
  explicit YRFileCoord(const QString& url);  // initWithURL:
  ~YRFileCoord() override;

  QString presentedItemURL() const { return targetURL_; }
  // Called when the watched file may have changed; reports each modification once.
  void presentedItemDidChange();
  void remove();
  void removeFile();

  QString targetURL() const { return targetURL_; }
  void setTargetURL(const QString& url) { targetURL_ = url; }
  YRGroupNotificationCenter* delegate() const { return delegate_; }
  void setDelegate(YRGroupNotificationCenter* delegate) { delegate_ = delegate; }
  double lastModificationDate() const { return lastModificationDate_; }

 private:
  struct FileState {
    qint64 seconds = -1, nanoseconds = 0;
    quint64 inode = 0;
    qint64 size = -1;
    bool operator==(const FileState&) const = default;
  };
  void rewatch();
  FileState currentState() const;  // the default state when the file is missing

  std::unique_ptr<QFileSystemWatcher> watcher_;  // stands in for the file coordinator
  double lastModificationDate_ = 0;
  FileState lastState_;
  QString targetURL_;
  QPointer<YRGroupNotificationCenter> delegate_;
};
