/*
 * Keeps the last known list of mount points and posts the difference whenever the kernel flags the
 * mount table as changed. startMountMonitor gets one MountWatcher made on the application's
 * thread; it reads a first list, then on each event reads again, hands both lists to
 * postMountChanges and keeps the new one.
 */
#include "platform/core/MountMonitor.h"

#include "platform/core/MountTable.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tv {
namespace {

class MountWatcher : public QObject {
 public:
  // Takes over fd and closes it when destroyed. This first read is the baseline, so what is
  // mounted already is not posted.
  explicit MountWatcher(int fd) : fd_(fd), notifier_(fd, QSocketNotifier::Exception, this) {
    points_ = read();
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { changed(); });
  }
  ~MountWatcher() override { ::close(fd_); }

 private:
  QStringList read() {
    // The table is regenerated on every read from the start.
    buffer_.resize(0);
    if (::lseek(fd_, 0, SEEK_SET) != 0) return points_;
    char chunk[16384];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      // A failed seek or read gives back the old list, so changed() compares it with itself and
      // posts nothing.
      if (n < 0) return points_;
      if (n == 0) break;
      buffer_.append(chunk, n);
    }
    return mounttable::mountPoints(std::string_view(buffer_.constData(), static_cast<size_t>(buffer_.size())));
  }
  void changed() {
    QStringList now = read();
    postMountChanges(points_, now);
    points_ = std::move(now);
  }

  int fd_;
  QSocketNotifier notifier_;
  QByteArray buffer_;
  QStringList points_;
};

void startOnMainThread() {
  const QByteArray path = QFile::encodeName(mounttable::mountInfoPath());
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  new MountWatcher(fd);  // lives as long as the process
}

}  // namespace

void startMountMonitor() {
  static std::once_flag once;
  // The first call spends the flag even without an application object, so that object must exist
  // by then.
  std::call_once(once, [] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
      startOnMainThread();
    else
      QMetaObject::invokeMethod(app, &startOnMainThread, Qt::QueuedConnection);
  });
}

void postMountChanges(const QStringList& before, const QStringList& after) {
  // Counted, not as sets: a file system mounted over another at the same
  // point is a mount too.
  QHash<QString, int> balance;
  // Above 0 are points to announce, below 0 points that went: with /a once before and twice after,
  // the balance is 1 and /a is posted as mounted once.
  for (const QString& point : after) ++balance[point];
  for (const QString& point : before) --balance[point];
  NotificationCenter& center = NotificationCenter::workspaceCenter();
  for (const QString& point : after) {
    int& n = balance[point];
    if (n > 0) {
      --n;
      center.post(kWorkspaceDidMount, {}, {{kWorkspaceDevicePathKey, point}});
    }
  }
  for (const QString& point : before) {
    int& n = balance[point];
    if (n < 0) {
      ++n;
      center.post(kWorkspaceDidUnmount, {}, {{kWorkspaceDevicePathKey, point}});
    }
  }
}

}  // namespace tv
