#pragma once
// Watches one group notification file. The folder is watched too, because a post
// replaces the file atomically and a watch on the old file would not see it.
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
  void rewatch();

  std::unique_ptr<QFileSystemWatcher> watcher_;  // stands in for the file coordinator
  double lastModificationDate_ = 0;
  QString targetURL_;
  QPointer<YRGroupNotificationCenter> delegate_;
};
